// The script driver: its language, how it finds controls and reports them, and its steps
// played through window-system events on a small window of the test's own.
#include "ScriptDriver.h"
#include "TreeView.h"
#include "UiTree.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// --- The language ---

TStep OneStep(const QString& line)
{
    std::vector<TStep> steps;
    TScriptError error;
    EXPECT_TRUE(ParseScript(line, steps, &error))
        << line.toStdString() << ": " << error.Message.toStdString();
    // EXPECT_ rather than ASSERT_ is used here because the fatal macros return without a value,
    // which a function returning a TStep cannot do.
    EXPECT_EQ(steps.size(), 1u);
    // A failed parse has already been recorded above, so an empty list yields a default step
    // instead of calling front() on an empty vector. The caller's own checks then fail in the
    // ordinary way.
    return steps.empty() ? TStep{} : steps.front();
}

// One step type carries all the kinds, so several fields change meaning with Kind. Number is the
// hold time of a drag, the key code of a key step, the signed notches of a wheel step and the
// timeout of a timer wait. A change to how one kind fills a field must keep these readings apart.
TEST(ScriptLanguage, StepsParseIntoTheirParts)
{
    TStep s = OneStep("click TsxMainForm/PageControl tab \"Images\"");
    EXPECT_EQ(s.Kind, TStepKind::Click);
    ASSERT_EQ(s.Target.Segments.size(), 2u);
    EXPECT_EQ(s.Target.Segments[1].Name, "PageControl");
    EXPECT_EQ(s.Part.Kind, TPart::TKind::Tab);
    EXPECT_EQ(s.Part.Text, "Images");

    // Blanks before the step and a comment after it are dropped, and modifiers may follow the
    // button in a row. The cell is column first: 2 lands in A and 3 in B, the order in which
    // CellRect takes them.
    s = OneStep("  dblclick Grid cell 2 3 right shift ctrl   # a comment");
    EXPECT_EQ(s.Kind, TStepKind::DblClick);
    EXPECT_EQ(s.Part.Kind, TPart::TKind::Cell);
    EXPECT_EQ(s.Part.A, 2);
    EXPECT_EQ(s.Part.B, 3);
    EXPECT_EQ(s.Button, Qt::RightButton);
    EXPECT_EQ(s.Modifiers, Qt::ShiftModifier | Qt::ControlModifier);

    // The word "to" splits the line: what stands before it fills Target and Part, what follows
    // fills Target2 and Part2. A quoted address means the same as a bare one, and a node takes as
    // many texts as its path is deep.
    s = OneStep(
        "drag \"SurfaceToolForm/TreeView\" node \"Room\" \"Floor\" to Grid item 4 hold 300");
    EXPECT_EQ(s.Kind, TStepKind::Drag);
    EXPECT_EQ(s.Part.Path, QStringList({"Room", "Floor"}));
    EXPECT_EQ(s.Target2.Text, "Grid");
    EXPECT_EQ(s.Part2.Kind, TPart::TKind::Item);
    EXPECT_EQ(s.Part2.A, 4);
    EXPECT_EQ(s.Number, 300);

    s = OneStep("key Grid Shift+Down");
    EXPECT_EQ(s.Number, Qt::Key_Down);
    EXPECT_EQ(s.Modifiers, Qt::ShiftModifier);

    // Direction is folded into the sign, so "down 3" becomes -3, matching the sign that Qt gives a
    // wheel turned towards the user.
    s = OneStep("wheel Grid at 5 6 down 3 ctrl");
    EXPECT_EQ(s.Number, -3);
    EXPECT_EQ(s.Part.Kind, TPart::TKind::Point);
    EXPECT_EQ(s.Modifiers, Qt::ControlModifier);

    // Inside quotes a # does not start a comment and a backslash keeps the quote after it, so the
    // text parsed here is Row # "1".
    s = OneStep("check List \"Row # \\\"1\\\"\"");
    EXPECT_EQ(s.Text, "Row # \"1\"");

    // The two sides are kept differently: the path goes to Texts as written, while the expected
    // value stays JSON source in Text. That is why its quotes are still there, and why the #
    // inside them survives while the later one starts a comment.
    s = OneStep("expect windows[\"A/B\"].Items[0] != \"x # y\"  # comment");
    EXPECT_EQ(s.Kind, TStepKind::Expect);
    EXPECT_EQ(s.Compare, TCompare::NotEqual);
    EXPECT_EQ(s.Texts, QStringList{"windows[\"A/B\"].Items[0]"});
    EXPECT_EQ(s.Text, "\"x # y\"");

    s = OneStep("expect settings contains \"Page=1\"");
    EXPECT_EQ(s.Compare, TCompare::Contains);
    EXPECT_EQ(s.Texts, QStringList{"settings"});

    s = OneStep("expect-final after_unload.liveModuleMaterials == 0");
    EXPECT_EQ(s.Kind, TStepKind::ExpectFinal);

    s = OneStep("host select \"Room\" \"Floor\"");
    EXPECT_EQ(s.Kind, TStepKind::HostSelect);
    EXPECT_EQ(s.Texts, QStringList({"Room", "Floor"}));

    // The slashes within the braces belong to the property's value and do not split the address,
    // so there are two segments and not four. The blank in the value is what makes the outer
    // quotes necessary.
    s = OneStep("wait-timer \"LibViewForm{LibraryPath=/a b/c}[2]/Timer1\" 2000");
    EXPECT_EQ(s.Kind, TStepKind::WaitTimer);
    EXPECT_EQ(s.Number, 2000);
    ASSERT_EQ(s.Target.Segments.size(), 2u);
    EXPECT_EQ(s.Target.Segments[0].Property, "LibraryPath");
    EXPECT_EQ(s.Target.Segments[0].Value, "/a b/c");
    EXPECT_EQ(s.Target.Segments[0].Nth, 2);
    // Without a number the wait gets a limit of 5000 milliseconds.
    EXPECT_EQ(OneStep("wait-timer Timer1").Number, 5000);
}

