// The browsers inside the main window: made and docked in their place, and reached from the
// Objects tool bar.
#include "SceneFixture.h"
#include "ShellFixture.h"

#include <algorithm>

namespace {

// Each test seeds the simulated host with scene nodes, opens the main form on it, then judges the
// result by the host's call log or by real mouse clicks on the widgets. Teardown then checks that
// nothing outlived the form.
class MainWindowTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The base teardown has to run first: the checks below look at what is left after it,
        // namely the two global form pointers and the host's count of live module materials.
        ShellTest::TearDown();
        EXPECT_EQ(ShaderToolForm, nullptr);
        EXPECT_EQ(ObjectToolForm, nullptr);
        EXPECT_EQ(SimHost::LiveModuleMaterials(), 0);
    }

    // Sizes and mouse clicks need a window that is really on screen, so this waits for exposure. A
    // timeout fails the test but still returns the form.
    TTsxMainForm& OpenShown()
    {
        TTsxMainForm& form = Open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        return form;
    }
    // Where the first call of that operation stands in the log; -1 without one.
    static int FirstCall(const std::string& name)
    {
        const std::vector<std::string> names = SimHost::CallNames();
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
};

TEST_F(MainWindowTest, TheBrowsersAreMadeBeforeTheSurfaceToolAndFillTheirSheets)
{
    SimHost::AddPolyhedron(0, "Teapot");
    TTsxMainForm& form = OpenShown();
    ASSERT_NE(ShaderToolForm, nullptr);
    ASSERT_NE(ObjectToolForm, nullptr);
    // The shader browser lists the shaders, the object browser walks the scene, then the
    // surface tool reads the active material.
    const int shaders = FirstCall("tsxShaderGetFirst");
    const int scene = FirstCall("tsxSceneGetFirstNode");
    const int surface = FirstCall("tsxMaterialCreateCopyActive");
    // This one check covers all three calls: a missing one gives -1, which would break this line
    // or one of the two strict comparisons after it.
    EXPECT_GE(shaders, 0);
    EXPECT_LT(shaders, scene);
    EXPECT_LT(scene, surface);
    const std::pair<TForm*, TTabSheet*> docked[] = {{ShaderToolForm, form.SheetShaders},
                                                    {ObjectToolForm, form.SheetObjects}};
    for (const auto& [window, sheet] : docked) {
        EXPECT_EQ(window->parentWidget(), sheet) << window->objectName().toStdString();
        EXPECT_EQ(window->BorderStyle(), TForm::bsNone);
        EXPECT_EQ(GetAlign(window), TAlign::Client);
    }
    // The sheet is made current and pending events are run before sizes are compared, so that the
    // layout has settled.
    form.PageControl->SetActivePageIndex(3);
    QTest::qWait(0);
    EXPECT_EQ(ObjectToolForm->size(), form.SheetObjects->size());
    EXPECT_EQ(ObjectToolForm->TreeView->geometry(), ObjectToolForm->rect());
}

TEST_F(MainWindowTest, TheObjectsBarRefreshesExpandsAndCollapsesTheObjectTree)
{
    const tsxGNODE room = SimHost::AddGroup(0, "Room");
    SimHost::AddPolyhedron(room, "Floor");
    TTsxMainForm& form = OpenShown();
    QTest::mouseClick(form.PageControl->tabBar(), Qt::LeftButton, {},
                      form.PageControl->tabBar()->tabRect(3).center());
    ASSERT_TRUE(form.ObjectsBar->isVisible());
    TTreeView* tree = ObjectToolForm->TreeView;
    // Added after the window opened, unlike "Floor", so the tree must pick it up through the
    // refresh click.
    SimHost::AddPolyhedron(room, "Table");
    QTest::mouseClick(form.ObjRefresh, Qt::LeftButton);
    EXPECT_NODES(
        tree, (QVariantList{TreeNode("Room", 11, {TreeNode("Floor", 1), TreeNode("Table", 1)})}));
    QTest::mouseClick(form.ObjExpand, Qt::LeftButton);
    EXPECT_TRUE(tree->TopItem(0)->Expanded());
    QTest::mouseClick(form.ObjCollapse, Qt::LeftButton);
    EXPECT_FALSE(tree->TopItem(0)->Expanded());
}

} // namespace
