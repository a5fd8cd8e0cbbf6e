/*
 * Edits a copy of the host's active material and sends it back. GetActiveClick captures the host
 * material into OwnMaterial and OwnShaders and shows the shaders as a tree, whose nodes point at
 * the records themselves. A drop or the Delete key changes such a record in place, and SendToHost
 * then builds a new host material from the current records, makes it active and reads it back.
 * HostMaterial is the one host handle the window owns, so each step that makes a new one destroys
 * the old one first. The free functions change records only and leave the window alone.
 */
#include "SurfaceTool.h"

#include "ComCtrls.h"
#include "Controls.h"
#include "DisplayText.h"
#include "SharedImages.h"
#include "SurfacePictures.h"
#include "SurfaceTree.h"
#include "ThumbTool.h"
#include "Timer.h"
#include "TreeView.h"
#include "TsMatChunks.h"
#include "TsMaterials.h"
#include "TsShaderParams.h"
#include "TsxMain.h"

#include <algorithm>

namespace {

// How long a running thumbnail load pauses after the host's material changed.
constexpr int ThumbPauseMs = 2000;
// Layers go into places 0 to 8 only; see the test in PutLayer.
constexpr int MaxLayerPlaces = 9;

bool IsPolyhedron(tsxSOBJ object)
{
    // Only the low byte of the type is compared. The test for 0 comes first, so the host is not
    // asked for the type of no object.
    return object != 0 && (tsxSobjGetType(object) & 0xFF) == tsxSOBJTYPE_POLYHEDRON;
}

// Float k of a parameter's value bytes.
float ValueFloat(const TShaderParam& param, std::size_t k)
{
    // Value must hold at least 4 * k + 4 bytes: k = 2 reads bytes 8 to 11.
    return GetFloatLE(param.Value.data() + 4 * k);
}

// The plain parameter at index, or null when the record has none there.
const TShaderParam* ParamAt(const TShaderData* record, std::size_t index)
{
    // A null record, a record without plain parameters and a list that is too short all give null,
    // so callers can pass on the result of FindShaderRecord untested.
    const TShaderParams* params = record ? record->PlainParams() : nullptr;
    return params && index < params->size() ? &(*params)[index] : nullptr;
}

void TakeColor(TMaterialData& record, const TShadersData& shaders)
{
    // Without a "plain color" the record keeps the colour it had.
    if (const TShaderParam* color = ParamAt(FindShaderRecord(shaders.Slots[0], "plain color"), 0))
        for (std::size_t k = 0; k < 3; ++k)
            record.Color[k] = ValueFloat(*color, k);
}

void TakeTransparency(TMaterialData& record, const TShadersData& shaders)
{
    // Set first, so that a slot without "plain transparency" gives 1 and not the value of an
    // earlier shader.
    record.Color[3] = 1.0f;
    const TShaderData* shader = FindShaderRecord(shaders.Slots[1], "plain transparency");
    if (const TShaderParam* transparency = ParamAt(shader, 0))
        record.Color[3] = ValueFloat(*transparency, 0);
}

// Where the "texture map" shader's parameters 1 to 4 go in the texture values.
constexpr std::size_t TextureValueOfParam[] = {2, 3, 0, 1};

void TakeTexture(TMaterialData& record, const TShadersData& shaders)
{
    TTsTextureData& texture = record.Texture;
    // Emptied before the search: without a "texture map" the record names no image, while its
    // flags and values stay as they were.
    texture.FileName.clear();
    const TShaderData* map = FindShaderRecord(shaders.Slots[0], "texture map");
    if (!map)
        return;
    // Bit 0 is kept, bit 1 is set and the others are cleared: 13 becomes 3.
    texture.Flags = (texture.Flags & 1) | 2;
    constexpr float Defaults[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::copy(std::begin(Defaults), std::end(Defaults), texture.Values);
    const TShaderParam* file = ParamAt(map, 0);
    if (!file)
        return;
    texture.FileName = file->Text;
    // Parameter 1 goes to Values[2] and parameter 3 to Values[0]. The first missing parameter ends
    // the loop, so a map with parameters 0 to 2 only leaves Values[0] and Values[1] at their
    // default 0.
    for (std::size_t i = 0; i < std::size(TextureValueOfParam); ++i) {
        const TShaderParam* value = ParamAt(map, i + 1);
        if (!value)
            return;
        texture.Values[TextureValueOfParam[i]] = ValueFloat(*value, 0);
    }
}

// A fresh shader record in place of a layer's or a slot's old one, with the host's defaults to
// come: no parameters, both names the dragged name.
void NameShader(TShaderData& shader, const std::string& name)
{
    // The new empty list also drops any layers that Params held.
    shader.Params = TShaderParams{};
    shader.Count = 0;
    shader.InternalName = name;
    shader.Name = name;
}

// A layered shader does not go into a layer: its name says "Layered", or it is one of the host's
// layered shaders by another name.
bool IsLayeredShader(const std::string& name)
{
    // The first letter is left out so that both "Layered" and "layered" match.
    if (name.find("ayered") != std::string::npos)
        return true;
    const tsxSHADER shader = FindShader(name, 0);
    const char* internalName = shader != 0 ? tsxShaderGetInternalName(shader) : nullptr;
    return internalName && IsLayeredName(internalName);
}

// Reuses the first disabled layer, or else appends one. With three layers and the second disabled,
// place 1 is reused and Count stays 3; with all three enabled, a fourth is appended and Count
// becomes 4. A refusal leaves the record unchanged.
bool PutLayer(TShaderData& record, const std::string& name)
{
    if (IsLayeredShader(name))
        return false;
    if (!record.Layers())
        record.Params = TLayers{};
    TLayers& layers = *record.Layers();
    std::size_t place = 0;
    bool free = false;
    while (static_cast<std::int64_t>(place) < record.Count && place < layers.size()) {
        if (!layers[place].Enabled) {
            free = true;
            break;
        }
        ++place;
    }
    // When no layer is disabled, place is the number of layers in use, so nine of them give 9 and
    // no tenth is added.
    if (place >= MaxLayerPlaces)
        return false;
    if (!free) {
        ++record.Count;
        TLayerData& added = layers.emplace_back();
        added.MapFile.clear();
        // Only an appended layer starts with this weight and no map file; a reused one keeps its
        // old ones.
        added.Weight = 0.5f;
        place = layers.size() - 1;
    }
    TLayerData& layer = layers[place];
    layer.Enabled = true;
    layer.Name = name;
    NameShader(layer.Shader, name);
    return true;
}

// The record becomes its first layer's shader; every layer is released.
void CollapseLayers(TShaderData& record)
{
    // Moved out first, because assigning to the record destroys the layer list this shader lives
    // in. The list must not be empty.
    TShaderData first = std::move((*record.Layers())[0].Shader);
    record = std::move(first);
}

} // namespace

void TakeRecordFromShaders(TMaterialData& record, const TShadersData& shaders)
{
    // Where the shaders state a value, it replaces the record's. SetActiveClick relies on this
    // before it sends the record.
    TakeColor(record, shaders);
    TakeTransparency(record, shaders);
    TakeTexture(record, shaders);
}

bool PutShader(TShaderData& record, const std::string& name)
{
    if (record.Layered)
        return PutLayer(record, name);
    // A plain record always takes the new shader and loses its old parameters.
    ClearShader(record);
    NameShader(record, name);
    return true;
}

bool DeleteLayer(TShaderData& record, const TLayerData& layer)
{
    TLayers* layers = record.Layers();
    if (!record.Layered || !layers)
        return false;
    // Compared by address, so of two layers with equal contents the right one is found. The caller
    // must pass a reference into this record's own list, not a copy.
    const auto it = std::find_if(layers->begin(), layers->end(),
                                 [&](const TLayerData& l) { return &l == &layer; });
    if (it == layers->end())
        return false;
    // The only layer is not thrown away: the record turns into that layer's shader.
    if (record.Count == 1) {
        CollapseLayers(record);
        return true;
    }
    layers->erase(it);
    record.Count = static_cast<std::int32_t>(layers->size());
    // With two layers, deleting the second leaves one, and the record becomes the first layer's
    // shader. After a successful delete, the layer reference and other pointers into the list are
    // no longer valid.
    if (layers->size() == 1)
        CollapseLayers(record);
    return true;
}

TSurfaceToolForm::TSurfaceToolForm(QWidget* owner)
    : TForm(owner), OwnMaterial(std::make_unique<TMaterialData>()),
      OwnShaders(std::make_unique<TShadersData>())
{
    setObjectName("SurfaceToolForm");
    SetCaption("Surface Tool");
    SurfaceToolForm = this;
    AddSurfaceToolPictures(ImageList2);
    CreateToolBar();

    Panel1 = Named(new TPanel(this), "Panel1");
    Panel1->SetBevelOuter(TBevelCut::None);
    Panel1->resize(Panel1->width(), 4);
    SetAlign(Panel1, TAlign::Top);

    PageControl1 = Named(new TPageControl(this), "PageControl1");
    SetAlign(PageControl1, TAlign::Client);
    PageTree = Named(PageControl1->AddSheet("Material"), "PageTree");
    TreeView = Named(new TTreeView(PageTree), "TreeView");
    SetAlign(TreeView, TAlign::Client);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->SetIndent(19);
    TreeView->SetRightClickSelect(true);
    TreeView->SetDoubleBuffered(true);
    TreeView->SetImages(&SharedImageLists().SurfaceNodes);
    TreeView->OnDragOver = [this](QObject* sender, QObject* source, int x, int y, TDragState state,
                                  bool& accept) {
        TreeViewDragOver(sender, source, x, y, state, accept);
    };
    TreeView->OnDragDrop = [this](QObject* sender, QObject* source, int x, int y) {
        TreeViewDragDrop(sender, source, x, y);
    };
    TreeView->OnKeyUp = [this](QObject* sender, int& key, TShiftState shift) {
        TreeViewKeyUp(sender, key, shift);
    };

    // Comes last, because it fills TreeView, which must exist by then.
    GetActiveClick(this);
}

TSurfaceToolForm::~TSurfaceToolForm()
{
    // The tool's last host material would outlive the module otherwise.
    if (HostMaterial != 0)
        tsxMaterialDestroy(HostMaterial);
    // Another window may have taken the global pointer since, and it must then keep it.
    if (SurfaceToolForm == this)
        SurfaceToolForm = nullptr;
}

void TSurfaceToolForm::CreateToolBar()
{
    ToolBar1 = Named(new TToolBar(this), "ToolBar1");
    ToolBar1->SetImages(&ImageList2);
    ToolBar1->SetShowHint(true);
    SetAlign(ToolBar1, TAlign::Top);
    using S = TToolButtonStyle;
    using T = TSurfaceToolForm;
    // The numbers are places in the list of AddSurfaceToolPictures; the separator has none.
    // AutoPaint needs no handler, because SetActiveClick reads whether it is down.
    const TToolButtonRow<T> rows[] = {
        {&T::ShowActiveSurface, "ShowActiveSurface", S::Button, 0, "Get active material",
         &T::GetActiveClick},
        {&T::SetActive, "SetActive", S::Button, 1, "Set active material", &T::SetActiveClick},
        {nullptr, nullptr, S::Separator, -1, "", nullptr},
        {&T::PaintObject, "PaintObject", S::Button, 2, "Paint object", &T::PaintObjectClick},
        {&T::AutoPaint, "AutoPaint", S::Check, 3, "Auto paint object when material is changed",
         nullptr},
    };
    AddToolButtons(*ToolBar1, *this, rows);
}

void TSurfaceToolForm::GetActiveClick(QObject*)
{
    // The handle is about to be overwritten, and the old material could not be destroyed
    // afterwards.
    if (HostMaterial != 0)
        tsxMaterialDestroy(HostMaterial);
    HostMaterial = 0;
    tsxMaterialCreateCopyActive(&HostMaterial); // its result is not checked: 0 reads as nothing
    // Editing returns to the tool's own records, even if a library's were current.
    CurrentMaterial = OwnMaterial.get();
    CaptureMaterial(HostMaterial, *OwnMaterial);
    CurrentShaders = OwnShaders.get();
    CaptureShaders(HostMaterial, *OwnShaders);
    ShowShaderSet(*TreeView, CurrentShaders);
}

void TSurfaceToolForm::SetActiveClick(QObject*)
{
    if (HostMaterial != 0)
        tsxMaterialDestroy(HostMaterial);
    HostMaterial = 0;
    const tsxERR created = tsxMaterialCreate(&HostMaterial);
    if (HostMaterial == 0 || created != 0) {
        // A handle that came with a failure is not the tool's to keep.
        if (HostMaterial != 0)
            tsxMaterialDestroy(HostMaterial);
        HostMaterial = 0;
        return;
    }
    // Without a shader set the record goes out alone. With one, the record is first changed to
    // agree with the shaders, and that change stays in CurrentMaterial.
    if (CurrentMaterial) {
        if (!CurrentShaders) {
            ApplyMaterial(*CurrentMaterial, HostMaterial, true);
        } else {
            TakeRecordFromShaders(*CurrentMaterial, *CurrentShaders);
            ApplyMaterial(*CurrentMaterial, HostMaterial, false);
        }
    }
    if (CurrentShaders) {
        // The properties normally give the material its box; when the host failed to make it,
        // the shaders would find none and be lost, so the box is made before they are sent.
        if (tsxMaterialIsShaderBoxNull(HostMaterial) == 1)
            tsxMaterialCreateShaderBox(HostMaterial);
        for (TShaderData& slot : CurrentShaders->Slots)
            ApplyShader(slot, HostMaterial);
    }
    // Tested again after the shaders, and also when there was no shader set, so that a missing or
    // invalid box is replaced before the material becomes active.
    if (tsxMaterialIsShaderBoxNull(HostMaterial) == 1 ||
        tsxMaterialIsShaderBoxValid(HostMaterial) == 0)
        tsxMaterialCreateShaderBox(HostMaterial);
    tsxMaterialSetActive(HostMaterial);
    if (ThumbToolForm && ThumbToolForm->UpdateTimer->Enabled())
        ThumbToolForm->UpdateTimer->SetInterval(ThumbPauseMs);
    // Done last, since painting uses the finished HostMaterial.
    if (AutoPaint->Down())
        AutoPaintAfterSet();
}

void TSurfaceToolForm::AutoPaintAfterSet()
{
    const tsxSOBJ selection = tsxGetCurrentSelection();
    // With a new object selected, the first call releases the button and remembers the object.
    // Once the button is down again, a call with the same polyhedron still selected paints it.
    if (IsPolyhedron(selection) && selection == AutoPaintObject) {
        tsxPolyhPaint(selection, HostMaterial);
        tsxCurrobjRefresh();
        return;
    }
    // The first Set active after pressing, or another selection: remember it, paint nothing.
    AutoPaint->SetDown(false);
    AutoPaintObject = selection;
}

void TSurfaceToolForm::PaintObjectClick(QObject*)
{
    // Paints with the material last read or sent; the current records are not sent first.
    if (HostMaterial == 0)
        return;
    const tsxSOBJ selection = tsxGetCurrentSelection();
    if (!IsPolyhedron(selection))
        return;
    tsxPolyhPaint(selection, HostMaterial);
    tsxCurrobjPhrender();
}

void TSurfaceToolForm::SendToHost()
{
    // The order matters: reading first would overwrite the tool's own records and lose the edit.
    // Reading back also shows the tree anew, so callers make this their last step and use no node
    // or record after it.
    SetActiveClick(this);
    GetActiveClick(this);
}

void TSurfaceToolForm::TreeViewDragOver(QObject*, QObject*, int, int, TDragState, bool& Accept)
{
    // Every drag is accepted here; TreeViewDragDrop decides what a drop does.
    Accept = true;
}

void TSurfaceToolForm::TreeViewDragDrop(QObject*, QObject* Source, int X, int Y)
{
    TTreeNode* node = TreeView->GetNodeAt(X, Y);
    if (!node || !node->Payload<TPropsData>())
        return;
    // A tree as source means a shader drop, named by the text of its selected node. It ends here
    // even with nothing selected, so that it is not taken for an image.
    if (auto* sourceTree = qobject_cast<TTreeView*>(Source)) {
        if (TTreeNode* dragged = sourceTree->Selected())
            DropShader(*node, ToCp1252(dragged->Text()));
        return;
    }
    // A swatch dragged from a library panel is no image: the dragged image file would be the last
    // thumbnail pressed, or none.
    if (Source && Source->inherits("TMatteGrid"))
        return;
    DropImage(*node);
}

void TSurfaceToolForm::DropImage(TTreeNode& node)
{
    const TPropsData& props = *node.Payload<TPropsData>();
    switch (props.Kind) {
    case TPropsData::pkParam:
        if (props.Param->ParamType != ptText)
            return;
        props.Param->Text = DraggedImageFile;
        break;
    case TPropsData::pkShader:
        if (props.Shader->Name == "texture map") {
            // Parameter 0 is the file name, the same one that TakeTexture reads.
            TShaderParams* params = props.Shader->PlainParams();
            if (!params || params->empty())
                return;
            (*params)[0].Text = DraggedImageFile;
        }
        break;
    default:
        return;
    }
    SendToHost();
}

void TSurfaceToolForm::DropShader(TTreeNode& node, const std::string& name)
{
    const TPropsData& props = *node.Payload<TPropsData>();
    // PutShader runs only for a shader node, and when it refuses there is nothing to send.
    if (props.Kind != TPropsData::pkShader || !PutShader(*props.Shader, name))
        return;
    SendToHost();
}

void TSurfaceToolForm::TreeViewKeyUp(QObject*, int& Key, TShiftState)
{
    if (Key != VK_DELETE)
        return;
    TTreeNode* node = TreeView->Selected();
    const TPropsData* layer = node ? node->Payload<TPropsData>() : nullptr;
    const TPropsData* shader =
        node && node->Parent() ? node->Parent()->Payload<TPropsData>() : nullptr;
    // The node must be a layer and its parent the layered shader that holds it, since DeleteLayer
    // needs both records.
    if (!layer || layer->Kind != TPropsData::pkLayer || !shader ||
        shader->Kind != TPropsData::pkShader || !shader->Shader->Layered)
        return;
    // The layer is found by its record, not by the node's position: disabled layers have no node.
    if (DeleteLayer(*shader->Shader, *layer->Layer))
        SendToHost();
}
