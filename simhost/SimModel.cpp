// The simulated host's model and its control API.
#include "SimModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace SimHost {

// A type outside 0 to 13 gets width 0, the same answer as text and nested infos, so a caller
// cannot tell an unknown type from one that keeps no value bytes. For example, type 10 gives 12
// bytes (three floats) and type 13 gives 16 (four).
size_t ValueWidth(int32_t type)
{
    // Index: host value type 0 to 13.
    static constexpr size_t Widths[] = {0, 4, 1, 2, 4, 2, 4, 4, 8, 0, 12, 12, 12, 16};
    if (type < 0 || type >= static_cast<int32_t>(std::size(Widths)))
        return 0;
    return Widths[type];
}

// Float k occupies bytes 4k to 4k + 3, so k = 2 needs at least 12 bytes of Data. A shorter value
// reads as 0.0 and is not touched.
float ParamValue::Float(size_t k) const
{
    if (Data.size() < 4 * (k + 1))
        return 0.0f;
    return GetFloatLE(Data.data() + 4 * k);
}

// Data keeps the width its parameter definition gave it: a float that would end past it is dropped
// rather than making the value longer. On a 4-byte value, k = 0 is written and k = 1 does nothing.
void ParamValue::SetFloat(float value, size_t k)
{
    if (Data.size() >= 4 * (k + 1))
        PutFloatLE(Data.data() + 4 * k, value);
}

// The info keeps ownership of the value. The pointer survives growth of Params, since each value
// lives in its own allocation, but it dies when SetInfoShader gives the info another shader.
ParamValue* ShaderInfo::Param(const std::string& name) const
{
    for (const auto& p : Params)
        if (p->Name == name)
            return p.get();
    return nullptr;
}

// A box alone is not enough: after ClearMaterialSlot, HasShaderBox is still true but this gives
// false until the slot is filled again.
bool Material::ShaderBoxValid() const
{
    return HasShaderBox && std::all_of(Slots.begin(), Slots.end(),
                                       [](const auto& slot) { return slot != nullptr; });
}

std::string Call::Text() const
{
    // Args are already formatted as text and are only joined here. A call without arguments reads
    // as its name followed by "()".
    std::string text = Name + "(";
    for (size_t k = 0; k < Args.size(); ++k)
        text += (k ? ", " : "") + Args[k];
    return text + ")";
}

// --- Model ---

Model::Model(std::vector<Shader> catalogue, std::string source)
    : Catalogue(std::move(catalogue)), CatalogueSource(std::move(source))
{
    // Shaders must have their handles before the first material is made, because ShadersFromProps
    // finds them through FindByInternalName, where a handle of 0 means not found. The index stores
    // positions in Catalogue, so the vector must not be reordered or shortened afterwards.
    for (size_t k = 0; k < Catalogue.size(); ++k) {
        Catalogue[k].Handle = NewHandle();
        ShaderIndex[Catalogue[k].Handle] = k;
    }
    // The active material is an ordinary host-owned entry of Materials. Making another material
    // active copies into this object, so the Active handle itself stays the same.
    Material& active = AddMaterial(false);
    ShadersFromProps(active, false);
    Active = active.Handle;
}

// A plain look-up that leaves the bad-handle counters alone; ShaderArg is the form that counts a
// miss. The pointer leads into Catalogue and is not owned by the caller.
const Shader* Model::FindShader(tsxSHADER handle) const
{
    const auto it = ShaderIndex.find(handle);
    return it == ShaderIndex.end() ? nullptr : &Catalogue[it->second];
}

// The first match in catalogue order wins. The class matters for names that several classes share,
// such as "none"; class 0 accepts whichever comes first.
tsxSHADER Model::FindByInternalName(const std::string& name, int32_t shaderClass) const
{
    for (const Shader& s : Catalogue)
        if (s.InternalName == name && (shaderClass == 0 || s.Class == shaderClass))
            return s.Handle;
    return 0;
}

// Gives 0 when the catalogue has no "none" shader of the class, so callers must be ready to leave
// the layer or slot empty.
tsxSHADER Model::NoneShader(int32_t shaderClass) const
{
    return FindByInternalName("none", shaderClass);
}

