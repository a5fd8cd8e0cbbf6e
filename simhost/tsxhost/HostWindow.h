// The host's main view: the scene's object tree with the colours its polyhedra are painted
// with, the scene's materials, host tools and an Extensions tool bar with one button per loaded
// module ("Extension1", ...). Clicking an object selects it; activating a material makes it the
// active one.
#pragma once

#include "Scenes.h"

#include <QListWidget>
#include <QMainWindow>
#include <QTreeWidget>

#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class TsxModule;

// The scene's objects as a tree (object, type, material slots). Like the module's controls it
// publishes its texts and answers where a node is, for the script driver.
class SceneTree : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(QVariantList Nodes READ Nodes)
public:
    explicit SceneTree(QWidget* parent);
    // Each node: {"Text", "Type", "Children"}.
    QVariantList Nodes() const;
    // The first node's rectangle (column 0) along the texts, in the tree's coordinates; empty
    // when there is no such node or it is not in view.
    Q_INVOKABLE QRect NodeRect(const QStringList& textPath) const;
};

// The materials the scene's objects are painted with, one row each; activating a row (double
// click, Enter) makes that material the host's active one.
class MaterialList : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items)
public:
    explicit MaterialList(QWidget* parent);
    QStringList Items() const;
    Q_INVOKABLE QRect ItemRect(int index) const; // in the list's coordinates
};

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    // Shows the host's scene; materials by their names where they have one.
    explicit HostWindow(TMaterialNames names);

    // Adds the module's button; the module is lent and must outlive the window's use of it
    // (RemoveExtensions ends that).
    void AddExtension(TsxModule* module);
    void RemoveExtensions();
    // What a left click on the module's button does: it becomes the current tool.
    void ActivateExtension(std::size_t index);
    // Rebuilds the scene view from the host model.
    void RefreshScene();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ToolChosen(QAction* action);
    void AddNode(QTreeWidgetItem* parent, tsxGNODE node);
    void AddMaterials(const SimHost::Node& node);
    QString MaterialText(tsxMATERIAL material) const; // its name, else its colour
    void RefreshWhenChanged();
    void ObjectChosen(QTreeWidgetItem* item);
    void MaterialChosen(QListWidgetItem* item);

    TMaterialNames Names_;
    SceneTree* Scene_;
    MaterialList* Materials_;
    QLabel* Status_;
    QToolBar* Extensions_;
    QActionGroup* Tools_;
    struct TExtension {
        TsxModule* Module; // lent by main()
        QAction* Action;
    };
    std::vector<TExtension> Modules_;
    TsxModule* Current_ = nullptr; // the extension that is the current tool
    std::vector<long long> Seen_;  // counters at the last refresh
};