// Message is only a fragment of the expected text, so the wording around it may change without
// touching the table.
TEST(ScriptLanguage, MistakesNameTheirLine)
{
    const struct {
        const char* Line;
        const char* Message;
    } cases[] = {
        {"clack X", "unknown step 'clack'"},
        {"click", "missing target"},
        {"click A//B", "an empty name"},
        {"click A[0]", "[n] counts from 1"},
        {"click A{P}", "needs a property name and '='"},
        {"click A[2", "unclosed bracket"},
        {"click A cell 1", "missing row"},
        {"click A item", "missing item"},
        {"click A node", "node needs its texts"},
        {"wait -5", "milliseconds must be a whole number from 0 to 600000"},
        {"wait 10 20", "unexpected '20'"},
        {"type X \"abc", "unterminated quoted text"},
        {"type X \"abc\"def", "a blank must follow quoted text"},
        {"expect host.x = 3", "needs a path, ==, != or contains, and a value"},
        {"expect host.x == {bad", "not JSON"},
        {"expect host..x == 1", "a key is missing"},
        {"expect host[x] == 1", "[n] needs an index"},
        {"key X NoSuchKey", "'NoSuchKey' is not a key"},
        {"drag A B", "drag needs 'to'"},
        {"wheel X sideways", "'up' or 'down'"},
        {"host fly \"x\"", "'select' or 'activate-material'"},
        {"host activate-material \"a\" \"b\"", "one material name"},
        {"open 0", "module number must be"},
    };
    for (const auto& c : cases) {
        std::vector<TStep> steps;
        TScriptError error;
        const QString script = QString("# header\n\nwait 1\n") + c.Line + "\nwait 2\n";
        ASSERT_FALSE(ParseScript(script, steps, &error)) << c.Line;
        EXPECT_EQ(error.Line, 4) << c.Line;
        EXPECT_TRUE(error.Message.contains(c.Message))
            << c.Line << " gave: " << error.Message.toStdString();
    }
}

// --- Finding and reporting ---

class Published : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items)
    Q_PROPERTY(QVariantList Checked READ Checked)
    Q_PROPERTY(Qt::Orientation Orientation READ Orientation)
public:
    using QWidget::QWidget;
    QStringList Items() const { return {"a", "b"}; }
    QVariantList Checked() const { return {true, false}; }
    // Qt registers this enumeration with its meta-object system, so the report can give the name
    // "Vertical" where a plain conversion would give the number 2.
    Qt::Orientation Orientation() const { return Qt::Vertical; }
};

// Returns its argument so that a widget can be made and named in one expression. The type comes
// back as QWidget*, so callers that need the derived class cast it back.
QWidget* Named(QWidget* w, const char* name)
{
    w->setObjectName(name);
    return w;
}