const char* Model::Lend(const std::string& text)
{
    // The comparison is <= because the terminating zero needs a byte of its own: a text of exactly
    // Lent.size() bytes would not fit. It also makes the first call allocate, even for an empty
    // text, as both sizes are then 0.
    if (Lent.size() <= text.size())
        Lent = std::vector<char>(std::max<size_t>(text.size() + 1, tsxNAME_BUFFER_SIZE));
    std::copy(text.begin(), text.end(), Lent.begin());
    Lent[text.size()] = '\0';
    return Lent.data();
}

// Sorts a failed look-up into one of two counters. It relies on destroyed objects having left the
// maps, which is why objects must be unregistered when they go.
void Model::CountBadHandle(tsxHANDLE handle)
{
    // Handles are issued in ascending order and never reused: one below the next that is not
    // live (under any kind) belonged to an object that is gone.
    const bool live = Materials.count(handle) || Infos.count(handle) || Values.count(handle) ||
                      Nodes.count(handle) || ShaderIndex.count(handle);
    // A handle that is still live under another kind, such as a material's handle passed as a
    // shader info, counts as unknown, not destroyed. So does one at or above NextHandle, which has
    // not been issued yet.
    if (!live && handle >= FirstHandle && handle < NextHandle)
        ++DestroyedCalls;
    else
        ++UnknownCalls;
}

namespace {

// Finds a handle in one of the model's maps; counts a miss.
template <typename Map> auto Lookup(Model& model, Map& map, tsxHANDLE handle)
{
    // Some maps own their objects and others hold raw pointers; taking the address of the
    // dereferenced entry gives a plain pointer for both. Inside decltype the expression is not
    // evaluated, so it is harmless when the iterator is at the end.
    const auto it = map.find(handle);
    using Pointer = decltype(&*it->second);
    if (it == map.end()) {
        model.CountBadHandle(handle);
        return Pointer{nullptr};
    }
    return &*it->second;
}

} // namespace

// The Arg methods are the counting look-ups: a miss raises a bad-handle counter. The control API's
// FindMaterial, FindShaderInfo, FindParamValue and FindNode search the same maps without counting,
// so a test can probe a handle without changing the figures it checks.
Material* Model::MaterialArg(tsxMATERIAL handle)
{
    return Lookup(*this, Materials, handle);
}

ShaderInfo* Model::InfoArg(tsxSHADERINFO handle)
{
    return Lookup(*this, Infos, handle);
}

ParamValue* Model::ValueArg(tsxPARAMVALUE handle)
{
    return Lookup(*this, Values, handle);
}

Node* Model::NodeArg(tsxGNODE handle)
{
    return Lookup(*this, Nodes, handle);
}

// Shaders are found through ShaderIndex rather than a map of objects, so the miss is counted here
// instead of in Lookup.
const Shader* Model::ShaderArg(tsxSHADER handle)
{
    const Shader* shader = FindShader(handle);
    if (!shader)
        CountBadHandle(handle);
    return shader;
}

// Takes the info, its values and, by recursion, the infos nested in them out of the handle maps,
// but frees nothing. Infos and Values hold raw pointers, so this must run before the owner drops
// the info; otherwise a later look-up would reach freed memory.
void Model::Unregister(ShaderInfo& info)
{
    for (auto& value : info.Params) {
        if (value->Nested)
            Unregister(*value->Nested);
        Values.erase(value->Handle);
    }
    Infos.erase(info.Handle);
}

// Replaces the shader and rebuilds the values from the shader's defaults. The info keeps its own
// handle, while its old values and nested infos lose theirs. An unknown shader handle leaves the
// info with shader 0, class 0 and no values.
void Model::SetInfoShader(ShaderInfo& info, tsxSHADER handle)
{
    // The same walk as in Unregister, but without erasing the info's own handle. It has to come
    // before Params.clear(), which frees the objects that Values points to.
    for (auto& value : info.Params) {
        if (value->Nested)
            Unregister(*value->Nested);
        Values.erase(value->Handle);
    }
    info.Params.clear();
    const Shader* shader = FindShader(handle);
    info.Shader = shader ? handle : 0;
    info.Class = shader ? shader->Class : 0;
    if (!shader)
        return;
    for (const ParamDef& def : shader->Params) {
        auto value = std::make_unique<ParamValue>();
        value->Handle = NewHandle();
        value->Name = def.Name;
        value->Type = def.Type;
        value->Data = def.Default;
        value->Text = def.DefaultText;
        // The raw pointer stays right after the move into Params below, since moving a unique_ptr
        // does not move the object it owns.
        Values[value->Handle] = value.get();
        if (def.Type == tsxPARAM_SHADERINFO) {
            // A layer starts out with the "none" shader of its class. If that is the very shader
            // being set, the layer is left empty: a "none" shader with a layer of its own class
            // would otherwise nest itself without end.
            const tsxSHADER none = NoneShader(def.NestedClass);
            if (none && none != handle)
                value->Nested = MakeInfo(none, false);
        }
        info.Params.push_back(std::move(value));
    }
}

