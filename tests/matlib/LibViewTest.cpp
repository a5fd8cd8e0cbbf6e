// Library panels in a gray scrolling box, with a surface tool beside them over a fresh simulated
// host: layout of the swatch grid, drawing, opening damaged libraries, and the road of a press
// on a swatch to the host's active material.
#include "LibView.h"

#include "Bitmap24.h"
#include "Controls.h"
#include "Graphics.h"
#include "HostChecks.h"
#include "MlbWriter.h"
#include "ScrollBox.h"
#include "StdCtrls.h"
#include "SurfaceTool.h"
#include "SysUtils.h"
#include "TreeView.h"
#include "TsTextureFolders.h"
#include "TsxMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QColor Gray(128, 128, 128);

struct TTestEntry {
    std::string Tag = "Mat1"; // "Mat1", "PrTx", or "" for an entry without a material
    TMaterialData Material;
    std::optional<TShadersData> Shaders;
    int Side = 32;         // of the square swatch; 0: no "CImg" chunk
    QColor Fill = Qt::red; // the swatch's one colour
};

TTestEntry Swatch(QColor fill, int side = 32)
{
    TTestEntry e;
    e.Fill = fill;
    e.Side = side;
    return e;
}

std::vector<std::uint8_t> SolidPixels(int width, int height, QColor fill)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {std::uint8_t(fill.red()), std::uint8_t(fill.green()),
                                     std::uint8_t(fill.blue()), 0});
    return pixels;
}

// Each entry as the sample libraries write it: "MLbE", its material, the material's "ShBx",
// the entry's "CImg", linked by ids.
TMlbWriter Library(const std::vector<TTestEntry>& entries)
{
    TMlbWriter w;
    std::uint32_t id = 1;
    for (const TTestEntry& e : entries) {
        const std::uint32_t entry = id, material = id + 1;
        w.Chunk({"MLbE", 0, 0, entry, entry, {}}, EntryData("entry " + std::to_string(id)));
        if (!e.Tag.empty()) {
            w.Chunk({e.Tag, 0, 0, material, entry, {}}, MaterialData(e.Material));
            if (e.Shaders)
                w.Chunk({"ShBx", 0, 1, id + 2, material, {}}, ShaderBoxData(*e.Shaders, 1));
        }
        if (e.Side > 0) {
            const auto side = static_cast<std::uint32_t>(e.Side);
            w.Chunk({"CImg", 0, 0, id + 3, entry, {}},
                    SwatchData(side, side, SolidPixels(e.Side, e.Side, e.Fill)));
        }
        id += 4;
    }
    w.EndMarker();
    return w;
}

std::vector<TTestEntry> Swatches(int count)
{
    std::vector<TTestEntry> entries;
    for (int i = 0; i < count; ++i) {
        entries.push_back(Swatch(QColor::fromHsv(i * 36 % 360, 255, 255)));
        entries.back().Material.Color[0] = 0.05f * static_cast<float>(i);
    }
    return entries;
}

class LibViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        SimHost::Reset();
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QDir(Dir.path()).mkpath("textures"));
        QFile texture(Dir.filePath("textures/wood.bmp"));
        ASSERT_TRUE(texture.open(QIODevice::WriteOnly));
        texture.write("BM");
        texture.close();
        SetTextureHostFolder(Dir.path().toStdString() + "/");
        ClearTextureFolders();

        Window = std::make_unique<QWidget>();
        Window->setObjectName("Host");
        Window->resize(400, 560);
        Box = new TScrollBox(Window.get());
        Box->setObjectName("ScrollBox");
        Box->SetBorderStyle(TBorderStyle::None);
        Box->SetColor(Gray);
        Box->setGeometry(0, 0, 362, 300);
        Tool = new TSurfaceToolForm(Window.get());
        Tool->setGeometry(0, 300, 400, 260);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        SimHost::ClearCallLog();
    }

    void TearDown() override
    {
        ExpectHostClean();
        EXPECT_LE(SimHost::LiveModuleMaterials(), 1); // the tool's own
        Window.reset();
        EXPECT_EQ(SimHost::LiveModuleMaterials(), 0);
        EXPECT_EQ(ActiveSwatchGrid, nullptr);
        SetTextureHostFolder("");
        ClearTextureFolders();
    }

    std::string Path(const char* name) const { return Dir.filePath(name).toStdString(); }

    std::string Write(const char* name, const TMlbWriter& library) const
    {
        library.SaveToFile(Path(name));
        return Path(name);
    }

    TLibViewForm* Panel(const std::string& path, int swatchSize = 28)
    {
        auto* panel = new TLibViewForm(Box->Content());
        panel->SetSwatchSize(swatchSize);
        panel->OpenLibrary(path);
        return panel;
    }

    static QPoint CellCentre(const TLibViewForm& panel, int col, int row)
    {
        return panel.Grid->CellRect(col, row).center();
    }

    static void Press(TLibViewForm& panel, int col, int row,
                      Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(panel.Grid->viewport(), button, modifiers, CellCentre(panel, col, row));
    }

    // The panel as drawn, in the grid's coordinates below the title.
    static QImage GridShot(TLibViewForm& panel) { return panel.Grid->grab().toImage(); }

    QTemporaryDir Dir;
    std::unique_ptr<QWidget> Window;
    TScrollBox* Box = nullptr;
    TSurfaceToolForm* Tool = nullptr;
};