TEST(UiTree, AddressesPickByNameNumberAndProperty)
{
    QWidget main;
    main.setObjectName("TestMain");
    QWidget* unnamed = new QWidget(&main); // skipped over, as Qt's own inner widgets are
    // Both panels share a name and count as siblings under TestMain, although the first sits one
    // level deeper inside the unnamed widget. It was created first and becomes Panel[1]; the other
    // becomes Panel[2].
    QWidget* panels[2] = {Named(new QWidget(unnamed), "Panel"), Named(new QWidget(&main), "Panel")};
    // These are dynamic properties, set on plain widgets, which is enough for the
    // {LibraryPath=...} filter to tell the panels apart.
    panels[0]->setProperty("LibraryPath", "/a");
    panels[1]->setProperty("LibraryPath", "/b");
    QWidget* grids[2] = {Named(new Published(panels[0]), "Grid"),
                         Named(new Published(panels[1]), "Grid")};

    const auto find = [](const char* text, QString* problem) {
        TAddress address;
        EXPECT_TRUE(ParseAddress(text, address, problem)) << text;
        return FindObject(address, problem);
    };
    QString problem;
    // Numbers count from 1, so Panel[2] is panels[1] and its grid is grids[1].
    EXPECT_EQ(find("TestMain/Panel[2]/Grid", &problem), grids[1]);
    // An address need not begin at the top-level window: Panel is found although TestMain is not
    // mentioned.
    EXPECT_EQ(find("Panel{LibraryPath=/a}/Grid", &problem), grids[0]);
    // Named levels may be left out as well. Grid is looked for at any depth below TestMain, which
    // finds two, and [1] takes the first.
    EXPECT_EQ(find("TestMain/Grid[1]", &problem), grids[0]);
    // Without a number the same search is ambiguous. It must fail and say how many there are,
    // rather than quietly take the first match.
    EXPECT_EQ(find("TestMain/Grid", &problem), nullptr);
    EXPECT_TRUE(problem.contains("'Grid' names 2 objects in 'TestMain'")) << problem.toStdString();
    EXPECT_EQ(find("TestMain/Panel[3]", &problem), nullptr);
    EXPECT_TRUE(problem.contains("no 'Panel[3]' in 'TestMain'")) << problem.toStdString();
    EXPECT_EQ(find("Panel{LibraryPath=/c}", &problem), nullptr);

    const TWindowsState state = WindowsState();
    // A key is a full address that FindObject accepts. The number is added to Panel, which needs
    // it, but not to Grid, which is the only one in its panel.
    EXPECT_EQ(state.Keys.at(grids[1]), "TestMain/Panel[2]/Grid");
    const nlohmann::json& grid = state.Json.at("TestMain/Panel[1]/Grid");
    EXPECT_EQ(grid.at("class"), "Published");
    EXPECT_EQ(grid.at("Items"), nlohmann::json({"a", "b"}));
    EXPECT_EQ(grid.at("Checked"), nlohmann::json({true, false}));
    EXPECT_EQ(grid.at("Orientation"), "Vertical");
    // The main widget is never shown in this test, so its descendants report themselves as not
    // visible and are listed all the same.
    EXPECT_EQ(grid.at("visible"), false);
    EXPECT_FALSE(grid.contains("windowTitle")); // Qt's own properties are not published
    // Four entries also means that the dynamic LibraryPath is left out of the report, even though
    // addresses can filter by it.
    EXPECT_EQ(state.Json.at("TestMain/Panel[1]").size(), 4u); // class, visible, enabled, geometry
}

