// The object browser: the scene's polyhedra and group nodes as a tree, with a node for each
// material slot of a polyhedron that has several. A click on a node that carries a material makes
// it the host's active material, and the surface tool reads it. The tree shows the scene as it
// was at the last rebuild (creation or Refresh).
#pragma once

#include "Forms.h"
#include "TsxApi41.h"

class TToolBar;
class TToolButton;
class TTreeNode;
class TTreeView;

class TObjectToolForm : public TForm {
    Q_OBJECT
public:
    // Pictures of the main window's image list.
    static constexpr int GroupPicture = 11;
    static constexpr int PolyhedronPicture = 1;
    static constexpr int SingleMaterialPicture = 5;
    static constexpr int SlotPicture = 4;

    // Creates the window and walks the scene. Sets ObjectToolForm.
    explicit TObjectToolForm(QWidget* owner);
    // Clears ObjectToolForm.
    ~TObjectToolForm() override;

    // Controls, by their form names; children of the window. The tool bar stays hidden: the main
    // window's Objects bar carries these buttons and calls the handlers.
    TToolBar* ToolBar1;
    TToolButton* Inspect;
    TToolButton* Expand;
    TToolButton* Collapse;
    // A node's Value is the host material it carries (owned by the host), or 0.
    TTreeView* TreeView;

    void InspectClick(QObject* Sender);
    void ExpandClick(QObject* Sender);
    void CollapseClick(QObject* Sender);
    void TreeViewClick(QObject* Sender);

    // Removes every node and walks the scene again; the tree comes back collapsed.
    void RebuildTree();

private:
    void CreateToolBar();
    void AddNodes(TTreeNode* parent, tsxGNODE n);
    void AddMaterialSlots(TTreeNode* node, tsxSOBJ p);
};
