#include "ThumbTool.h"

#include "ComCtrls.h"
#include "FileCtrl.h"
#include "Graphics.h"
#include "Matte.h"
#include "PictureView.h"
#include "ThumbFixtures.h"
#include "Timer.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr TPGColor Red{255, 0, 0};

// The browser shown on its own, its grid's client area a given width, over a folder of images.
class ThumbToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThumbThreads = 0; // each thumbnail made in its tick; the worker tests set their own
        Form = std::make_unique<TThumbToolForm>();
        ThumbToolForm = Form.get();
        Form->SetClientSize(400, 300);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        SetGridWidth(400);
    }
    void TearDown() override
    {
        Form.reset();
        EXPECT_EQ(ThumbToolForm, nullptr); // the destroy step cleared it
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TMatteForm*>(w))
                delete w;
        ThumbSizeX = ThumbSizeY = 56;
        ThumbBufferKB = 4096;
        ThumbThreads = DefaultThumbThreads();
        GridColumns = 5;
        DraggedImageFile.clear();
    }

    // Sizes the window so that the grid's client area is width pixels wide.
    void SetGridWidth(int width)
    {
        Form->SetClientSize(Form->width() + width - Form->DrawGrid->ClientWidth(), Form->height());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form->DrawGrid->ClientWidth() == width; }));
    }

    // count PNG files of 100 x 50, "img00.png" on.
    void WriteImages(int count, const std::string& ext = ".png")
    {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "img%02d%s", i, ext.c_str());
            Dir.Write(name, ext == ".bmp" ? SolidBmp(100, 50, Red) : SolidPng(100, 50, Red));
        }
    }
    void Show(const std::string& folder)
    {
        Form->PendingPath = folder;
        Form->PathChange();
    }
    // Runs the loader tick by tick until it stops; returns the number of ticks.
    int LoadAll()
    {
        int ticks = 0;
        while (Form->UpdateTimer->Enabled() && ticks < 100000) {
            Form->UpdateTimerTimer(Form->UpdateTimer);
            ++ticks;
        }
        return ticks;
    }
    // Runs the loader to its end, waiting whenever a tick finds its thumbnail still being made
    // by a worker. Returns the slots in the order they were filled.
    std::vector<std::int32_t> LoadAllInOrder()
    {
        std::vector<std::int32_t> order;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Form->UpdateTimer->Enabled() && std::chrono::steady_clock::now() < deadline) {
            std::vector<const TThumb*> before;
            for (const auto& slot : Form->Cache.Thumbs)
                before.push_back(slot.get());
            Form->UpdateTimerTimer(Form->UpdateTimer);
            bool filled = false;
            for (std::size_t i = 0; i < before.size(); ++i) {
                if (Form->Cache.Thumbs[i] && Form->Cache.Thumbs[i].get() != before[i]) {
                    order.push_back(static_cast<std::int32_t>(i));
                    filled = true;
                }
            }
            if (!filled)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(Form->UpdateTimer->Enabled()) << "the loader did not finish";
        return order;
    }
    QString Panel(int index) const { return Form->StatusBar->PanelText(index); }
    QImage Cell(std::int32_t index, bool selected = false)
    {
        Form->RenderCell(index, selected);
        return PictureImage(std::as_const(*CellImage)).copy();
    }
    QWindow* Window() { return Form->windowHandle(); }
    QPoint CellCentre(int col, int row)
    {
        return Form->DrawGrid->mapTo(Form.get(), Form->DrawGrid->CellRect(col, row).center());
    }

    TempFolder Dir;
    std::unique_ptr<TThumbToolForm> Form;
};

TEST_F(ThumbToolTest, ColumnsCountWhenTwoThirdsFit)
{
    struct TCase {
        int Width, Columns;
    };
    // 400 / 66 + 0.34 = 6.40; 440 / 66 + 0.34 = 7.01; a grid narrower than a cell keeps one.
    for (const TCase c : {TCase{400, 6}, TCase{440, 7}, TCase{394, 6}, TCase{30, 1}}) {
        SetGridWidth(c.Width); // the panel's resize re-lays out
        EXPECT_EQ(GridColumns, c.Columns) << c.Width;
        EXPECT_EQ(Form->DrawGrid->ColCount(), c.Columns) << c.Width;
    }
    EXPECT_EQ(Form->DrawGrid->DefaultColWidth(), 66);
    EXPECT_EQ(Form->DrawGrid->DefaultRowHeight(), 80);
}