TEST(UiTree, ValuesBecomeJson)
{
    // An invalid variant must become null, which is also what a missing path compares equal to in
    // a script. A colour becomes lower-case hex, two digits a channel: 255, 128, 0 gives ff, 80,
    // 00.
    const struct {
        QVariant Value;
        nlohmann::json Json;
    } cases[] = {
        {QVariant(), nullptr},
        {QVariant(true), true},
        {QVariant(-7), -7},
        {QVariant(2.5), 2.5},
        {QVariant(QString("Gold")), "Gold"},
        {QVariant(QStringList{"a", "b"}), {"a", "b"}},
        {QVariant(QRect(1, 2, 3, 4)), {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}},
        {QVariant(QSize(5, 6)), {{"width", 5}, {"height", 6}}},
        {QVariant(QColor(255, 128, 0)), "#ff8000"},
        {QVariant(QVariantMap{{"Text", "Room"}, {"Children", QVariantList{}}}),
         {{"Children", nlohmann::json::array()}, {"Text", "Room"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariantJson(c.Value), c.Json) << c.Json.dump();
}

// --- Steps on a window of our own ---

// Cells of 50 x 20 in 4 columns; writes down what reaches it.
class TestGrid : public QWidget {
    Q_OBJECT
public:
    // The fixed size is exactly 4 columns of 50 by 5 rows of 20, so the layout cannot stretch the
    // widget away from the arithmetic in CellRect and Cell.
    explicit TestGrid(QWidget* parent) : QWidget(parent)
    {
        setObjectName("Grid");
        setFixedSize(200, 100);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Q_INVOKABLE lets the method be called by name through the meta-object, without the caller
    // knowing this class. A cell past the last column or row gives an empty rectangle, which a
    // cell step has to treat as a failed target, as for row 9 in the outcomes below.
    Q_INVOKABLE QRect CellRect(int col, int row) const
    {
        return col < 4 && row < 5 ? QRect(col * 50, row * 20, 50, 20) : QRect();
    }
    QStringList Events;

protected:
    // The inverse of CellRect. Cell 1 2 is the rectangle at 50,40 with its centre at 74,49; 74 /
    // 50 gives 1 and 49 / 20 gives 2.
    QString Cell(QPoint p) const { return QString("%1 %2").arg(p.x() / 50).arg(p.y() / 20); }
    void mousePressEvent(QMouseEvent* e) override
    {
        QString text = "press " + Cell(e->position().toPoint());
        text += e->button() == Qt::RightButton ? " right" : " left";
        if (e->modifiers() & Qt::ShiftModifier)
            text += " shift";
        Events << text;
    }
    // The base class would pass a double click on to mousePressEvent, which would log a second
    // press. Overriding it without calling the base leaves one "press" and one "double" for the
    // pair.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        Events << "double " + Cell(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // A run of moves is logged as a single "drag", because the number of moves the driver
        // sends on the way is not what the tests are about.
        if (e->buttons() & Qt::LeftButton && (Events.isEmpty() || Events.back() != "drag"))
            Events << "drag";
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Only a release that ends a drag is logged, so a plain click leaves nothing but its
        // press.
        if (Events.isEmpty() || Events.back() != "drag")
            return;
        // While a button is held, Qt keeps sending mouse events to the widget that was pressed.
        // The release arrives here even over another widget, so the one under the pointer must be
        // looked up by its global position.
        const QWidget* under = QApplication::widgetAt(e->globalPosition().toPoint());
        Events << "release over " + (under ? under->objectName() : QString("nothing"));
    }
    void wheelEvent(QWheelEvent* e) override
    {
        Events << QString("wheel %1").arg(e->angleDelta().y());
    }
};

// Rows of check boxes, 16 pixels each; a click makes a row current, Space toggles it.
class TestList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items)
    Q_PROPERTY(QVariantList Checked READ Checked)
public:
    explicit TestList(QWidget* parent) : QWidget(parent)
    {
        setObjectName("List");
        setFixedSize(120, 48);
        setFocusPolicy(Qt::StrongFocus);
    }
    QStringList Items() const { return {"Alpha", "Beta", "Gamma"}; }
    QVariantList Checked() const { return {Boxes[0], Boxes[1], Boxes[2]}; }
    Q_INVOKABLE QRect ItemRect(int index) const { return QRect(0, index * 16, 120, 16); }
    // Gamma starts checked, so that unchecking it has something to do.
    bool Boxes[3] = {false, false, true};
    int Current = -1;

protected:
    // A click only chooses the row, with y 24 giving 24 / 16 = 1, and changes no box. Checking a
    // row thus takes a click and then Space, so a driver that merely clicked would leave the boxes
    // as they were.
    void mousePressEvent(QMouseEvent* e) override { Current = e->position().toPoint().y() / 16; }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Current is -1 until a row has been clicked, and Space must not index the array with
        // that.
        if (e->key() == Qt::Key_Space && Current >= 0)
            Boxes[Current] = !Boxes[Current];
    }
};