TEST(MatteGrid, ColumnsCountOnceTwoThirdsFit)
{
    struct TCase {
        int Width, Cell, Columns;
    };
    const TCase cases[] = {
        {362, 36, 10}, {340, 36, 9}, {350, 36, 10}, // the tenth cut by 10 pixels
        {300, 64, 5},                               // round(21.76) = 22: the fifth cut by 20
        {10, 36, 1},   {0, 36, 1},                  // at least one column
        {41, 25, 1},   {124, 75, 2},                // 8.5 rounds to 8, 25.5 to 26
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MatteColumns(c.Width, c.Cell), c.Columns) << c.Width << " / " << c.Cell;
}

TEST(MatteGrid, ShiftWidensTowardTheCell)
{
    struct TCase {
        TGridRect Before;
        TGridCoord Cell;
        TGridRect After;
    };
    const TCase cases[] = {
        {{1, 0, 1, 0}, {3, 1}, {1, 0, 3, 1}},     // right and down
        {{2, 2, 3, 3}, {0, 0}, {0, 0, 3, 3}},     // left and up move the near edges
        {{1, 1, 4, 4}, {2, 3}, {1, 1, 2, 3}},     // inside: the far edges come in
        {{1, 1, 1, 1}, {-1, -1}, {-1, -1, 1, 1}}, // no cell under the pointer
    };
    for (const TCase& c : cases)
        EXPECT_EQ(WidenSelection(c.Before, c.Cell), c.After) << c.Cell.X << "," << c.Cell.Y;
}

TEST_F(LibViewTest, NewPanelHasTheDesignedControls)
{
    auto* panel = new TLibViewForm(Box->Content());
    EXPECT_EQ(panel->LibraryPath, BadLibraryPath);
    EXPECT_EQ(panel->SwatchSize, 28);
    EXPECT_EQ(panel->Grid->DefaultColWidth(), 36);
    EXPECT_EQ(panel->Grid->ItemCount(), 0);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 362, 16 + 36));
    EXPECT_EQ(panel->PanelTitle->geometry(), QRect(0, 0, 362, 16));
    EXPECT_TRUE(panel->PanelTitle->font().bold());
    EXPECT_EQ(panel->PanelTitle->font().pixelSize(), 11);
    EXPECT_EQ(panel->CloseButton->geometry(), QRect(362 - 14, 3, 10, 10));
    EXPECT_EQ(panel->CloseButton->Caption(), "x");
    EXPECT_EQ(panel->CloseButton->toolTip(), "Close library");
    EXPECT_EQ(panel->Grid->Selection(), TMatteGrid::NoSelection);
    EXPECT_EQ(panel->Grid->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(panel->Grid->Color(), Gray); // the box's, through the panel

    // Anchored to the title's top right; the owner's handler finds the panel as the parent of
    // the button's title bar.
    Box->resize(300, 300);
    EXPECT_EQ(panel->CloseButton->geometry(), QRect(300 - 14, 3, 10, 10));
    QObject* closed = nullptr;
    panel->CloseButton->OnClick = [&](QObject* sender) {
        closed = static_cast<QWidget*>(sender)->parentWidget()->parentWidget();
    };
    QTest::mouseClick(panel->CloseButton, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closed, panel);
}