// The caller gets ownership and must place the info somewhere that outlives its registration, or
// call Unregister before letting it go.
std::unique_ptr<ShaderInfo> Model::MakeInfo(tsxSHADER shader, bool moduleMade)
{
    auto info = std::make_unique<ShaderInfo>();
    info->Handle = NewHandle();
    info->ModuleMade = moduleMade;
    Infos[info->Handle] = info.get();
    SetInfoShader(*info, shader);
    return info;
}

// A deep copy: values, texts and nested infos are duplicated under new handles, so changing the
// copy leaves the source as it was. Nested copies are always host-owned, even when moduleMade is
// true for the outer info.
std::unique_ptr<ShaderInfo> Model::CopyInfo(const ShaderInfo& source, bool moduleMade)
{
    auto info = std::make_unique<ShaderInfo>();
    info->Shader = source.Shader;
    info->Class = source.Class;
    info->ModuleMade = moduleMade;
    for (const auto& value : source.Params) {
        auto copy = std::make_unique<ParamValue>();
        copy->Name = value->Name;
        copy->Type = value->Type;
        copy->Data = value->Data;
        copy->Text = value->Text;
        if (value->Nested)
            copy->Nested = CopyInfo(*value->Nested, false);
        info->Params.push_back(std::move(copy));
    }
    // Nested copies registered themselves; register this level's handles only.
    info->Handle = NewHandle();
    Infos[info->Handle] = info.get();
    for (auto& value : info->Params) {
        value->Handle = NewHandle();
        Values[value->Handle] = value.get();
    }
    return info;
}

// The new material has the defaults and no shader box; callers that want one call ShadersFromProps
// next. The reference stays valid while other materials are added, since the map holds a pointer
// to it, and ends with DestroyMaterial.
Material& Model::AddMaterial(bool moduleMade)
{
    auto material = std::make_unique<Material>();
    material->Handle = NewHandle();
    material->ModuleMade = moduleMade;
    Material& ref = *material;
    Materials[ref.Handle] = std::move(material);
    return ref;
}

// Overwrites the target's properties and slots but keeps its identity: handle and ModuleMade stay,
// so scene slots that refer to the target now show the new content. A property added to Material
// needs a line here too, or copies will silently lack it.
void Model::AssignMaterial(Material& target, const Material& source)
{
    const tsxMATERIAL handle = target.Handle;
    const bool moduleMade = target.ModuleMade;
    // The old infos must leave the handle maps now, because assigning to the slots below frees
    // them.
    for (auto& slot : target.Slots)
        if (slot)
            Unregister(*slot);
    target.ShadingType = source.ShadingType;
    target.FacetingType = source.FacetingType;
    target.AutofacetAngle = source.AutofacetAngle;
    target.Color = source.Color;
    target.SurfaceProps = source.SurfaceProps;
    target.Ior = source.Ior;
    target.TextureType = source.TextureType;
    target.TextureFile = source.TextureFile;
    target.TextureValues = source.TextureValues;
    target.TextureFlags = source.TextureFlags;
    target.BumpFile = source.BumpFile;
    target.BumpValues = source.BumpValues;
    target.BumpFlags = source.BumpFlags;
    target.EnvrFile = source.EnvrFile;
    target.EnvrFlags = source.EnvrFlags;
    target.ProcTexture = source.ProcTexture;
    target.HasShaderBox = source.HasShaderBox;
    // Slots are copied as they are, so a source with an empty slot gives a target with an empty
    // slot. The copied infos are host-owned even in a module-made material.
    for (size_t k = 0; k < target.Slots.size(); ++k)
        target.Slots[k] = source.Slots[k] ? CopyInfo(*source.Slots[k], false) : nullptr;
    target.Handle = handle;
    target.ModuleMade = moduleMade;
}