TEST_F(ThumbToolTest, ThirteenFilesInSixColumnsMakeThreeRowsAndTheRestIsBackground)
{
    WriteImages(13);
    Show(Dir.Path.string());
    EXPECT_EQ(Form->FileCount(), 13);
    EXPECT_EQ(Form->DrawGrid->RowCount(), 3);
    LoadAll();
    const QColor shadow = SysColor(TSysColor::BtnShadow);
    for (std::int32_t index = 13; index < 18; ++index) {
        const QImage cell = Cell(index);
        EXPECT_EQ(cell.pixelColor(0, 0), shadow);
        EXPECT_EQ(cell.pixelColor(30, 30), shadow) << index;
        EXPECT_EQ(cell.pixelColor(3, 3), shadow) << index; // no frame either
    }
    // A loaded cell: frame, picture and name strip, as drawn.
    const QImage cell = Cell(0);
    EXPECT_EQ(cell.size(), CellSize());
    EXPECT_EQ(cell.pixelColor(30, 33), QColor(255, 0, 0)); // 56 x 28 of red from y 14
    EXPECT_EQ(cell.pixelColor(30, 8), QColor(192, 192, 192));
    EXPECT_NE(cell.pixelColor(3, 3), shadow); // the raised frame
    EXPECT_EQ(Cell(0, true).pixelColor(0, 0), SysColor(TSysColor::Highlight));
}

TEST_F(ThumbToolTest, StatusTextsAndOneDecodePerTick)
{
    WriteImages(12);
    Show(Dir.Path.string());
    EXPECT_EQ(Panel(0), "12 thumbs");
    EXPECT_EQ(Panel(1), "56 x 56");
    EXPECT_EQ(Panel(3), "4.00 Mb buffer for 12 images in folder");
    EXPECT_TRUE(Form->UpdateTimer->Enabled());

    // Each tick makes exactly one thumbnail, visible cells first; the tick after the last one
    // finds the queue at its end and stops the timer.
    for (int tick = 1; tick <= 12; ++tick) {
        Form->UpdateTimerTimer(Form->UpdateTimer);
        EXPECT_EQ(Form->Cache.LoadedCount, tick);
        EXPECT_EQ(Form->ReadingIndex, tick - 1);
    }
    EXPECT_EQ(Panel(2), "Done.");
    EXPECT_TRUE(Form->UpdateTimer->Enabled());
    Form->UpdateTimerTimer(Form->UpdateTimer);
    EXPECT_FALSE(Form->UpdateTimer->Enabled());

    // A refresh at the same size: every thumbnail is current, so one tick runs through.
    Form->RefreshClick();
    EXPECT_TRUE(Form->UpdateTimer->Enabled());
    EXPECT_EQ(LoadAll(), 1);
    EXPECT_EQ(Form->Cache.LoadedCount, 12);
}

TEST_F(ThumbToolTest, ACutOffBitmapKeepsReading)
{
    WriteImages(11, ".bmp");
    std::vector<std::uint8_t> cut = SolidBmp(100, 50, Red);
    cut.resize(30); // not even its header
    Dir.Write("img11.bmp", cut);
    Show(Dir.Path.string());
    LoadAll();
    EXPECT_EQ(Form->Cache.LoadedCount, 11);
    EXPECT_FALSE(Form->UpdateTimer->Enabled());
    EXPECT_EQ(Panel(2), "Reading (11 of 12)...");
    // Its cell: an empty frame (no name strip), tried again at the next refresh.
    EXPECT_EQ(Form->Cache.Thumbs[11], nullptr);
    const QImage cell = Cell(11);
    EXPECT_EQ(cell.pixelColor(30, 30), SysColor(TSysColor::BtnFace));
    EXPECT_EQ(cell.pixelColor(30, LabelRect().center().y()), SysColor(TSysColor::BtnShadow));
}

