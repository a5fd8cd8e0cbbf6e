#include "ObjectTool.h"

#include "ComCtrls.h"
#include "Controls.h"
#include "DisplayText.h"
#include "SharedImages.h"
#include "SurfaceTool.h"
#include "TreeView.h"
#include "TsxMain.h"

#include <QAbstractButton>

#include <string>

namespace {

constexpr int NameBufferSize = 256;

int LowType(tsxSOBJ object)
{
    return tsxSobjGetType(object) & 0xFF;
}

void SetPicture(TTreeNode* node, int picture)
{
    node->SetImageIndex(picture);
    node->SetSelectedIndex(picture);
}

// The node's name through the host's fixed buffer; a name the host did not end is cut there.
QString NodeName(tsxGNODE n)
{
    char buffer[NameBufferSize] = {};
    tsxGNodeGetName(n, buffer, NameBufferSize);
    buffer[NameBufferSize - 1] = '\0';
    return FromCp1252(buffer);
}

bool PolyhedronHolds(tsxSOBJ p, tsxMATERIAL m)
{
    for (int32_t i = tsxPolyhGetFirstMaterialIdx(p); i != -1; i = tsxPolyhGetNextMaterialIdx(p, i))
        if (tsxPolyhGetIndexedMaterial(p, i) == m)
            return true;
    return false;
}

// Whether a polyhedron from n along its siblings, or below them, holds m in a slot.
bool NodesHold(tsxGNODE n, tsxMATERIAL m)
{
    for (; n != 0; n = tsxGNodeGetNext(n)) {
        if (LowType(n) == tsxSOBJTYPE_POLYHEDRON && PolyhedronHolds(n, m))
            return true;
        if (NodesHold(tsxGNodeGetFirstChild(n), m))
            return true;
    }
    return false;
}

// The tree keeps the material handles of its last rebuild. One that no object of the scene holds
// any more (the user deleted the object or its material, or painted over the slot) may have been
// released by the host, so it is not passed back; the scene is walked through live handles only.
bool SceneHoldsMaterial(tsxMATERIAL m)
{
    return NodesHold(tsxSceneGetFirstNode(), m);
}

} // namespace

TObjectToolForm::TObjectToolForm(QWidget* owner) : TForm(owner)
{
    setObjectName("ObjectToolForm");
    CreateToolBar();
    TreeView = new TTreeView(this);
    TreeView->setObjectName("TreeView");
    SetAlign(TreeView, TAlign::Client);
    TreeView->SetIndent(19);
    TreeView->SetImages(&SharedImageLists().ImageList1);
    TreeView->OnClick = [this](QObject* sender) { TreeViewClick(sender); };
    RebuildTree();         // the form's create step
    ObjectToolForm = this; // once made: a failed creation leaves no reference behind
}

TObjectToolForm::~TObjectToolForm()
{
    if (ObjectToolForm == this)
        ObjectToolForm = nullptr;
}

void TObjectToolForm::CreateToolBar()
{
    ToolBar1 = new TToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->SetImages(&SharedImageLists().ImageList1);
    ToolBar1->SetShowHint(true);
    SetAlign(ToolBar1, TAlign::Top);
    using T = TObjectToolForm;
    constexpr TToolButtonStyle Button = TToolButtonStyle::Button;
    // The pictures of the main window's Objects bar, which stands in for this one.
    const TToolButtonRow<T> rows[] = {
        {&T::Inspect, "Inspect", Button, 8, "Refresh", &T::InspectClick},
        {&T::Expand, "Expand", Button, 6, "Expand All", &T::ExpandClick},
        {&T::Collapse, "Collapse", Button, 7, "Collapse All", &T::CollapseClick},
    };
    AddToolButtons(*ToolBar1, *this, rows);
    ToolBar1->hide();
}

void TObjectToolForm::InspectClick(QObject*)
{
    RebuildTree();
}

void TObjectToolForm::ExpandClick(QObject*)
{
    const TTreeUpdateLock lock(*TreeView);
    TreeView->FullExpand();
}

void TObjectToolForm::CollapseClick(QObject*)
{
    const TTreeUpdateLock lock(*TreeView);
    TreeView->FullCollapse();
}

void TObjectToolForm::RebuildTree()
{
    const TTreeUpdateLock lock(*TreeView);
    TreeView->Clear();
    AddNodes(nullptr, tsxSceneGetFirstNode());
}

void TObjectToolForm::AddNodes(TTreeNode* parent, tsxGNODE n)
{
    for (; n != 0; n = tsxGNodeGetNext(n)) {
        const int type = LowType(n);
        if (type != tsxSOBJTYPE_POLYHEDRON && type != tsxSOBJTYPE_GROUP)
            continue; // not shown, and neither is anything below it
        TTreeNode* node = TreeView->AddChild(parent, NodeName(n));
        SetPicture(node, GroupPicture);
        AddNodes(node, tsxGNodeGetFirstChild(n));
        if (type == tsxSOBJTYPE_POLYHEDRON)
            AddMaterialSlots(node, n);
    }
}

void TObjectToolForm::AddMaterialSlots(TTreeNode* node, tsxSOBJ p)
{
    SetPicture(node, PolyhedronPicture);
    const int32_t count = tsxPolyhGetNbrMaterials(p);
    if (count <= 0)
        return;
    for (int32_t i = tsxPolyhGetFirstMaterialIdx(p); i != -1;
         i = tsxPolyhGetNextMaterialIdx(p, i)) {
        const tsxMATERIAL m = tsxPolyhGetIndexedMaterial(p, i);
        if (count < 2) {
            // One slot: the polyhedron's own node carries its material.
            node->SetValue(m);
            SetPicture(node, SingleMaterialPicture);
            return;
        }
        TTreeNode* slot = TreeView->AddChild(node, QString("Material #%1").arg(i));
        slot->SetValue(m);
        SetPicture(slot, SlotPicture);
    }
}

void TObjectToolForm::TreeViewClick(QObject* Sender)
{
    const TTreeNode* node = TreeView->Selected();
    if (!node)
        return;
    const auto material = static_cast<tsxMATERIAL>(node->Value());
    if (material != 0 && SceneHoldsMaterial(material))
        tsxMaterialSetActive(material);
    if (SurfaceToolForm)
        SurfaceToolForm->GetActiveClick(Sender);
}