Material& Model::CopyMaterial(const Material& source, bool moduleMade)
{
    Material& copy = AddMaterial(moduleMade);
    AssignMaterial(copy, source);
    return copy;
}

// Takes over the info and puts it into the slot given by its class: class 3 goes to Slots[2]. The
// class must be 1 to 4, since it is not checked here and class 0 would index far outside the
// array; SetMaterialShader tests it with IsSlotClass first.
void Model::SetSlot(Material& material, std::unique_ptr<ShaderInfo> info)
{
    const size_t k = static_cast<size_t>(info->Class - 1);
    if (material.Slots[k])
        Unregister(*material.Slots[k]);
    // Once in a slot the info belongs to the material, so it no longer counts as the module's own,
    // whoever made it.
    info->ModuleMade = false;
    material.Slots[k] = std::move(info);
}

namespace {

// The reflectance shader that the properties give, by shading type.
struct ReflectanceByShading {
    int32_t ShadingType;
    const char* InternalName;
};
constexpr ReflectanceByShading Reflectances[] = {
    {tsxSHADE_FLAT, "matte"}, {tsxSHADE_PHONG, "plastic"}, {tsxSHADE_METAL, "metal"}};

// The colour shader of a procedural texture kind and where the kind's two colours lie in the
// procedural record (packed colours at the start of the kind's block).
struct ProceduralShader {
    int32_t Kind;
    const char* InternalName;
    size_t Block;
    const char* Color1;
    const char* Color2;
};
constexpr ProceduralShader Procedurals[] = {
    {1, "wood", 4, "Light Color", "Dark Color"},
    {2, "marble", 56, "Base Color", "Vein Color"},
    {3, "granite", 92, "Color 1", "Color 2"},
};

// Colour bytes 0 to 255 become floats 0.0 to 1.0, so 128 gives about 0.502. A shader without the
// named parameter is left alone, which lets the same calls run on a "none" shader that stands in
// for a missing one.
void SetColorParam(ShaderInfo& info, const char* name, const uint8_t* bytes, size_t count = 3)
{
    if (ParamValue* value = info.Param(name))
        for (size_t k = 0; k < count; ++k)
            value->SetFloat(bytes[k] / 255.0f, k);
}

void SetFloatParam(ShaderInfo& info, const char* name, float v)
{
    if (ParamValue* value = info.Param(name))
        value->SetFloat(v);
}

void SetTextParam(ShaderInfo& info, const char* name, const std::string& text)
{
    if (ParamValue* value = info.Param(name))
        value->Text = text;
}

} // namespace

