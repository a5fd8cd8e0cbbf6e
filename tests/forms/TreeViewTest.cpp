/*
 * Builds a small tree in a shown window and checks node ownership, pictures, geometry, selection,
 * keys and dragging. TTreeForm supplies the same seven nodes to each test, and its pointers stay
 * valid until a test deletes nodes or the form goes. Payloads count themselves through one shared
 * counter, which shows when a node gives its payload up. Input tests send events to the native
 * window at points computed from the row rectangles, so a row has to be visible before it can be
 * clicked.
 */
#include "TreeView.h"
#include "ImgList.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A payload that counts the live instances.
struct TCounted {
    // Shared by all forms, so the exact counts in the payload test hold only if earlier forms have
    // released their nodes.
    static inline int Live = 0;
    int Id;
    explicit TCounted(int id) : Id(id) { ++Live; }
    ~TCounted() { --Live; }
};

struct TOther {};

// A form with a tree of
//   Colour (Red, Green (Light, Dark)), Shape (Round)
// every node carrying a counted payload.
struct TTreeForm {
    // Declared by value and parent of the tree: destroying the form destroys the tree, and with it
    // the nodes and their payloads.
    QWidget Window;
    TTreeView* Tree;
    TTreeNode* Colour;
    TTreeNode* Green;
    TTreeNode* Shape;
    TTreeForm()
    {
        Window.setObjectName("Form");
        Window.resize(300, 300);
        Tree = new TTreeView(&Window);
        Tree->setObjectName("Tree");
        Tree->setGeometry(0, 0, 200, 300);
        // The ids follow the order of creation, 1 to 7, so seven payloads live after construction.
        // Nodes start collapsed, which leaves just Colour and Shape visible.
        Colour = Add(nullptr, "Colour", 1);
        Add(Colour, "Red", 2);
        Green = Add(Colour, "Green", 3);
        Add(Green, "Light", 4);
        Add(Green, "Dark", 5);
        Shape = Add(nullptr, "Shape", 6);
        Add(Shape, "Round", 7);
        Window.show();
        // Row rectangles and mouse events need a window that is really on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    TTreeNode* Add(TTreeNode* parent, const char* text, int id)
    {
        TTreeNode* node = Tree->AddChild(parent, text);
        node->SetPayload(std::make_unique<TCounted>(id));
        return node;
    }
    // The centre of a node's row, in window coordinates.
    QPoint At(const QStringList& path)
    {
        // The path lists node texts from the top level down. A row hidden under a collapsed parent
        // has an empty rectangle and fails here, so tests expand first.
        const QRect r = Tree->NodeRect(path);
        EXPECT_FALSE(r.isEmpty()) << path.join('/').toStdString();
        return Tree->mapTo(&Window, r.center());
    }
    // Exists once the window has been shown. Events sent to it are routed by Qt to the widget
    // under the point, as real input is.
    QWindow* Handle() { return Window.windowHandle(); }
};

TEST(TreeView, PayloadsAreReleasedWithTheirNodesAndOnClear)
{
    {
        TTreeForm form;
        EXPECT_EQ(TCounted::Live, 7);
        EXPECT_EQ(form.Green->Payload<TCounted>()->Id, 3);
        EXPECT_EQ(form.Green->Payload<TOther>(), nullptr); // another type
        // Three payloads go, 3, 4 and 5, so 7 becomes 4. Green and its children must not be used
        // after this.
        form.Green->Delete();                              // with Light and Dark
        EXPECT_EQ(TCounted::Live, 4);
        EXPECT_EQ(form.Colour->Count(), 1);
        // The new payload is built before the old one is released, so the count passes through 5
        // and returns to 4.
        form.Shape->SetPayload(std::make_unique<TCounted>(60)); // replaces the old one
        EXPECT_EQ(TCounted::Live, 4);
        form.Shape->SetPayload<TCounted>(nullptr);
        EXPECT_FALSE(form.Shape->HasPayload());
        // Colour, Red and Round still carry theirs.
        EXPECT_EQ(TCounted::Live, 3);
        form.Tree->Clear();
        EXPECT_EQ(TCounted::Live, 0);
        EXPECT_EQ(form.Tree->TopCount(), 0);
        form.Add(nullptr, "Again", 8);
        EXPECT_EQ(TCounted::Live, 1);
    }
    EXPECT_EQ(TCounted::Live, 0); // released with the tree
}

TEST(TreeView, NodesKnowParentIndexValueAndPictures)
{
    TTreeForm form;
    TTreeNode* dark = form.Green->Item(1);
    EXPECT_EQ(dark->Text(), "Dark");
    EXPECT_EQ(dark->Parent(), form.Green);
    EXPECT_EQ(dark->Index(), 1);
    EXPECT_EQ(form.Shape->Index(), 1);
    EXPECT_EQ(form.Shape->Parent(), nullptr);
    EXPECT_EQ(form.Tree->TopItem(1), form.Shape);
    EXPECT_EQ(dark->TreeView(), form.Tree);
    EXPECT_EQ(dark->Value(), 0);
    // Takes 47 bits, so a value stored in 32 would come back cut.
    dark->SetValue(0x7fff12345678);
    EXPECT_EQ(dark->Value(), 0x7fff12345678);

    form.Shape->SetImageIndex(4);
    form.Shape->SetSelectedIndex(2);
    form.Tree->FullExpand();
    form.Tree->SetSelected(form.Green);
    EXPECT_EQ(form.Tree->SelectedPath(), (QStringList{"Colour", "Green"}));
    // Nodes is a list of the top-level nodes as maps, each with its own list under "Children";
    // index 1 is Shape.
    const QVariantMap shape = form.Tree->Nodes().at(1).toMap();
    EXPECT_EQ(shape.value("Text").toString(), "Shape");
    EXPECT_EQ(shape.value("ImageIndex").toInt(), 4);
    EXPECT_EQ(shape.value("SelectedIndex").toInt(), 2);
    const QVariantList round = shape.value("Children").toList();
    ASSERT_EQ(round.size(), 1);
    EXPECT_EQ(round.at(0).toMap().value("Text").toString(), "Round");
    // A node that was given no picture reports -1.
    EXPECT_EQ(round.at(0).toMap().value("ImageIndex").toInt(), -1);
    EXPECT_TRUE(round.at(0).toMap().value("Children").toList().isEmpty());
    // The report reads them as properties.
    EXPECT_EQ(form.Tree->property("SelectedPath").toStringList(), (QStringList{"Colour", "Green"}));
    EXPECT_EQ(form.Tree->property("Nodes").toList().size(), 2);
}

TEST(TreeView, PicturesComeFromTheLentListForEachState)
{
    TTreeForm form;
    TImageList images(8, 8);
    // The list gets red at index 0, green at 1 and blue at 2, which the pixel checks below rely
    // on.
    for (QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(colour);
        images.Add(picture);
    }
    form.Shape->SetImageIndex(1);
    form.Shape->SetSelectedIndex(2);
    EXPECT_TRUE(form.Shape->data(0, Qt::DecorationRole).isNull()); // no list yet
    // The tree borrows the list. This local is destroyed before the form, so the test takes the
    // list away again at its end.
    form.Tree->SetImages(&images);
    EXPECT_EQ(form.Tree->iconSize(), QSize(8, 8));
    // Samples the middle of the picture at scale 1, so neither edges nor the screen's scaling
    // affect the colour.
    const auto pixel = [&](TTreeNode* node, QIcon::Mode mode) {
        const QIcon icon = node->data(0, Qt::DecorationRole).value<QIcon>();
        return icon.pixmap(QSize(8, 8), 1.0, mode).toImage().pixel(4, 4);
    };
    EXPECT_EQ(pixel(form.Shape, QIcon::Normal), qRgb(0, 255, 0));
    EXPECT_EQ(pixel(form.Shape, QIcon::Selected), qRgb(0, 0, 255));
    // No selected picture: nothing, not the normal one tinted.
    form.Colour->SetImageIndex(0);
    EXPECT_EQ(pixel(form.Colour, QIcon::Normal), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(pixel(form.Colour, QIcon::Selected)), 0);
    form.Tree->SetImages(nullptr);
    EXPECT_TRUE(form.Shape->data(0, Qt::DecorationRole).isNull());
}

TEST(TreeView, ExpandingAndTheRectsOfShownNodes)
{
    TTreeForm form;
    const QStringList light{"Colour", "Green", "Light"};
    EXPECT_TRUE(form.Tree->NodeRect({"Colour"}).isValid());
    EXPECT_TRUE(form.Tree->NodeRect({"Colour", "Red"}).isEmpty());  // collapsed
    EXPECT_TRUE(form.Tree->NodeRect({"Colour", "Blue"}).isEmpty()); // no such node
    EXPECT_TRUE(form.Tree->NodeRect({}).isEmpty());
    form.Colour->Expand(false); // one level
    EXPECT_FALSE(form.Tree->NodeRect({"Colour", "Green"}).isEmpty());
    EXPECT_TRUE(form.Tree->NodeRect(light).isEmpty());
    form.Tree->FullExpand();
    const QRect rect = form.Tree->NodeRect(light);
    ASSERT_FALSE(rect.isEmpty());
    // Widget coordinates: the node at the rect's centre, seen from the client area.
    const QPoint client = form.Tree->viewport()->mapFrom(form.Tree, rect.center());
    // NodeRect answers in widget coordinates while GetNodeAt expects those of the viewport, hence
    // the mapping above.
    EXPECT_EQ(form.Tree->GetNodeAt(client.x(), client.y())->Text(), "Light");
    EXPECT_EQ(form.Tree->GetNodeAt(5, 290), nullptr); // below the last row
    form.Tree->FullCollapse();
    EXPECT_FALSE(form.Green->Expanded());
    EXPECT_TRUE(form.Tree->NodeRect({"Colour", "Green"}).isEmpty());
    form.Colour->Expand(true);
    EXPECT_TRUE(form.Green->Expanded());
    // Green's own state is cleared too, although its row is already hidden by the collapse of
    // Colour.
    form.Colour->Collapse(true);
    EXPECT_FALSE(form.Green->Expanded());
}

TEST(TreeView, UpdatesAreSuspendedUntilTheLastEndUpdate)
{
    TTreeForm form;
    form.Tree->EndUpdate(); // unbalanced: ignored
    form.Tree->BeginUpdate();
    form.Tree->BeginUpdate();
    EXPECT_FALSE(form.Tree->updatesEnabled());
    form.Tree->EndUpdate();
    // Two begins less one end leave a depth of 1. Had the stray EndUpdate at the start counted as
    // -1, the depth would be 0 here and updates would be back on too early.
    EXPECT_FALSE(form.Tree->updatesEnabled());
    form.Tree->EndUpdate();
    EXPECT_TRUE(form.Tree->updatesEnabled());
    try {
        // The lock's destructor ends the update while the exception unwinds, before the handler is
        // entered.
        const TTreeUpdateLock lock(*form.Tree);
        EXPECT_FALSE(form.Tree->updatesEnabled());
        throw std::runtime_error("left by an exception");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(form.Tree->updatesEnabled());
}

TEST(TreeView, ClicksSelectAfterwardsAndRightClicksOnlyWhenAsked)
{
    struct TCase {
        const char* Name;
        Qt::MouseButton Button;
        bool RightClickSelect;
        QStringList Selected; // after clicking Shape with Colour selected
    };
    const TCase cases[] = {
        {"left", Qt::LeftButton, false, {"Shape"}},
        {"right", Qt::RightButton, false, {"Colour"}},
        {"right, asked to select", Qt::RightButton, true, {"Shape"}},
        {"middle", Qt::MiddleButton, true, {"Colour"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new form for each case, so no selection or count carries over.
        TTreeForm form;
        form.Tree->SetRightClickSelect(c.RightClickSelect);
        form.Tree->SetSelected(form.Colour);
        QStringList clicked;
        int downs = 0;
        // Reads the selection at the moment of the click, which proves that it has already moved
        // when the handler runs. For the right and middle buttons the list stays empty, as OnClick
        // is not called.
        form.Tree->OnClick = [&](QObject*) { clicked = form.Tree->SelectedPath(); };
        form.Tree->OnMouseDown = [&](QObject*, TMouseButton, TShiftState, int, int) { ++downs; };
        QTest::mouseClick(form.Handle(), c.Button, {}, form.At({"Shape"}));
        EXPECT_EQ(form.Tree->SelectedPath(), c.Selected);
        EXPECT_EQ(downs, 1);
        // A left click reports the node it selected.
        EXPECT_EQ(clicked, c.Button == Qt::LeftButton ? c.Selected : QStringList());
    }
}

TEST(TreeView, ChangeAndKeyUpSeeTheNewSelectionAndTextsAreNotEdited)
{
    TTreeForm form;
    form.Tree->setFocus();
    form.Tree->SetSelected(form.Colour);
    std::vector<std::string> log;
    form.Tree->OnChange = [&](QObject*, TTreeNode* node) {
        log.push_back("change " + (node ? node->Text().toStdString() : "none"));
    };
    form.Tree->OnKeyUp = [&](QObject*, int& key, TShiftState) {
        log.push_back("key " + std::to_string(key) + " " +
                      form.Tree->SelectedPath().join('/').toStdString());
    };
    QTest::keyClick(form.Tree, Qt::Key_Down); // collapsed: the next top-level node
    QTest::keyClick(form.Tree, Qt::Key_Delete);
    // The change comes before the key-up, which already sees Shape. Delete alters no selection and
    // so adds just its key line. The handler receives Windows key codes, 40 for Down and 46 for
    // Delete, not Qt's values.
    EXPECT_EQ(log, (std::vector<std::string>{"change Shape", "key 40 Shape", "key 46 Shape"}));

    // F2 and a double click are the usual ways to start editing in a Qt item view; an open editor
    // would show up as a line edit below the tree.
    QTest::keyClick(form.Tree, Qt::Key_F2);
    QTest::mouseDClick(form.Handle(), Qt::LeftButton, {}, form.At({"Shape"}));
    EXPECT_TRUE(form.Tree->findChildren<QLineEdit*>().isEmpty());
    EXPECT_EQ(form.Shape->Text(), "Shape");
}

TEST(TreeView, AnAutomaticDragCarriesTheDraggedNodeAsSelection)
{
    TTreeForm form;
    form.Tree->FullExpand();
    form.Tree->DragMode = TDragMode::Automatic;
    form.Tree->SetSelected(form.Colour);
    // Placed at x 200, directly beside the 200 pixel wide tree in the same window, so one series
    // of mouse events can go from source to target.
    auto* target = new TTreeView(&form.Window);
    target->setObjectName("Target");
    target->setGeometry(200, 0, 100, 300);
    target->show();
    QString dropped;
    target->OnDragOver = [](QObject*, QObject*, int, int, TDragState, bool& accept) {
        accept = true;
    };
    // Looks up the source's selection at drop time, the way a drop handler learns which node was
    // dragged.
    target->OnDragDrop = [&](QObject*, QObject* source, int, int) {
        TTreeNode* node = qobject_cast<TTreeView*>(source)->Selected();
        dropped = node ? node->Text() : "(none)";
    };
    // Light is pressed while Colour is selected, so the drag itself has to make Light the
    // selection.
    const QPoint start = form.At({"Colour", "Green", "Light"});
    QTest::mousePress(form.Handle(), Qt::LeftButton, {}, start);
    // Over other rows of the tree on the way out: the selection stays with the dragged node.
    QTest::mouseMove(form.Handle(), form.At({"Colour", "Green", "Dark"}));
    QTest::mouseMove(form.Handle(), form.At({"Shape"}));
    const QPoint drop = target->mapTo(&form.Window, QPoint(50, 50));
    QTest::mouseMove(form.Handle(), drop);
    QTest::mouseRelease(form.Handle(), Qt::LeftButton, {}, drop);
    EXPECT_EQ(dropped, "Light");
    EXPECT_EQ(form.Tree->SelectedPath(), (QStringList{"Colour", "Green", "Light"}));
}

} // namespace