TEST_F(LibViewTest, LayoutFollowsCountsCellSizeAndWidth)
{
    // No entry with a swatch: one empty row, one cell high.
    TTestEntry bare = Swatch(Qt::red, 0);
    TLibViewForm* empty = Panel(Write("Bare.mlb", Library({bare, bare})));
    EXPECT_EQ(empty->Grid->ItemCount(), 0);
    EXPECT_EQ(empty->Grid->RowCount(), 1);
    EXPECT_EQ(empty->height(), 16 + 28 + 8);

    TLibViewForm* panel = Panel(Write("Ten.mlb", Library(Swatches(10))));
    EXPECT_EQ(panel->Grid->ColCount(), 10);
    EXPECT_EQ(panel->Grid->RowCount(), 1);
    Press(*panel, 2, 0);
    const TGridRect single{2, 0, 2, 0};
    EXPECT_EQ(panel->Grid->Selection(), single);

    // Narrower with the same counts keeps the selection; 4 columns give 3 rows.
    Box->resize(352, 300);
    EXPECT_EQ(panel->Grid->ColCount(), 10);
    EXPECT_EQ(panel->Grid->Selection(), single);
    Box->resize(150, 300);
    EXPECT_EQ(panel->Grid->ColCount(), 4);
    EXPECT_EQ(panel->Grid->RowCount(), 3);
    EXPECT_EQ(panel->Grid->ClientHeight(), 3 * 36);
    EXPECT_EQ(panel->height(), 16 + 3 * 36);
    EXPECT_EQ(panel->Grid->Selection(), TMatteGrid::NoSelection);
    Box->resize(20, 300);
    EXPECT_EQ(panel->Grid->ColCount(), 1);
    EXPECT_EQ(panel->Grid->RowCount(), 10);

    // A bigger swatch on a 362-pixel grid: 10 columns become 6, and the selection goes.
    Box->resize(362, 300);
    Press(*panel, 4, 0);
    panel->SetSwatchSize(56);
    EXPECT_EQ(panel->Grid->DefaultColWidth(), 64);
    EXPECT_EQ(panel->Grid->ColCount(), 6);
    EXPECT_EQ(panel->Grid->Selection(), TMatteGrid::NoSelection);
}

// Sizes no zoom step gives: cells from 1 pixel to the grid's largest, drawn without a picture
// where none fits.
TEST_F(LibViewTest, AbsurdSwatchSizesKeepCellsInRange)
{
    TLibViewForm* panel = Panel(Write("Sizes.mlb", Library(Swatches(3))));
    struct TCase {
        int Size, Cell;
    };
    for (const TCase c : {TCase{-20, 1}, TCase{0, 8}, TCase{40000, TDrawGrid::MaxCellSize},
                          TCase{std::numeric_limits<int>::max(), TDrawGrid::MaxCellSize}}) {
        panel->SetSwatchSize(c.Size);
        EXPECT_EQ(panel->SwatchSize, c.Size);
        EXPECT_EQ(panel->Grid->DefaultColWidth(), c.Cell) << c.Size;
        EXPECT_EQ(panel->Grid->DefaultRowHeight(), c.Cell) << c.Size;
        EXPECT_GE(panel->Grid->ColCount(), 1);
        panel->Grid->repaint();
    }
    panel->SetSwatchSize(28);
    EXPECT_EQ(GridShot(*panel).pixelColor(18, 18), QColor(Qt::red)); // the first swatch
}

TEST_F(LibViewTest, ScrollBarThatAppearsGetsOneMoreLayoutPass)
{
    // 20 swatches on 180 pixels: 5 columns, 4 rows, a panel too high for the box; its scroll
    // bar narrows the panel to 4 columns, and one more pass gives 5 rows.
    Box->resize(180, 120);
    auto* panel = new TLibViewForm(Box->Content());
    const int passes = panel->Grid->LayoutPasses();
    panel->OpenLibrary(Write("Twenty.mlb", Library(Swatches(20))));
    const TMatteGrid& grid = *panel->Grid;
    EXPECT_LT(grid.ClientWidth(), 180);
    EXPECT_EQ(grid.ColCount(), MatteColumns(grid.ClientWidth(), 36));
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.ClientHeight(), 5 * 36);
    EXPECT_EQ(panel->height(), 16 + 5 * 36);
    EXPECT_EQ(grid.LayoutPasses() - passes, 2);
}