// Translates the material's plain properties into one shader per class, in slot order. The
// properties themselves are only read, so the method can be run again after they change.
void Model::ShadersFromProps(Material& m, bool onlyEmptySlots)
{
    // Each slot: the shader the properties call for, or the class's "none" shader when the
    // catalogue lacks it.
    auto make = [&](int32_t shaderClass, const std::string& internalName) {
        // Name and class are matched together, so a shader of the same name in another class is
        // not taken. If the catalogue has neither the shader nor a "none" of the class, the result
        // is null and the slot is not filled.
        tsxSHADER s = FindByInternalName(internalName, shaderClass);
        if (!s)
            s = NoneShader(shaderClass);
        return s ? MakeInfo(s, false) : nullptr;
    };
    auto fill = [&](int32_t shaderClass, std::unique_ptr<ShaderInfo> info) {
        if (info && !(onlyEmptySlots && m.Slots[shaderClass - 1]))
            SetSlot(m, std::move(info));
    };
    // The box exists from here on even if the catalogue cannot fill all four slots; ShaderBoxValid
    // then gives false.
    m.HasShaderBox = true;

    std::unique_ptr<ShaderInfo> color;
    const auto proc = std::find_if(std::begin(Procedurals), std::end(Procedurals),
                                   [&](const auto& p) { return p.Kind == m.TextureType; });
    // An image texture without a file name fails this test and, like a texture type with no entry
    // in Procedurals, ends up as a plain colour.
    if (m.TextureType == tsxTEXTURE_IMAGE && !m.TextureFile.empty()) {
        color = make(tsxSHADERCLASS_COLOR, "texture map");
        if (color) {
            SetTextParam(*color, "File Name", m.TextureFile);
            // A repeat of zero or less is not passed on, and the shader keeps the default from its
            // definition.
            if (m.TextureValues[2] > 0.0f)
                SetFloatParam(*color, "U Repeat", m.TextureValues[2]);
            if (m.TextureValues[3] > 0.0f)
                SetFloatParam(*color, "V Repeat", m.TextureValues[3]);
        }
    } else if (proc != std::end(Procedurals)) {
        color = make(tsxSHADERCLASS_COLOR, proc->InternalName);
        if (color) {
            SetColorParam(*color, proc->Color1, m.ProcTexture.data() + proc->Block);
            // The second packed colour starts four bytes after the first. For wood, with its block
            // at 4, the colours are read from bytes 4 to 6 and 8 to 10; the fourth byte of each is
            // skipped.
            SetColorParam(*color, proc->Color2, m.ProcTexture.data() + proc->Block + 4);
        }
    } else {
        color = make(tsxSHADERCLASS_COLOR, "plain color");
        if (color)
            SetColorParam(*color, "Color", m.Color.data());
    }
    fill(tsxSHADERCLASS_COLOR, std::move(color));

    // Byte 3 at 255 asks for "none"; a lower value such as 51 gives "plain transp" with
    // Transparency 51 / 255 = 0.2.
    std::unique_ptr<ShaderInfo> transparency =
        make(tsxSHADERCLASS_TRANSPARENCY, m.Color[3] < 255 ? "plain transp" : "none");
    if (transparency)
        SetFloatParam(*transparency, "Transparency", m.Color[3] / 255.0f);
    fill(tsxSHADERCLASS_TRANSPARENCY, std::move(transparency));

    // A shading type that is not in the table is treated like Phong and gets "plastic".
    const auto refl = std::find_if(std::begin(Reflectances), std::end(Reflectances),
                                   [&](const auto& r) { return r.ShadingType == m.ShadingType; });
    std::unique_ptr<ShaderInfo> reflectance =
        make(tsxSHADERCLASS_REFLECTANCE,
             refl != std::end(Reflectances) ? refl->InternalName : "plastic");
    if (reflectance) {
        SetFloatParam(*reflectance, "Ambient", m.SurfaceProps[0]);
        SetFloatParam(*reflectance, "Diffuse", m.SurfaceProps[1]);
        SetFloatParam(*reflectance, "Specular", m.SurfaceProps[2]);
    }
    fill(tsxSHADERCLASS_REFLECTANCE, std::move(reflectance));

    std::unique_ptr<ShaderInfo> displacement =
        make(tsxSHADERCLASS_DISPLACEMENT, m.BumpFile.empty() ? "none" : "bump map");
    if (displacement)
        SetTextParam(*displacement, "File Name", m.BumpFile);
    fill(tsxSHADERCLASS_DISPLACEMENT, std::move(displacement));
}

// Removes the material and the handles of its slot infos, and does nothing for an unknown handle.
// Scene nodes are not searched for slots that refer to it; RemoveMaterial does that before calling
// here.
void Model::DestroyMaterial(tsxMATERIAL handle)
{
    const auto it = Materials.find(handle);
    if (it == Materials.end())
        return;
    for (auto& slot : it->second->Slots)
        if (slot)
            Unregister(*slot);
    Materials.erase(it);
}

// Acts only on infos in ModuleInfos, the ones that stand alone. An info that sits in a material
// slot or a layer is not found there and stays.
void Model::DestroyModuleInfo(tsxSHADERINFO handle)
{
    const auto it = ModuleInfos.find(handle);
    if (it == ModuleInfos.end())
        return;
    Unregister(*it->second);
    ModuleInfos.erase(it);
}

