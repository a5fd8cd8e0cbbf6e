// The host's main view: the scene's object tree with the colours its polyhedra are painted
// with, host tools and an Extensions tool bar with one button per loaded module.
#pragma once

#include "SimHost.h"

#include <QMainWindow>

#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TsxModule;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(std::vector<tsxGNODE> roots);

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
    void RefreshWhenChanged();

    std::vector<tsxGNODE> Roots_;
    QTreeWidget* Scene_;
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