TEST_F(ThumbToolTest, ABudgetThatHoldsNoThumbnailLoadsNothing)
{
    WriteImages(3);
    ThumbBufferKB = 128;
    ThumbSizeX = ThumbSizeY = 300;
    Show(Dir.Path.string());
    EXPECT_EQ(Form->Cache.Capacity, 0);
    EXPECT_EQ(Panel(0), "0 thumbs");
    EXPECT_EQ(Panel(3), "0.13 Mb buffer for 3 images in folder");
    LoadAll();
    EXPECT_EQ(Form->Cache.LoadedCount, 0);
    EXPECT_EQ(Panel(2), "Reading (0 of 3)...");
    // No bar: panel 0 keeps its colour at the left edge.
    const QImage bar = Form->StatusBar->grab(Form->StatusBar->PanelRect(0)).toImage();
    EXPECT_EQ(bar.pixelColor(1, bar.height() / 2), SysColor(TSysColor::BtnFace));
    // The cells: empty frames.
    const QImage cell = Cell(0);
    EXPECT_EQ(cell.pixelColor(150, 150), SysColor(TSysColor::BtnFace));
    EXPECT_NE(cell.pixelColor(3, 3), SysColor(TSysColor::BtnShadow));
}

TEST_F(ThumbToolTest, ZoomKeepsThumbnailsSquare)
{
    WriteImages(2);
    ThumbSizeX = 66; // 5 columns at 400 pixels
    ThumbSizeY = 30;
    Show(Dir.Path.string());
    ASSERT_EQ(GridColumns, 5);
    Form->ZoomInClick();
    EXPECT_EQ(ThumbSizeX, 90);
    EXPECT_EQ(ThumbSizeY, 90);
    EXPECT_EQ(GridColumns, 4);
    EXPECT_EQ(Panel(1), "90 x 90");

    ThumbSizeX = ThumbSizeY = 66;
    Form->RefreshClick();
    Form->ZoomOutClick();
    EXPECT_EQ(ThumbSizeX, 56);
    EXPECT_EQ(GridColumns, 6);

    // Refused at 16 pixels or less.
    ThumbSizeX = ThumbSizeY = 16;
    Form->RefreshClick();
    Form->ZoomOutClick();
    EXPECT_EQ(ThumbSizeX, 16);

    // One column stays one column, as wide as the grid allows.
    SetGridWidth(100);
    ThumbSizeX = ThumbSizeY = 200;
    Form->RefreshClick();
    ASSERT_EQ(GridColumns, 1);
    const int width = Form->DrawGrid->ClientWidth(); // less the scroll bar for two rows
    Form->ZoomInClick();
    EXPECT_EQ(ThumbSizeX, width - CellGap - FrameWidth);
    EXPECT_EQ(GridColumns, 1);
}

TEST_F(ThumbToolTest, ZoomOnANarrowGridKeepsTheSmallestZoomSize)
{
    SetGridWidth(20);
    Form->ZoomInClick(); // 20 / 1 - 10 = 10
    EXPECT_EQ(ThumbSizeX, MinZoomThumbSize);
    ThumbSizeX = ThumbSizeY = 56;
    Form->ZoomOutClick(); // 20 / 2 - 10 = 0
    EXPECT_EQ(ThumbSizeX, MinZoomThumbSize);
    EXPECT_EQ(ThumbSizeY, MinZoomThumbSize);
    // Sizes from the settings are kept within what a cell picture can hold.
    ThumbSizeX = 0;
    ThumbSizeY = 1 << 30;
    Form->RefreshClick();
    EXPECT_EQ(ThumbSizeX, 1);
    EXPECT_EQ(ThumbSizeY, MaxThumbSize);
}

TEST_F(ThumbToolTest, OldThumbnailsAreStretchedUntilRemadeVisibleFirst)
{
    WriteImages(12);
    Dir.Write("small.png", SolidPng(30, 20, Red)); // sorts after the others: slot 12
    Show(Dir.Path.string());
    LoadAll();
    Form->ZoomInClick(); // 6 columns of 56 -> 5 of 70
    ASSERT_EQ(ThumbSizeX, 70);
    // Slot 0 still holds its 56-pixel thumbnail, drawn stretched over the new picture area.
    ASSERT_EQ(Form->Cache.Thumbs[0]->Width, 56);
    const QRect image = ImageRect();
    const QImage stretched = Cell(0);
    EXPECT_EQ(stretched.pixelColor(image.left() + 1, image.center().y()), QColor(255, 0, 0));
    // A small image made at the old size fits unscaled, centred at the new size.
    const QImage small = Cell(12);
    EXPECT_EQ(small.pixelColor(image.left() + 1, image.center().y()), SysColor(TSysColor::BtnFace));
    EXPECT_EQ(small.pixelColor(image.center()), QColor(255, 0, 0));

    // The next tick remakes the first visible cell.
    Form->UpdateTimerTimer(Form->UpdateTimer);
    EXPECT_EQ(Form->Cache.Thumbs[0]->Width, 70);
    EXPECT_EQ(Form->Cache.Thumbs[1]->Width, 56);
}