tsxGNODE Model::AddNode(tsxGNODE parent, int32_t type, const std::string& name)
{
    // The parent is checked before a handle is issued, so a failed call changes nothing. Its type
    // is not checked: a polyhedron, camera or light can have children as well as a group.
    Node* parentNode = nullptr;
    if (parent) {
        const auto it = Nodes.find(parent);
        if (it == Nodes.end())
            return 0;
        parentNode = it->second.get();
    }
    auto node = std::make_unique<Node>();
    node->Handle = NewHandle();
    node->Type = type;
    // The cut leaves room for the terminating zero in a name buffer of tsxNAME_BUFFER_SIZE. It
    // counts bytes, so a multi-byte character at the limit can be split.
    node->Name = name.substr(0, tsxNAME_BUFFER_SIZE - 1);
    node->Parent = parent;
    const tsxGNODE handle = node->Handle;
    (parentNode ? parentNode->Children : TopNodes).push_back(handle);
    Nodes[handle] = std::move(node);
    return handle;
}

void Model::RemoveNode(tsxGNODE handle)
{
    const auto it = Nodes.find(handle);
    if (it == Nodes.end())
        return;
    // A copy is needed because each recursive call erases the child from this node's own Children,
    // which would upset a loop over the original.
    const std::vector<tsxGNODE> children = it->second->Children;
    for (const tsxGNODE child : children)
        RemoveNode(child);
    // A top-level node has parent 0, which is not found in Nodes, so its handle is taken out of
    // TopNodes instead.
    const auto parent = Nodes.find(it->second->Parent);
    std::vector<tsxGNODE>& siblings = parent != Nodes.end() ? parent->second->Children : TopNodes;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    // Comparing with this one handle is enough for the whole subtree, since the recursion makes
    // the same test for each descendant.
    if (Selection == handle)
        Selection = 0;
    Nodes.erase(handle);
}

bool Model::RemoveMaterial(tsxMATERIAL handle)
{
    // The active material must stay because ActiveMaterial looks it up with at(), which throws
    // when the entry is gone.
    if (handle == Active || !Materials.count(handle))
        return false;
    // Slots are stripped from the nodes before the material goes, so no node is left with the
    // handle of a destroyed material. Other slots keep their order and indices.
    for (auto& [h, node] : Nodes)
        std::erase_if(node->Slots, [&](const auto& slot) { return slot.second == handle; });
    DestroyMaterial(handle);
    return true;
}

// --- The process's model ---

namespace {

// The holder is never destroyed: a module that calls the host from its own static destructors
// at process exit must still find a host, whatever the order in which libraries wind down.
std::unique_ptr<Model>& Instance()
{
    static auto* model = new std::unique_ptr<Model>();
    return *model;
}

void Install(std::vector<Shader> catalogue, std::string source)
{
    // The new model is fully built before the old one is released, so an exception while building
    // leaves the old model in place. Afterwards, pointers and references into the old model are
    // dead, and its log, counters and faults are gone with it.
    Instance() = std::make_unique<Model>(std::move(catalogue), std::move(source));
}

} // namespace

// The first use of the host builds the model with the default catalogue, so no explicit set-up
// call is needed. Reset stores the model through Instance and not through State, which keeps this
// from calling itself.
Model& State()
{
    if (!Instance())
        Reset();
    return *Instance();
}

// --- Control API ---

void Reset()
{
    std::string source;
    std::vector<Shader> catalogue = DefaultCatalogue(source);
    Install(std::move(catalogue), std::move(source));
}

bool ResetWithCatalogue(const std::string& json, std::string* error)
{
    try {
        // Parsing throws before Install is reached, so a bad text never leaves a half-made
        // catalogue. The handler then starts afresh with the default one instead of keeping the
        // previous model.
        Install(ParseCatalogue(json), "text");
        return true;
    } catch (const std::exception& e) {
        Reset();
        if (error)
            *error = e.what();
        return false;
    }
}

std::string CatalogueSource()
{
    return State().CatalogueSource;
}

const std::vector<Shader>& Shaders()
{
    return State().Catalogue;
}

const Shader* FindShader(tsxSHADER shader)
{
    return State().FindShader(shader);
}

tsxSHADER FindShaderByInternalName(const std::string& internalName, int32_t shaderClass)
{
    return State().FindByInternalName(internalName, shaderClass);
}

tsxMATERIAL NewHostMaterial()
{
    Model& model = State();
    Material& material = model.AddMaterial(false);
    model.ShadersFromProps(material, false);
    return material.Handle;
}

Material* FindMaterial(tsxMATERIAL material)
{
    Model& model = State();
    const auto it = model.Materials.find(material);
    return it == model.Materials.end() ? nullptr : it->second.get();
}

