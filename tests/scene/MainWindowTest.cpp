// The browsers inside the main window: made and docked in their place, reached from the Objects
// tool bar, and a shader dragged from the Shaders page onto the surface tool.
#include "SceneFixture.h"

#include "TsxPlug.h"

#include <filesystem>
#include <unistd.h>

namespace {

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        SimHost::Reset();
        ModuleLoad();
        Dir = std::filesystem::temp_directory_path() /
              ("scene-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        PluginDir = Dir.string() + "/";
    }
    void TearDown() override
    {
        delete TsxMainForm;
        EXPECT_EQ(ShaderToolForm, nullptr);
        EXPECT_EQ(ObjectToolForm, nullptr);
        ExpectHostClean();
        EXPECT_EQ(SimHost::LiveModuleMaterials(), 0);
        ModuleUnload();
        std::filesystem::remove_all(Dir);
    }

    TTsxMainForm& Open()
    {
        EXPECT_EQ(tsxOnLeftClick(), 0);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(TsxMainForm));
        return *TsxMainForm;
    }
    // Where the first call of that operation stands in the log; -1 without one.
    static int FirstCall(const std::string& name)
    {
        const std::vector<std::string> names = SimHost::CallNames();
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }

    std::filesystem::path Dir;
};

TEST_F(MainWindowTest, TheBrowsersAreMadeBeforeTheSurfaceToolAndFillTheirSheets)
{
    SimHost::AddPolyhedron(0, "Teapot");
    TTsxMainForm& form = Open();
    ASSERT_NE(ShaderToolForm, nullptr);
    ASSERT_NE(ObjectToolForm, nullptr);
    // The shader browser lists the shaders, the object browser walks the scene, then the
    // surface tool reads the active material.
    const int shaders = FirstCall("tsxShaderGetFirst");
    const int scene = FirstCall("tsxSceneGetFirstNode");
    const int surface = FirstCall("tsxMaterialCreateCopyActive");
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
    form.PageControl->SetActivePageIndex(3);
    QTest::qWait(0);
    EXPECT_EQ(ObjectToolForm->size(), form.SheetObjects->size());
    EXPECT_EQ(ObjectToolForm->TreeView->geometry(), ObjectToolForm->rect());
}

TEST_F(MainWindowTest, TheObjectsBarRefreshesExpandsAndCollapsesTheObjectTree)
{
    const tsxGNODE room = SimHost::AddGroup(0, "Room");
    SimHost::AddPolyhedron(room, "Floor");
    TTsxMainForm& form = Open();
    QTest::mouseClick(form.PageControl->tabBar(), Qt::LeftButton, {},
                      form.PageControl->tabBar()->tabRect(3).center());
    ASSERT_TRUE(form.ObjectsBar->isVisible());
    TTreeView* tree = ObjectToolForm->TreeView;
    SimHost::AddPolyhedron(room, "Table");
    QTest::mouseClick(form.ObjRefresh, Qt::LeftButton);
    EXPECT_NODES(
        tree, (QVariantList{TreeNode("Room", 11, {TreeNode("Floor", 1), TreeNode("Table", 1)})}));
    QTest::mouseClick(form.ObjExpand, Qt::LeftButton);
    EXPECT_TRUE(tree->TopItem(0)->Expanded());
    QTest::mouseClick(form.ObjCollapse, Qt::LeftButton);
    EXPECT_FALSE(tree->TopItem(0)->Expanded());
}

TEST_F(MainWindowTest, AShaderDraggedFromTheShadersPageFillsTheSurfaceToolsSlot)
{
    TTsxMainForm& form = Open();
    form.PageControl->SetActivePageIndex(2);
    TTreeView* shaders = ShaderToolForm->ShaderTree;
    TTreeView* surface = SurfaceToolForm->TreeView;
    shaders->TopItem(2)->Expand(false);
    QTest::qWait(0);
    const QRect from = shaders->NodeRect({"Reflectance", "glass"});
    const QRect to = surface->NodeRect({"plastic"}); // the active material's reflectance slot
    ASSERT_FALSE(from.isEmpty());
    ASSERT_FALSE(to.isEmpty());
    QWindow* window = form.windowHandle();
    const QPoint start = shaders->mapTo(&form, from.center());
    const QPoint end = surface->mapTo(&form, to.center());
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QTest::mouseMove(window, start + QPoint(0, 8));
    QTest::mouseMove(window, end);
    QTest::mouseRelease(window, Qt::LeftButton, {}, end);
    const SimHost::ShaderInfo* slot = SimHost::ActiveMaterial().Slots[2].get();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(SimHost::FindShader(slot->Shader)->InternalName, "glass");
    EXPECT_NE(surface->NodeRect({"glass"}), QRect());
}

} // namespace