// Main is a member and owns the controls made in SetUp, so the raw pointers are valid for the
// whole test. Driver is declared last and therefore destroyed first, while the window it worked on
// still exists.
class DriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        Main.setObjectName("Main");
        auto* layout = new QVBoxLayout(&Main);
        Grid = new TestGrid(&Main);
        List = new TestList(&Main);
        Edit = static_cast<QLineEdit*>(Named(new QLineEdit(&Main), "Edit"));
        auto* target = Named(new QWidget(&Main), "Target");
        target->setFixedSize(200, 40);
        auto* open = static_cast<QPushButton*>(Named(new QPushButton("Open", &Main), "OpenDialog"));
        auto* disabled = Named(new QPushButton("Off", &Main), "Disabled");
        disabled->setEnabled(false);
        // This button is left out of the layout and hidden by itself, so it stays hidden when Main
        // is shown.
        Named(new QPushButton("Hidden", &Main), "Hidden")->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{Grid, List, Edit, target, open, disabled})
            layout->addWidget(w);
        // The slot does not return until the dialog is finished, so the click that opens it is
        // still being delivered while later steps run.
        QObject::connect(open, &QPushButton::clicked, &Main,
                         [this] { DialogResult = RunDialog(); });
        QObject::connect(Edit, &QLineEdit::returnPressed, &Main, [this] { ++Returns; });
        auto* once = new QTimer(&Main);
        once->setObjectName("Once");
        once->setSingleShot(true);
        // The single shot ends by itself after 50 ms. The other timer repeats every 20 ms and
        // stays active, which makes a wait for it run into its limit.
        once->start(50);
        auto* running = new QTimer(&Main);
        running->setObjectName("Forever");
        running->start(20);
        Main.show();
    }

    // A modal window shown the way the module's ShowModal does it: its own event loop, hidden
    // while still modal.
    int RunDialog()
    {
        // As a child of Main the dialog is reported under "Main/Dialog". It lives on the stack, so
        // returning from here destroys it and takes it out of the report.
        QWidget dialog(&Main, Qt::Dialog);
        dialog.setObjectName("Dialog");
        auto* ok = new QPushButton("OK", &dialog);
        ok->setObjectName("Ok");
        QEventLoop loop;
        int result = QDialog::Rejected;
        // The lambda refers to locals by reference. With the dialog as context object, the
        // connection ends together with the dialog.
        QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
            result = QDialog::Accepted;
            loop.quit();
        });
        // Modality has to be set before show(), since Qt does not apply a change to a window that
        // is already visible.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        loop.exec();
        dialog.hide();
        return result;
    }

    // Each call replaces Driver and keeps the new one after the run, so a test can still ask it
    // for the final report. Anything needed from an earlier run must be read before the next call.
    int Run(const QString& script, TScriptDriver::TSources sources = {})
    {
        std::vector<TStep> steps;
        TScriptError error;
        EXPECT_TRUE(ParseScript(script, steps, &error)) << error.Message.toStdString();
        Driver = std::make_unique<TScriptDriver>("test", std::move(steps), sources);
        return Driver->Run();
    }

    QWidget Main;
    TestGrid* Grid;
    TestList* List;
    QLineEdit* Edit;
    int DialogResult = -1;
    int Returns = 0;
    std::unique_ptr<TScriptDriver> Driver;
};

TEST_F(DriverTest, ClicksReachTheCellsWithButtonModifiersAndDoubleClick)
{
    ASSERT_EQ(Run("click Main/Grid cell 1 2 right shift\n"
                  "dblclick Main/Grid cell 3 0\n"
                  "click Main/Grid cell 3 0\n"), // a new click, not the third of the double
              ScriptDone);
    // Four entries for three steps: the double click contributes both its first press and the
    // "double".
    EXPECT_EQ(Grid->Events, QStringList({"press 1 2 right shift", "press 3 0 left", "double 3 0",
                                         "press 3 0 left"}))
        << Grid->Events.join(", ").toStdString();
}

TEST_F(DriverTest, DragHoldsTheButtonFromSourceToTarget)
{
    ASSERT_EQ(Run("drag Main/Grid cell 0 0 to Main/Target hold 30\n"), ScriptDone);
    EXPECT_EQ(Grid->Events, QStringList({"press 0 0 left", "drag", "release over Target"}))
        << Grid->Events.join(", ").toStdString();
}