Material& ActiveMaterial()
{
    Model& model = State();
    return *model.Materials.at(model.Active);
}

bool SetActiveMaterial(tsxMATERIAL material)
{
    Model& model = State();
    const Material* source = FindMaterial(material);
    if (!source)
        return false;
    // Copying the active material onto itself would only replace its shader infos with equal ones
    // under new handles, and handles already given out would go dead. The source is still recorded
    // below.
    if (source->Handle != model.Active)
        model.AssignMaterial(ActiveMaterial(), *source);
    model.ActiveSource = material;
    return true;
}

tsxMATERIAL ActiveMaterialSource()
{
    return State().ActiveSource;
}

ShaderInfo* SetMaterialShader(tsxMATERIAL material, tsxSHADER shader)
{
    Model& model = State();
    Material* target = FindMaterial(material);
    const Shader* found = model.FindShader(shader);
    // All checks come before MakeInfo, so a refused call issues no handles. The class test also
    // guards SetSlot, which uses the class as an index.
    if (!target || !found || !IsSlotClass(found->Class))
        return nullptr;
    auto info = model.MakeInfo(shader, false);
    ShaderInfo* ref = info.get();
    // A material that had no box gets one with just this slot filled, so it is not valid until the
    // other three are set.
    target->HasShaderBox = true;
    model.SetSlot(*target, std::move(info));
    return ref;
}

bool ClearMaterialSlot(tsxMATERIAL material, int32_t slot)
{
    Material* target = FindMaterial(material);
    if (!target || slot < 1 || slot > 4)
        return false;
    std::unique_ptr<ShaderInfo>& info = target->Slots[static_cast<size_t>(slot - 1)];
    // The handles go first, while the info still exists to be walked. Clearing a slot that is
    // already empty succeeds and changes nothing.
    if (info)
        State().Unregister(*info);
    info.reset();
    return true;
}

bool RemoveShaderBox(tsxMATERIAL material)
{
    Material* target = FindMaterial(material);
    if (!target)
        return false;
    // Each slot is emptied through ClearMaterialSlot so that the handles of its infos are
    // withdrawn too; the flag alone would leave them live.
    for (int32_t slot = 1; slot <= 4; ++slot)
        ClearMaterialSlot(material, slot);
    target->HasShaderBox = false;
    return true;
}

bool ClearNestedInfo(tsxPARAMVALUE value)
{
    ParamValue* target = FindParamValue(value);
    if (!target)
        return false;
    // As with slots, the nested info's handles are withdrawn before it is freed. A value without a
    // nested info, including one of another type, also gives true.
    if (target->Nested)
        State().Unregister(*target->Nested);
    target->Nested.reset();
    return true;
}

ShaderInfo* FindShaderInfo(tsxSHADERINFO info)
{
    Model& model = State();
    const auto it = model.Infos.find(info);
    return it == model.Infos.end() ? nullptr : it->second;
}

ParamValue* FindParamValue(tsxPARAMVALUE value)
{
    Model& model = State();
    const auto it = model.Values.find(value);
    return it == model.Values.end() ? nullptr : it->second;
}

tsxGNODE AddGroup(tsxGNODE parent, const std::string& name)
{
    return State().AddNode(parent, tsxSOBJTYPE_GROUP, name);
}

tsxGNODE AddPolyhedron(tsxGNODE parent, const std::string& name)
{
    return State().AddNode(parent, tsxSOBJTYPE_POLYHEDRON, name);
}

tsxGNODE AddCamera(tsxGNODE parent, const std::string& name)
{
    return State().AddNode(parent, tsxSOBJTYPE_CAMERA, name);
}

tsxGNODE AddLight(tsxGNODE parent, const std::string& name)
{
    return State().AddNode(parent, tsxSOBJTYPE_LIGHT, name);
}

Node* FindNode(tsxGNODE node)
{
    Model& model = State();
    const auto it = model.Nodes.find(node);
    return it == model.Nodes.end() ? nullptr : it->second.get();
}

bool SetNodeType(tsxGNODE node, int32_t typeCode)
{
    Node* target = FindNode(node);
    if (!target)
        return false;
    target->Type = typeCode;
    return true;
}