// Panels made while their window is hidden (the main window makes its pages before it shows)
// are laid out for their real width once it shows.
TEST_F(LibViewTest, PanelsMadeHiddenFitOnceShown)
{
    QWidget window;
    window.resize(200, 400);
    auto* box = new TScrollBox(&window);
    box->SetBorderStyle(TBorderStyle::None);
    box->setGeometry(0, 0, 150, 400);
    auto* panel = new TLibViewForm(box->Content());
    panel->OpenLibrary(Write("Hidden.mlb", Library(Swatches(10))));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(panel->width(), 150);
    EXPECT_EQ(panel->Grid->ColCount(), 4);
    EXPECT_EQ(panel->Grid->RowCount(), 3);
    EXPECT_EQ(panel->height(), 16 + 3 * 36);
}

TEST_F(LibViewTest, OpeningTakesEntriesWithSwatchesInFileOrder)
{
    // The second of three entries has no swatch: two cells, the second the third entry's.
    std::vector<TTestEntry> entries = Swatches(3);
    entries[1].Side = 0;
    entries[2].Material.Color[0] = 0.2f;
    const std::string path = Write("Gap.mlb", Library(entries));
    TLibViewForm* panel = Panel(path);
    EXPECT_EQ(panel->LibraryPath, path);
    EXPECT_EQ(panel->property("LibraryPath").toString(), QString::fromStdString(path));
    EXPECT_EQ(panel->PanelTitle->Caption(), "Gap.mlb");
    ASSERT_EQ(panel->Swatches.size(), 2u);
    EXPECT_EQ(panel->Grid->ItemCount(), 2);
    EXPECT_EQ(panel->Swatches[1].Entry, panel->ChunkRoot.Child(2));
    ASSERT_NE(panel->Swatches[1].Image, nullptr);
    EXPECT_EQ(panel->Swatches[1].Image->Width, 32);

    Press(*panel, 1, 0);
    EXPECT_EQ(SimHost::ActiveMaterial().Color[0], 51); // 0.2 of the third entry
}