// Beta starts unchecked, so the second "check" has to see that nothing is left to do; a blind
// toggle would clear the box again. A caption that is not in Items fails as a target, not as an
// expectation.
TEST_F(DriverTest, CheckSetsTheRowByItsCaptionOnce)
{
    ASSERT_EQ(Run("check Main/List \"Beta\"\n"
                  "check Main/List \"Beta\"\n"
                  "uncheck Main/List \"Gamma\"\n"
                  "expect windows[\"Main/List\"].Checked == [false, true, false]\n"),
              ScriptDone);
    EXPECT_EQ(Run("check Main/List \"Delta\"\n"), ScriptTargetFailed);
}

TEST_F(DriverTest, KeysAndTextGoToTheControl)
{
    ASSERT_EQ(Run("type Main/Edit \"Grün \\\"x\\\"\"\n"
                  "key Main/Edit Return\n"
                  "key Main/Edit Backspace\n"
                  "wheel Main/Grid down 2\n"
                  "wheel Main/Grid up\n"),
              ScriptDone);
    // Backspace takes away the closing quote that was typed, which shows that keys reach the same
    // text that "type" wrote.
    EXPECT_EQ(Edit->text(), "Grün \"x");
    EXPECT_EQ(Returns, 1);
    // One event of 120 units is sent per notch, so "down 2" gives two events of -120 and not one
    // of -240. Without a count, one notch is turned.
    EXPECT_EQ(Grid->Events, QStringList({"wheel -120", "wheel -120", "wheel 120"}));
}

TEST_F(DriverTest, StepsGoOnInsideAModalWindow)
{
    ASSERT_EQ(Run("click Main/OpenDialog\n"
                  "click Main/Grid\n"),
              ScriptTargetFailed); // the dialog blocks the main window
    // Steps must be driven from inside the dialog's own event loop, because the click that opened
    // it returns only after Ok. The last click proves that the main window takes input again.
    ASSERT_EQ(Run("click Main/OpenDialog\n"
                  "expect windows[\"Main/Dialog\"].visible == true\n"
                  "click Dialog/Ok\n"
                  "expect windows[\"Main/Dialog\"] == null\n" // gone with its loop
                  "click Main/Grid cell 0 0\n"),
              ScriptDone);
    EXPECT_EQ(DialogResult, QDialog::Accepted);
    // A single press: the blocked click of the first run never reached the grid.
    EXPECT_EQ(Grid->Events, QStringList({"press 0 0 left"}));
}

TEST_F(DriverTest, OutcomesOfTargetsExpectationsAndTimers)
{
    // A path that leads nowhere counts as null, so it fails against 1 and passes against null. For
    // an array, "contains" wants a whole element, so "Bet" does not match "Beta"; for a string, a
    // part is enough.
    const struct {
        const char* Script;
        int Code;
    } cases[] = {
        {"click Main/Disabled", ScriptTargetFailed},
        {"click Main/Hidden", ScriptTargetFailed},
        {"click Nowhere", ScriptTargetFailed},
        {"click Main/Grid cell 0 9", ScriptTargetFailed}, // not visible
        {"click Main/Edit cell 0 0", ScriptTargetFailed}, // no CellRect
        {"key Main/Target Return", ScriptTargetFailed},   // takes no focus
        {"expect windows[\"Main/Grid\"].enabled == true", ScriptDone},
        {"expect windows.Main.class == \"QWidget\"", ScriptDone},
        {"expect windows[\"Main/Grid\"].visible == false", ScriptExpectFailed},
        {"expect windows.Main.nothing == 1", ScriptExpectFailed},
        {"expect windows.Main.nothing == null", ScriptDone},
        {"expect windows[\"Main/List\"].Items contains \"Beta\"", ScriptDone},
        {"expect windows[\"Main/List\"].Items contains \"Bet\"", ScriptExpectFailed},
        {"expect windows[\"Main/List\"].class contains \"List\"", ScriptDone},
        {"expect-final windows.Main.nothing == 1", ScriptDone}, // checked after the run only
        {"wait-timer Main/Once 2000", ScriptDone},
        {"wait-timer Main/Forever 100", ScriptExpectFailed},
        {"wait-timer Main/Grid", ScriptTargetFailed},                 // not a timer
        {"wait 30\nclose Main\nclick Main/Grid", ScriptTargetFailed}, // hidden once closed
    };
    for (const auto& c : cases) {
        // The cases share one window and one of them closes it, so it is shown again before each
        // run.
        Main.show();
        EXPECT_EQ(Run(c.Script), c.Code) << c.Script;
    }
}

