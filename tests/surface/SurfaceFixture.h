// A surface tool over a fresh simulated host, in a window with two drag sources: a tree view (as
// the shader browser is) and a plain control (as the thumbnail grid is).
#pragma once

#include "ControlEvents.h"
#include "SimHost.h"
#include "SurfaceTool.h"
#include "ThumbTool.h"
#include "TreeView.h"
#include "TsxMain.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

// A control that only starts drags, like a thumbnail cell.
class TImageSource : public QWidget, public TControl {
public:
    explicit TImageSource(QWidget* parent) : QWidget(parent), TControl(this)
    {
        setObjectName("ImageSource");
        setFixedSize(60, 40);
        DragMode = TDragMode::Automatic;
    }
};

class SurfaceToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        SimHost::Reset();
        Window = std::make_unique<QWidget>();
        Window->setObjectName("Host");
        Window->resize(320, 420);
        auto* layout = new QVBoxLayout(Window.get());
        Shaders = new TTreeView(Window.get());
        Shaders->setObjectName("ShaderTree");
        Shaders->DragMode = TDragMode::Automatic;
        Shaders->setFixedHeight(60);
        Images = new TImageSource(Window.get());
        layout->addWidget(Shaders);
        layout->addWidget(Images);
        Tool = new TSurfaceToolForm(Window.get());
        layout->addWidget(Tool, 1);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        SimHost::ClearCallLog();
    }
    void TearDown() override
    {
        EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0);
        EXPECT_EQ(SimHost::BadHandleCalls(), 0);
        EXPECT_LE(SimHost::LiveModuleMaterials(), 1); // the tool's HostMaterial
        Window.reset();
        EXPECT_EQ(SimHost::LiveModuleMaterials(), 0);
        EXPECT_EQ(SurfaceToolForm, nullptr);
        DraggedImageFile.clear();
    }

    // Drags from a source to the tree node at textPath through the mouse, as a user does.
    void DragTo(QWidget* source, QPoint from, const QStringList& textPath)
    {
        const QRect target = Tool->TreeView->NodeRect(textPath);
        ASSERT_FALSE(target.isEmpty()) << textPath.join("/").toStdString();
        QWindow* window = Window->windowHandle();
        const QPoint start = source->mapTo(Window.get(), from);
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        QTest::mouseMove(window, start + QPoint(12, 0));
        const QPoint end = Tool->TreeView->viewport()->mapTo(Window.get(), target.center());
        QTest::mouseMove(window, end);
        QTest::mouseRelease(window, Qt::LeftButton, {}, end);
    }
    void DragShader(const QString& name, const QStringList& textPath)
    {
        Shaders->Clear();
        Shaders->AddChild(nullptr, name);
        DragTo(Shaders->viewport(), Shaders->NodeRect({name}).center(), textPath);
    }
    void DragImage(const std::string& file, const QStringList& textPath)
    {
        DraggedImageFile = file;
        DragTo(Images, {30, 20}, textPath);
    }
    // Presses Delete on the node at textPath.
    void DeleteNode(const QStringList& textPath)
    {
        QWidget* viewport = Tool->TreeView->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          Tool->TreeView->NodeRect(textPath).center());
        QTest::keyClick(Tool->TreeView, Qt::Key_Delete);
    }

    SimHost::Material& Active() { return SimHost::ActiveMaterial(); }
    std::string ActiveSlot(int slot) const
    {
        const SimHost::ShaderInfo* info = SimHost::ActiveMaterial().Slots[slot].get();
        const SimHost::Shader* shader = info ? SimHost::FindShader(info->Shader) : nullptr;
        return shader ? shader->InternalName : "";
    }

    std::unique_ptr<QWidget> Window;
    TTreeView* Shaders = nullptr;
    TImageSource* Images = nullptr;
    TSurfaceToolForm* Tool = nullptr; // child of Window
};