TEST_F(LibViewTest, DamagedLibrariesShowWhatWasRead)
{
    const std::string good = Write("Good.mlb", Library(Swatches(3)));
    TLibViewForm* panel = Panel(good);
    ASSERT_EQ(panel->Grid->ItemCount(), 3);

    // Cut inside the third swatch: that chunk fails alone, its cell has no picture.
    const std::vector<std::uint8_t> bytes = Library(Swatches(3)).Bytes();
    const std::size_t swatchChunk = 20 + 8 + 32 * 32 * 4;
    TMlbWriter cut;
    cut.Raw(std::span(bytes).subspan(32, bytes.size() - 32 - 20 - swatchChunk / 2));
    const std::string cutPath = Write("Cut.mlb", cut);
    panel->OpenLibrary(cutPath);
    EXPECT_EQ(panel->LibraryPath, cutPath);
    ASSERT_EQ(panel->Grid->ItemCount(), 3);
    EXPECT_EQ(panel->Swatches[2].Image, nullptr);
    panel->Grid->repaint(); // drawing a cell without a picture

    // Files that cannot be opened: the caller gets the error, the panel an empty grid and the
    // marker path, the title the file's name.
    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> Bytes; // none: no file
    };
    const TCase failures[] = {{"Missing.mlb", {}},
                              {"Short.mlb", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}; // no file header
    for (const TCase& c : failures) {
        panel->OpenLibrary(good);
        if (!c.Bytes.empty()) {
            QFile file(QString::fromStdString(Path(c.Name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(c.Bytes.data()), qint64(c.Bytes.size()));
        }
        EXPECT_THROW(panel->OpenLibrary(Path(c.Name)), Exception) << c.Name;
        EXPECT_EQ(panel->LibraryPath, BadLibraryPath) << c.Name;
        EXPECT_EQ(panel->property("LibraryPath").toString(), "##BAD PATH##");
        EXPECT_EQ(panel->PanelTitle->Caption(), c.Name);
        EXPECT_EQ(panel->Grid->ItemCount(), 0) << c.Name;
        EXPECT_TRUE(panel->Swatches.empty());
        EXPECT_EQ(panel->ChunkRoot.Count(), 0);
    }
}

TEST_F(LibViewTest, CellsDrawRingBevelAndPictureWithinBounds)
{
    // Red 32 x 32, green 100 x 100 (never drawn), blue 16 x 80, yellow 10 x 10 (never drawn).
    std::vector<TTestEntry> entries = {Swatch(Qt::red), Swatch(Qt::green, 100),
                                       Swatch(Qt::blue, 16), Swatch(Qt::yellow, 10)};
    entries[2].Side = 0; // written below as 16 x 80
    TMlbWriter w;
    {
        const TMlbWriter base = Library(entries);
        const auto& b = base.Bytes();
        w.Raw(std::span(b).subspan(32, b.size() - 32 - 20)); // without its end marker
        w.Chunk({"CImg", 0, 0, 200, 9, {}}, SwatchData(16, 80, SolidPixels(16, 80, Qt::blue)));
        w.EndMarker();
    }
    TLibViewForm* panel = Panel(Write("Sizes.mlb", w));
    ASSERT_EQ(panel->Grid->ItemCount(), 4);
    Box->resize(150, 300); // 4 columns
    ASSERT_EQ(panel->Grid->ColCount(), 4);
    Press(*panel, 0, 0);

    QImage shot = GridShot(*panel);
    shot.save(QString::fromStdString(Path("cells.png")));
    const auto at = [&](int col, int x, int y) { return shot.pixelColor(col * 36 + x, y); };
    const QColor highlight = SysColor(TSysColor::Highlight);
    // The pressed cell's ring is the highlight; the others' the grid's colour.
    EXPECT_EQ(at(0, 0, 0), highlight);
    EXPECT_EQ(at(0, 1, 35), highlight);
    EXPECT_EQ(at(1, 0, 0), Gray);
    EXPECT_EQ(at(1, 35, 1), Gray);
    // The raised bevel two pixels in, light over dark.
    EXPECT_NE(at(1, 2, 10), Gray);
    EXPECT_NE(at(1, 2, 10), at(1, 33, 10));
    // Pictures fill 28 x 28 from (4, 4) when both sides are within 16..80.
    EXPECT_EQ(at(0, 4, 4), QColor(Qt::red));
    EXPECT_EQ(at(0, 31, 31), QColor(Qt::red));
    EXPECT_EQ(at(2, 18, 18), QColor(Qt::blue));
    // None for 100 x 100 and 10 x 10, whatever was drawn before: the frames, then the colour.
    for (int col : {1, 3}) {
        EXPECT_EQ(at(col, 18, 18), Gray) << col;
        EXPECT_EQ(at(col, 4, 4), Gray) << col;
    }
    // One bitmap for every swatch: the last converted one's size.
    ASSERT_TRUE(SwatchBitmap);
    EXPECT_EQ(SwatchBitmap->Width(), 16);
    EXPECT_EQ(SwatchBitmap->Height(), 80);
}

TEST_F(LibViewTest, PressesSelectAndOnlyTheActiveGridHighlights)
{
    // 10 swatches in 4 columns: the last row has 2 swatches and 2 cells of background.
    Box->resize(150, 300);
    TLibViewForm* first = Panel(Write("A.mlb", Library(Swatches(10))));
    TLibViewForm* second = Panel(Write("B.mlb", Library(Swatches(10))));
    ASSERT_EQ(first->Grid->RowCount(), 3);
    const QColor highlight = SysColor(TSysColor::Highlight);
    EXPECT_EQ(GridShot(*first).pixelColor(3 * 36 + 2, 2 * 36 + 2), Gray); // no bevel there

    Press(*first, 1, 0);
    EXPECT_EQ(ActiveSwatchGrid, first->Grid);
    Press(*first, 3, 1, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(first->Grid->Selection(), (TGridRect{1, 0, 3, 1}));
    EXPECT_EQ(SimHost::ActiveMaterial().Color[0], 89); // 0.35 of the cell at (3, 1)
    EXPECT_EQ(GridShot(*first).pixelColor(2 * 36, 36), highlight);

    // A press in the other panel takes the highlight and the selection from the first.
    Press(*second, 0, 0);
    EXPECT_EQ(ActiveSwatchGrid, second->Grid);
    EXPECT_EQ(first->Grid->Selection(), TMatteGrid::NoSelection);
    EXPECT_EQ(GridShot(*first).pixelColor(2 * 36, 36), Gray);
    EXPECT_EQ(GridShot(*second).pixelColor(0, 0), highlight);

    // Past the last swatch: selected, no highlight, nothing applied; the right button selects
    // and applies nothing either.
    SimHost::ClearCallLog();
    Press(*second, 3, 2);
    EXPECT_EQ(second->Grid->Selection(), (TGridRect{3, 2, 3, 2}));
    EXPECT_EQ(GridShot(*second).pixelColor(3 * 36, 2 * 36), Gray);
    Press(*second, 1, 1, Qt::RightButton);
    EXPECT_EQ(second->Grid->Selection(), (TGridRect{1, 1, 1, 1}));
    EXPECT_EQ(SimHost::CountCalls("tsxMaterialCreate"), 0);

    // Destroying the active grid's panel leaves no active grid.
    delete second;
    EXPECT_EQ(ActiveSwatchGrid, nullptr);
    Press(*first, 0, 0);
    EXPECT_EQ(ActiveSwatchGrid, first->Grid);
}

TEST_F(LibViewTest, PressAppliesTheEntryThroughTheSurfaceTool)
{
    // Without a shader set: the record with its texture found in the host's textures folder.
    TTestEntry plain = Swatch(Qt::red);
    TMaterialData& m = plain.Material;
    m.Shading = 'p';
    m.Faceting = 'a';
    m.Color[0] = 0.2f;
    m.Color[1] = 0.4f;
    m.Color[2] = 1.0f;
    m.SurfaceProps[0] = 0.25f;
    m.SurfaceProps[1] = 0.5f;
    m.SurfaceProps[2] = 0.75f;
    m.Texture.Flags = 1;
    m.Texture.FileName = "C:\\old\\wood.bmp";
    m.Texture.Values[2] = m.Texture.Values[3] = 1.0f;
    // With one: colour and transparency from its shaders, the four slots sent by name.
    TTestEntry shaded = Swatch(Qt::blue);
    shaded.Tag = "PrTx";
    shaded.Material = m;
    shaded.Material.Texture = {};
    TShadersData set;
    set.Slots[0] = PlainShader(1, "plain color", {ColorParam("Color", 0.8f, 0.2f, 0.4f)});
    set.Slots[1] = PlainShader(2, "plain transp", {FloatParam("Transparency", 0.5f)});
    set.Slots[2] = PlainShader(3, "metal",
                               {FloatParam("Ambient", 0.1f), FloatParam("Diffuse", 0.7f),
                                FloatParam("Specular", 0.9f), FloatParam("Roughness", 0.3f)});
    set.Slots[3] = PlainShader(4, "none");
    shaded.Shaders = set;
    TTestEntry none = Swatch(Qt::green);
    none.Tag = "";
    TLibViewForm* panel = Panel(Write("Road.mlb", Library({plain, shaded, none})));

    const auto slot = [](int k) {
        const SimHost::ShaderInfo* info = SimHost::ActiveMaterial().Slots[k].get();
        const SimHost::Shader* shader = info ? SimHost::FindShader(info->Shader) : nullptr;
        return shader ? shader->InternalName : std::string();
    };
    Press(*panel, 0, 0);
    {
        const SimHost::Material& active = SimHost::ActiveMaterial();
        EXPECT_EQ(active.Color[0], 51);
        EXPECT_EQ(active.Color[1], 102);
        EXPECT_EQ(active.Color[2], 255);
        EXPECT_FLOAT_EQ(active.SurfaceProps[0], 0.25f);
        EXPECT_FLOAT_EQ(active.SurfaceProps[2], 0.75f);
        EXPECT_EQ(active.TextureFile, Path("textures/wood.bmp"));
        EXPECT_EQ(slot(0), "texture map"); // the host's shaders made from the properties
    }
    EXPECT_EQ(Tool->CurrentMaterial, Tool->OwnMaterial.get()); // read back: no longer lent
    EXPECT_EQ(Tool->CurrentShaders, Tool->OwnShaders.get());
    EXPECT_EQ(Tool->TreeView->TopItem(0)->Text(), "texture map");

    Press(*panel, 1, 0);
    {
        const SimHost::Material& active = SimHost::ActiveMaterial();
        EXPECT_EQ(active.Color[0], 204);
        EXPECT_EQ(active.Color[1], 51);
        EXPECT_EQ(active.Color[2], 102);
        EXPECT_EQ(active.TextureFile, "");
        EXPECT_EQ(slot(0), "plain color");
        EXPECT_EQ(slot(1), "plain transp");
        EXPECT_EQ(slot(2), "metal");
        EXPECT_EQ(slot(3), "none");
        const SimHost::ParamValue* specular = active.Slots[2]->Param("Specular");
        ASSERT_NE(specular, nullptr);
        EXPECT_FLOAT_EQ(specular->Float(), 0.9f);
    }
    EXPECT_EQ(Tool->TreeView->TopItem(2)->Text(), "metal");

    // An entry without a material applies nothing; neither does a press without a tool.
    SimHost::ClearCallLog();
    Press(*panel, 2, 0);
    EXPECT_EQ(SimHost::CountCalls("tsxMaterialCreate"), 0);
    delete Tool;
    ASSERT_EQ(SurfaceToolForm, nullptr);
    Press(*panel, 0, 0);
    EXPECT_EQ(SimHost::CountCalls("tsxMaterialCreate"), 0);
}

TEST_F(LibViewTest, ThousandPressesLeakNothing)
{
    TLibViewForm* panel = Panel(Write("Many.mlb", Library(Swatches(10))));
    for (int i = 0; i < 1000; ++i)
        Press(*panel, i % 10, 0);
    EXPECT_EQ(SimHost::CountCalls("tsxMaterialCreate"), 1000);
    // A double click is two presses.
    QTest::mouseDClick(Window->windowHandle(), Qt::LeftButton, {},
                       panel->Grid->viewport()->mapTo(Window.get(), CellCentre(*panel, 3, 0)));
    EXPECT_EQ(SimHost::CountCalls("tsxMaterialCreate"), 1002);
    EXPECT_EQ(SimHost::LiveModuleMaterials(), 1);
    EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0);
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

// A control that takes every drag, as the page's other windows may.
class TDropTarget : public QWidget, public TControl {
public:
    explicit TDropTarget(QWidget* parent) : QWidget(parent), TControl(this)
    {
        setObjectName("Target");
        OnDragOver = [this](QObject*, QObject* source, int, int, TDragState, bool& accept) {
            Source = source;
            accept = true;
        };
    }
    QObject* Source = nullptr;
};

TEST_F(LibViewTest, DragStartsAfterFourPixelsWithTheGridAsSource)
{
    TLibViewForm* panel = Panel(Write("Drag.mlb", Library(Swatches(4))));
    auto* target = new TDropTarget(Window.get());
    target->setGeometry(370, 0, 30, 300);
    target->show();
    int started = 0;
    panel->Grid->OnStartDrag = [&](QObject*) { ++started; };
    bool accepted = false;
    panel->FormDragOver(panel, panel->Grid, 0, 0, TDragState::Move, accepted);
    EXPECT_TRUE(accepted);

    QWindow* window = Window->windowHandle();
    const QPoint from = panel->Grid->viewport()->mapTo(Window.get(), CellCentre(*panel, 1, 0));
    SimHost::ClearCallLog();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    EXPECT_EQ(SimHost::CountCalls("tsxMaterialSetActive"), 1); // applied before any drag
    QTest::mouseMove(window, from + QPoint(3, 3));
    EXPECT_EQ(started, 0);
    QTest::mouseMove(window, from + QPoint(4, 0));
    EXPECT_EQ(started, 1);
    const QPoint drop = target->mapTo(Window.get(), QPoint(15, 150));
    QTest::mouseMove(window, drop);
    QTest::mouseRelease(window, Qt::LeftButton, {}, drop);
    EXPECT_EQ(target->Source, panel->Grid);
    EXPECT_FALSE(panel->Grid->Dragging());
}

} // namespace