TEST_F(ThumbToolTest, ShowingAFolderAgainKeepsItsThumbnails)
{
    WriteImages(2);
    Show(Dir.Path.string());
    LoadAll();
    Dir.Write("img99.png", SolidPng(10, 10, Red));
    Show(Dir.Path.string() + "/");
    EXPECT_EQ(Form->FileCount(), 2);
    EXPECT_EQ(Form->Cache.LoadedCount, 2);
    // A folder that cannot be opened leaves the browser as it was.
    Show((Dir.Path / "missing").string());
    EXPECT_EQ(Form->FileCount(), 2);
    EXPECT_EQ(Form->Cache.Folder, Dir.Path.string());
}

TEST_F(ThumbToolTest, TheProcessFolderShowsOnTheFirstChange)
{
    // The file list starts in the process's current folder; showing it must still list it.
    WriteImages(3);
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path);
    auto fresh = std::make_unique<TThumbToolForm>();
    std::filesystem::current_path(saved);
    fresh->PendingPath = Dir.Path.string();
    fresh->PathChange();
    EXPECT_EQ(fresh->FileCount(), 3);
}

TEST_F(ThumbToolTest, TheWheelScrollsARowPerNotch)
{
    WriteImages(40); // 7 rows of 6
    Show(Dir.Path.string());
    QWidget* viewport = Form->DrawGrid->viewport();
    const auto wheel = [&](int delta) {
        const QPoint at(20, 20);
        QWheelEvent e(at, viewport->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
    };
    wheel(-120);
    EXPECT_EQ(Form->DrawGrid->TopRow(), 1);
    EXPECT_EQ(Form->Cache.TopRow, 1); // the top-left change re-planned
    wheel(-240);
    EXPECT_EQ(Form->DrawGrid->TopRow(), 3);
    wheel(360);
    EXPECT_EQ(Form->DrawGrid->TopRow(), 0);
    // Not below the last row that still fills the grid.
    for (int i = 0; i < 20; ++i)
        wheel(-120);
    EXPECT_EQ(Form->DrawGrid->TopRow(),
              Form->DrawGrid->RowCount() - Form->DrawGrid->VisibleRowCount());
}

TEST_F(ThumbToolTest, ADoubleClickOpensOneViewerOnlyForAThumbnail)
{
    WriteImages(2);
    Dir.Write("img02.png", {0x89, 'P', 'N', 'G'}); // a failed thumbnail
    Show(Dir.Path.string());
    LoadAll();
    const auto viewers = [] {
        std::vector<TMatteForm*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<TMatteForm*>(w); m && m->isVisible())
                found.push_back(m);
        return found;
    };
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, CellCentre(1, 0));
    ASSERT_EQ(viewers().size(), 1u);
    EXPECT_EQ(viewers()[0]->ImageFile, Dir.File("img01.png"));
    EXPECT_EQ(Form->DrawGrid->Col(), 1);
    EXPECT_FALSE(Form->DragTimer->Enabled());

    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, CellCentre(2, 0)); // failed
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, CellCentre(3, 0)); // beyond the files
    EXPECT_EQ(viewers().size(), 1u);
}

TEST_F(ThumbToolTest, PressAndHoldDragsTheFileAndPausesLoading)
{
    WriteImages(3);
    Show(Dir.Path.string());
    LoadAll();
    Form->RefreshClick(); // loading on
    ASSERT_TRUE(Form->UpdateTimer->Enabled());

    // A short press: the payload is set, but no drag starts.
    QTest::mousePress(Window(), Qt::LeftButton, {}, CellCentre(2, 0));
    EXPECT_EQ(DraggedImageFile, Dir.File("img02.png"));
    EXPECT_TRUE(Form->DragTimer->Enabled());
    EXPECT_EQ(Form->DrawGrid->Col(), 2);
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, CellCentre(2, 0));
    EXPECT_FALSE(Form->DragTimer->Enabled());
    QTest::qWait(150);
    EXPECT_FALSE(Form->DrawGrid->Dragging());

    // Held: the drag timer begins the drag without any move, and loading pauses.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mousePress(Window(), Qt::LeftButton, {}, CellCentre(0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->DrawGrid->Dragging(); }));
    EXPECT_EQ(DraggedImageFile, Dir.File("img00.png"));
    EXPECT_FALSE(Form->UpdateTimer->Enabled());
    // Dropped on the grid itself: nothing happens but the end of the drag, which resumes loading.
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, CellCentre(1, 0));
    EXPECT_FALSE(Form->DrawGrid->Dragging());
    EXPECT_TRUE(Form->UpdateTimer->Enabled());
    EXPECT_EQ(Form->FileCount(), 3);

    // A press beyond the files changes nothing.
    QTest::mousePress(Window(), Qt::LeftButton, {}, CellCentre(4, 0));
    EXPECT_EQ(DraggedImageFile, Dir.File("img00.png"));
    EXPECT_FALSE(Form->DragTimer->Enabled());
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, CellCentre(4, 0));
}