bool AddMaterialSlot(tsxGNODE polyhedron, int32_t index, tsxMATERIAL material)
{
    Node* node = FindNode(polyhedron);
    // Only the low 8 bits of the type are compared, so a polyhedron whose higher bits were set by
    // SetNodeType is still accepted. Negative indices are refused.
    if (!node || (node->Type & 0xFF) != tsxSOBJTYPE_POLYHEDRON || !FindMaterial(material) ||
        index < 0)
        return false;
    for (const auto& slot : node->Slots)
        if (slot.first == index)
            return false;
    node->Slots.emplace_back(index, material);
    return true;
}

void SetSelection(tsxSOBJ object)
{
    // The handle is stored as given, without a look-up; RemoveNode sets it back to 0 when the
    // selected node goes.
    State().Selection = object;
}

tsxSOBJ Selection()
{
    return State().Selection;
}

std::vector<tsxGNODE> SceneRoots()
{
    return State().TopNodes;
}

bool RemoveNode(tsxGNODE node)
{
    if (!FindNode(node))
        return false;
    State().RemoveNode(node);
    return true;
}

bool RemoveMaterial(tsxMATERIAL material)
{
    return State().RemoveMaterial(material);
}

void SetMainViewHwnd(tsxHWND hwnd)
{
    State().MainView = hwnd;
}

int RefreshCount()
{
    return State().Refreshes;
}

int RenderCount()
{
    return State().Renders;
}

int PaintCount()
{
    return State().Paints;
}

int LiveModuleMaterials()
{
    // Host-owned and module-made materials share one map, so the module's own are counted by their
    // flag. The active material is host-owned and does not add to the count.
    const auto& materials = State().Materials;
    return static_cast<int>(std::count_if(materials.begin(), materials.end(),
                                          [](const auto& m) { return m.second->ModuleMade; }));
}

int LiveModuleShaderInfos()
{
    return static_cast<int>(State().ModuleInfos.size());
}

std::vector<tsxMATERIAL> LiveMaterials()
{
    std::vector<tsxMATERIAL> handles;
    for (const auto& [handle, material] : State().Materials)
        handles.push_back(handle);
    return handles;
}

std::vector<tsxSHADERINFO> ModuleShaderInfos()
{
    std::vector<tsxSHADERINFO> handles;
    for (const auto& [handle, info] : State().ModuleInfos)
        handles.push_back(handle);
    return handles;
}

int UnknownHandleCalls()
{
    return State().UnknownCalls;
}

int DestroyedHandleCalls()
{
    return State().DestroyedCalls;
}

int ForeignDestroyCalls()
{
    return State().ForeignDestroys;
}

int BadHandleCalls()
{
    const Model& model = State();
    return model.UnknownCalls + model.DestroyedCalls + model.ForeignDestroys;
}

const std::vector<Call>& CallLog()
{
    return State().Log;
}

void ClearCallLog()
{
    // The log and the per-operation counts are cleared together so that both describe the same
    // span of calls. The bad-handle, refresh, render and paint counters run on until a reset.
    State().Log.clear();
    State().CallCounts.clear();
}

std::map<std::string, int> CallCounts()
{
    return State().CallCounts;
}

std::vector<std::string> CallNames()
{
    std::vector<std::string> names;
    for (const Call& call : State().Log)
        names.push_back(call.Name);
    return names;
}

int CountCalls(const std::string& name)
{
    const auto& log = State().Log;
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const Call& c) { return c.Name == name; }));
}

namespace {

Fault& FaultOf(const std::string& operation)
{
    // The name is checked before the map access, because operator[] creates an entry and a
    // misspelt name would otherwise become a fault that could not fire.
    if (!IsOperation(operation))
        throw std::invalid_argument("no host operation is named '" + operation + "'");
    return State().Faults[operation];
}

} // namespace

void FailAlways(const std::string& operation)
{
    FaultOf(operation).Always = true;
}

void FailOnCall(const std::string& operation, int n)
{
    if (n < 1)
        throw std::invalid_argument("the failing call of '" + operation + "' must be 1 or later");
    // Sets the countdown anew, replacing an earlier one for the operation. It does not lift an
    // Always set by FailAlways; ClearFaults removes both.
    FaultOf(operation).Countdown = n;
}

void ClearFaults()
{
    State().Faults.clear();
}

} // namespace SimHost
