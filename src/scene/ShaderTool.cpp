#include "ShaderTool.h"

#include "Controls.h"
#include "DisplayText.h"
#include "SharedImages.h"
#include "TreeView.h"
#include "TsxApi41.h"
#include "TsxMain.h"

#include <iterator>
#include <string>

namespace {

// The class nodes of the form, by position; the node at position k holds the shaders of class
// k + 1, and it and its children show the picture of that slot in the surface tree.
struct TClassNode {
    const char* Text;
    int Picture;
};
const TClassNode ClassNodes[] = {
    {"Color", 1}, {"Transparency", 2}, {"Reflectance", 3}, {"Displacement", 4}};
constexpr int ClassCount = static_cast<int>(std::size(ClassNodes));

void SetPicture(TTreeNode* node, int picture)
{
    node->SetImageIndex(picture);
    node->SetSelectedIndex(picture);
}

} // namespace

TShaderToolForm::TShaderToolForm(QWidget* owner) : TForm(owner)
{
    setObjectName("ShaderToolForm");
    ShaderTree = new TTreeView(this);
    ShaderTree->setObjectName("ShaderTree");
    SetAlign(ShaderTree, TAlign::Client);
    ShaderTree->SetIndent(19);
    ShaderTree->DragMode = TDragMode::Automatic;
    ShaderTree->SetImages(&SharedImageLists().SurfaceNodes);
    ShaderTree->OnDragOver = [this](QObject* sender, QObject* source, int x, int y,
                                    TDragState state, bool& accept) {
        ShaderTreeDragOver(sender, source, x, y, state, accept);
    };
    for (const TClassNode& c : ClassNodes)
        SetPicture(ShaderTree->AddChild(nullptr, c.Text), c.Picture);
    FormCreate();
    ShaderToolForm = this; // once made: a failed creation leaves no reference behind
}

TShaderToolForm::~TShaderToolForm()
{
    if (ShaderToolForm == this)
        ShaderToolForm = nullptr;
}

void TShaderToolForm::FormCreate()
{
    for (tsxSHADER s = tsxShaderGetFirst(); s != 0; s = tsxShaderGetNext(s)) {
        // The host lends the name only until its next call.
        const char* lent = tsxShaderGetName(s);
        const std::string name = lent ? lent : "";
        const int shaderClass = tsxShaderGetClass(s);
        if (shaderClass < 1 || shaderClass > ClassCount)
            continue; // a class without a slot: not shown
        TTreeNode* classNode = ShaderTree->TopItem(shaderClass - 1);
        SetPicture(ShaderTree->AddChild(classNode, FromCp1252(name)), classNode->ImageIndex());
    }
}

void TShaderToolForm::ShaderTreeDragOver(QObject*, QObject*, int, int, TDragState, bool& Accept)
{
    Accept = true;
}