TEST_F(ThumbToolTest, APauseLastsOneTickThenTheConfiguredIntervalReturns)
{
    WriteImages(3);
    Show(Dir.Path.string());
    Form->UpdateTimer->SetInterval(2000); // as the surface tool does after applying
    Form->UpdateTimerTimer(Form->UpdateTimer);
    EXPECT_EQ(Form->UpdateTimer->Interval(), Form->LoadInterval);
    EXPECT_EQ(Form->Cache.LoadedCount, 1); // the tick after the pause loads as usual

    // An interval that would never tick, as a settings file may give it, becomes 1 ms.
    Form->LoadInterval = 0;
    Form->UpdateTimer->SetInterval(0);
    Form->RefreshClick();
    EXPECT_EQ(Form->LoadInterval, 1);
    EXPECT_EQ(Form->UpdateTimer->Interval(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->UpdateTimer->Enabled(); }));
    EXPECT_EQ(Form->Cache.LoadedCount, 3); // through the timer itself
}

TEST_F(ThumbToolTest, OddFilesFailQuietlyWithinTheBudget)
{
    WriteImages(2);
    Dir.Write("garbage.jpg", {1, 2, 3, 4, 5});
    Dir.Write("empty.png", {});
    std::filesystem::create_directory(Dir.Path / "folder.jpg"); // not listed
    ASSERT_EQ(mkfifo(Dir.File("pipe.png").c_str(), 0600), 0);
    Dir.Write("gone.png", SolidPng(10, 10, Red));
    Show(Dir.Path.string());
    std::filesystem::remove(Dir.Path / "gone.png"); // vanishes before it is loaded
    LoadAll();
    EXPECT_FALSE(Form->UpdateTimer->Enabled());
    int withPixels = 0, failed = 0;
    for (const auto& slot : Form->Cache.Thumbs) {
        withPixels += slot && slot->HasPixels();
        failed += slot && !slot->HasPixels();
    }
    EXPECT_EQ(withPixels, 2);
    EXPECT_EQ(failed, Form->FileCount() - 2);
    EXPECT_EQ(std::count(Form->Cache.FileNames.begin(), Form->Cache.FileNames.end(), "folder.jpg"),
              0);
}

TEST_F(ThumbToolTest, AFolderOfManyFilesLoadsOnlyWhatTheBudgetHolds)
{
    for (int i = 0; i < 5000; ++i)
        Dir.Write("f" + std::to_string(i) + ".png", {});
    Dir.Write("a.png", SolidPng(100, 50, Red));
    ThumbBufferKB = 128; // 13 thumbnails
    Show(Dir.Path.string());
    EXPECT_EQ(Form->FileCount(), 5001);
    EXPECT_EQ(Form->Cache.Capacity, 13);
    LoadAll();
    EXPECT_LE(Form->Cache.LoadedCount, 13);
    EXPECT_TRUE(Form->Cache.Thumbs[0]->HasPixels());
    // Scrolled to the end: the window moves, what lies outside it is released.
    Form->DrawGrid->SetTopRow(Form->DrawGrid->RowCount());
    LoadAll();
    EXPECT_EQ(Form->Cache.Thumbs[0], nullptr);
    EXPECT_LE(Form->Cache.LoadedCount, 13);
}

TEST_F(ThumbToolTest, DestroyedWhileDraggingAndLoading)
{
    WriteImages(3);
    Show(Dir.Path.string());
    Form->UpdateTimerTimer(Form->UpdateTimer);
    QTest::mousePress(Window(), Qt::LeftButton, {}, CellCentre(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->DrawGrid->Dragging(); }));
    Form.reset(); // the drag ends with its source; nothing runs into the destroyed window
    QTest::qWait(20);

    // The drag is over: a new browser drags afresh.
    SetUp();
    Show(Dir.Path.string());
    Form->UpdateTimerTimer(Form->UpdateTimer);
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, CellCentre(0, 0)); // the button comes up
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mousePress(Window(), Qt::LeftButton, {}, CellCentre(0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->DrawGrid->Dragging(); }));
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, CellCentre(0, 0));
    EXPECT_FALSE(Form->DrawGrid->Dragging());
    EXPECT_TRUE(Form->UpdateTimer->Enabled());
}

