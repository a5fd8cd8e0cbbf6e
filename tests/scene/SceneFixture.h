// The scene browsers over a fresh simulated host: the shader browser, the object browser and the
// surface tool they work with, side by side in one window, made once the test has set up the host
// (Open). The end of each test checks the host: no call with a bad handle, nothing the module
// made left alive once the windows are gone.
#pragma once

#include "HostChecks.h"
#include "ObjectTool.h"
#include "ShaderTool.h"
#include "SimHost.h"
#include "SurfaceTool.h"
#include "TreeView.h"
#include "TsxMain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A node as the tree view reports it (Nodes), its selected picture the normal one.
inline QVariantMap TreeNode(const QString& text, int picture, const QVariantList& children = {})
{
    return {{"Text", text},
            {"ImageIndex", picture},
            {"SelectedIndex", picture},
            {"Children", children}};
}

inline std::string Json(const QVariantList& nodes)
{
    return QJsonDocument::fromVariant(nodes).toJson(QJsonDocument::Compact).toStdString();
}

// The expected nodes against the tree's, shown as JSON when they differ.
#define EXPECT_NODES(tree, expected) EXPECT_EQ(Json((tree)->Nodes()), Json(expected))

// A left-button drag through the window's mouse, from the node at fromPath of one tree to the
// node at toPath of another.
inline void DragTreeNode(QWidget& window, TTreeView* from, const QStringList& fromPath,
                         TTreeView* to, const QStringList& toPath)
{
    const QRect source = from->NodeRect(fromPath);
    const QRect target = to->NodeRect(toPath);
    ASSERT_FALSE(source.isEmpty()) << fromPath.join("/").toStdString();
    ASSERT_FALSE(target.isEmpty()) << toPath.join("/").toStdString();
    const QPoint start = from->mapTo(&window, source.center());
    const QPoint end = to->mapTo(&window, target.center());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, start);
    QTest::mouseMove(window.windowHandle(), start + QPoint(0, 8)); // past the drag threshold
    QTest::mouseMove(window.windowHandle(), end);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, end);
}

class SceneTest : public testing::Test {
protected:
    void SetUp() override { SimHost::Reset(); }
    void TearDown() override
    {
        ExpectHostClean();
        Window.reset();
        EXPECT_EQ(SimHost::LiveModuleMaterials(), 0);
        EXPECT_EQ(ShaderToolForm, nullptr);
        EXPECT_EQ(ObjectToolForm, nullptr);
        EXPECT_EQ(SurfaceToolForm, nullptr);
    }

    // Makes the three windows over the host as the test has set it up, in the main window's
    // order, and starts the call log afresh.
    void Open()
    {
        SimHost::ClearCallLog();
        Window = std::make_unique<QWidget>();
        Window->setObjectName("Host");
        Window->resize(720, 420);
        auto* layout = new QHBoxLayout(Window.get());
        Shaders = new TShaderToolForm(Window.get());
        Objects = new TObjectToolForm(Window.get());
        Tool = new TSurfaceToolForm(Window.get());
        for (QWidget* form : {static_cast<QWidget*>(Shaders), static_cast<QWidget*>(Objects),
                              static_cast<QWidget*>(Tool)})
            layout->addWidget(form);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }

    // A left click on the tree node at textPath, as a user makes it.
    static void ClickNode(TTreeView* tree, const QStringList& textPath)
    {
        const QRect rect = tree->NodeRect(textPath);
        ASSERT_FALSE(rect.isEmpty()) << textPath.join("/").toStdString();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          rect.center() - tree->viewport()->pos());
    }

    void DragNode(TTreeView* from, const QStringList& fromPath, TTreeView* to,
                  const QStringList& toPath)
    {
        DragTreeNode(*Window, from, fromPath, to, toPath);
    }

    std::unique_ptr<QWidget> Window;
    TShaderToolForm* Shaders = nullptr; // children of Window
    TObjectToolForm* Objects = nullptr;
    TSurfaceToolForm* Tool = nullptr;
};