TEST_F(DriverTest, ReportsHoldHostWindowsAndSettings)
{
    // The process number in the name keeps test processes running at the same time out of each
    // other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("driver-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path settings = dir / "Quorrel.ini";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the driver reads it.
    std::ofstream(settings) << "[Swatchery 4]\nPage=2\n";
    const QString report = QString::fromStdString((dir / "r.json").string());
    TScriptDriver::TSources sources;
    sources.HostState = [] { return nlohmann::json{{"selection", "Teapot"}}; };
    sources.HostCounters = [] { return nlohmann::json{{"liveModuleMaterials", 0}}; };
    sources.SettingsFile = QString::fromStdString(settings.string());
    // The settings do not read "changed" yet, but the run still succeeds: the final expectations
    // are put aside until CheckFinal.
    ASSERT_EQ(Run("expect host.selection == \"Teapot\"\nreport \"" + report + "\"\n" +
                      "expect-final after_unload.liveModuleMaterials == 0\n" +
                      "expect-final windows[\"Main/List\"].Items[2] == \"Gamma\"\n" +
                      "expect-final settings == \"changed\"\n",
                  sources),
              ScriptDone);
    std::ifstream in(dir / "r.json");
    const nlohmann::json written = nlohmann::json::parse(in);
    EXPECT_EQ(written.at("settings"), "[Swatchery 4]\nPage=2\n");
    EXPECT_EQ(written.at("windows").at("Main/List").at("Items").size(), 3u);
    // The counters belong to the final report only; one written in the middle of a run must not
    // contain them.
    EXPECT_FALSE(written.contains("after_unload"));

    // Rewriting the file after the run shows that FinalReport reads it afresh instead of reusing
    // what the run saw.
    std::ofstream(settings) << "changed";
    const nlohmann::json final = Driver->FinalReport();
    EXPECT_EQ(final.at("after_unload").at("liveModuleMaterials"), 0);
    EXPECT_TRUE(Driver->CheckFinal(final));
    // The comparison is for equality, so "changed again" fails although it contains the expected
    // text.
    std::ofstream(settings) << "changed again";
    EXPECT_FALSE(Driver->CheckFinal(Driver->FinalReport()));

    // The directory "none" does not exist and is not created for the script. This run replaces
    // Driver, so it has to come after the last use of the earlier one.
    EXPECT_EQ(
        Run("report \"" + QString::fromStdString((dir / "none" / "r.json").string()) + "\"\n"),
        ScriptFileFailed);
    std::filesystem::remove_all(dir);
}

// The form layer's own tree view: a node chosen by its texts, and its in-process drag, run by
// the mouse events the driver sends, onto another tree that accepts it.
TEST_F(DriverTest, FormTreeViewNodesAreClickedAndDragged)
{
    QWidget form;
    form.setObjectName("Form");
    auto* tree = new TTreeView(&form);
    tree->setObjectName("Tree");
    tree->setGeometry(0, 0, 200, 150);
    tree->DragMode = TDragMode::Automatic;
    TTreeNode* room = tree->AddChild(nullptr, "Room");
    tree->AddChild(room, "Floor");
    tree->AddChild(nullptr, "Teapot");
    // Floor is a child node and has to be on view before a click can land on it.
    tree->FullExpand();
    auto* bin = new TTreeView(&form);
    bin->setObjectName("Bin");
    bin->setGeometry(0, 160, 200, 100);
    QObject* dropped = nullptr;
    // The target must accept the drag while it hovers; only then does the drop handler below run
    // and record where the drag came from.
    bin->OnDragOver = [](QObject*, QObject*, int, int, TDragState, bool& accept) { accept = true; };
    bin->OnDragDrop = [&](QObject*, QObject* source, int, int) { dropped = source; };
    form.resize(200, 260);
    form.show();

    // The press that begins the drag also selects its node, which is why SelectedPath moves from
    // Floor to Teapot without a click step.
    ASSERT_EQ(Run("click Form/Tree node \"Room\" \"Floor\"\n"
                  "expect windows[\"Form/Tree\"].SelectedPath == [\"Room\", \"Floor\"]\n"
                  "drag Form/Tree node \"Teapot\" to Form/Bin hold 20\n"
                  "expect windows[\"Form/Tree\"].SelectedPath == [\"Teapot\"]\n"
                  "click Form/Tree node \"Room\" \"Ceiling\"\n"),
              ScriptTargetFailed); // every expectation held; the last node is not there
    EXPECT_EQ(dropped, tree);
}

} // namespace

#include "DriverTest.moc"