// A folder of pictures of many sizes and colours, with files that fail both ways.
void WriteMixedFolder(const TempFolder& dir)
{
    for (int i = 0; i < 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "m%02d%s", i, i % 5 == 0 ? ".bmp" : ".png");
        const TPGColor colour{std::uint8_t(6 * i), std::uint8_t(250 - 5 * i), std::uint8_t(i)};
        const int w = 60 + 37 * (i % 9), h = 40 + 23 * (i % 7);
        dir.Write(name, i % 5 == 0 ? SolidBmp(w, h, colour) : SolidPng(w, h, colour));
    }
    dir.Write("m40.png", {1, 2, 3});     // failed
    dir.Write("m41.bmp", {'B', 'M', 0}); // refused by the bitmap route: stays empty
}

TEST_F(ThumbToolTest, WorkersGiveTheSameThumbnailsInTheSameOrder)
{
    WriteMixedFolder(Dir);
    std::vector<std::int32_t> orders[2];
    std::vector<std::vector<std::uint8_t>> pixels[2];
    QString progress[2];
    const int threads[2] = {0, 4};
    for (int run = 0; run < 2; ++run) {
        ThumbThreads = threads[run];
        Form->Cache.Folder.clear(); // shown afresh
        Show(Dir.Path.string());
        Form->DrawGrid->SetTopRow(2); // the queue starts in the middle, then goes back
        orders[run] = LoadAllInOrder();
        for (const auto& slot : Form->Cache.Thumbs)
            pixels[run].push_back(slot ? slot->Pixels : std::vector<std::uint8_t>{});
        EXPECT_EQ(Form->Cache.LoadedCount, 41) << threads[run];
        progress[run] = Panel(2);
    }
    EXPECT_EQ(orders[0].front(), 12);
    EXPECT_EQ(orders[1], orders[0]);
    EXPECT_EQ(pixels[1], pixels[0]);
    EXPECT_EQ(progress[1], progress[0]);
}

TEST_F(ThumbToolTest, ARePlanWhileWorkersRunInstallsNothingStale)
{
    TempFolder other;
    for (int i = 0; i < 30; ++i) {
        Dir.Write("a" + std::to_string(i) + ".png", SolidPng(900, 600, Red));
        other.Write("b" + std::to_string(i) + ".png", SolidPng(600, 900, {0, 0, 255}));
    }
    ThumbThreads = 4;
    Show(Dir.Path.string());
    for (int tick = 0; tick < 5; ++tick)
        Form->UpdateTimerTimer(Form->UpdateTimer);
    Form->ZoomInClick(); // another size while workers make the old one
    for (int tick = 0; tick < 5; ++tick)
        Form->UpdateTimerTimer(Form->UpdateTimer);
    Show(other.Path.string()); // and another folder
    LoadAllInOrder();
    EXPECT_EQ(Form->Cache.LoadedCount, 30);
    for (const auto& slot : Form->Cache.Thumbs) {
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->FileName.rfind(other.Path.string(), 0), 0u) << slot->FileName;
        EXPECT_EQ(slot->Width, ThumbSizeX);
        EXPECT_EQ(slot->Pixels, MakeThumbOfSize(slot->FileName, ThumbSizeX, ThumbSizeY)->Pixels);
    }
}

TEST_F(ThumbToolTest, DestroyedWhileWorkersMakeThumbnails)
{
    for (int i = 0; i < 12; ++i)
        Dir.Write("big" + std::to_string(i) + ".png", SolidPng(1600, 1200, Red));
    ThumbThreads = 4;
    for (int round = 0; round < 2; ++round) {
        Show(Dir.Path.string());
        Form->UpdateTimerTimer(Form->UpdateTimer);
        Form.reset(); // waits only for the thumbnails being made
        SetUp();
        ThumbThreads = 4;
    }
    // The setting changed under a running pool: the next refresh replaces it.
    Show(Dir.Path.string());
    ThumbThreads = 1;
    Form->RefreshClick();
    EXPECT_EQ(LoadAllInOrder().size(), 12u);
}

} // namespace
