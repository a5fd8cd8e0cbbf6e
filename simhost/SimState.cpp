// The scene loader and the state writer; both formats are described in SimHost.h.
#include "SimJson.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace SimHost {

namespace {

// Nesting limit of scene nodes and of nested shader infos in a scene file.
constexpr int MaxDepth = 200;

// Scene object types by name, as scene files and the state name them.
struct NodeType {
    const char* Name;
    int32_t Code;
};
// Used in both directions: NodeTypeName turns a code into a name for the state, ReadNode turns a
// name into a code. A row added here works for both, but the message in ReadNode lists the names
// by hand.
constexpr NodeType NodeTypes[] = {{"group", tsxSOBJTYPE_GROUP},
                                  {"polyhedron", tsxSOBJTYPE_POLYHEDRON},
                                  {"camera", tsxSOBJTYPE_CAMERA},
                                  {"light", tsxSOBJTYPE_LIGHT}};

// Compares the low byte alone, so a code with higher bits set still gets its name. "other" is not
// in the table and ReadNode would refuse it as a 'type'; NodeJson therefore writes the full number
// as 'typeCode' too.
const char* NodeTypeName(int32_t code)
{
    for (const NodeType& t : NodeTypes)
        if (t.Code == (code & 0xFF))
            return t.Name;
    return "other";
}

std::string Hex(const uint8_t* bytes, size_t count)
{
    std::string text;
    // Two digits and the terminating zero that snprintf writes.
    char pair[3];
    for (size_t k = 0; k < count; ++k) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[k]);
        text += pair;
    }
    return text;
}

template <size_t N> json Floats(const std::array<float, N>& values)
{
    json list = json::array();
    for (const float v : values)
        list.push_back(TidyFloat(v));
    return list;
}

// --- Writing ---

json InfoJson(const Model& model, const ShaderInfo& info);

// Calls InfoJson for a nested shader info, which calls back here for that info's parameters; the
// recursion ends at infos without nested ones. A shader-info parameter that holds nothing is
// written as null, the form ReadParamValue accepts for the same state.
json ParamJson(const Model& model, const ParamValue& value)
{
    json param = {{"handle", value.Handle}, {"name", value.Name}, {"type", value.Type}};
    if (value.Type == tsxPARAM_TEXT)
        param["value"] = value.Text;
    else if (value.Type == tsxPARAM_SHADERINFO)
        param["value"] = value.Nested ? InfoJson(model, *value.Nested) : json(nullptr);
    else
        param["value"] = ValueJson(value.Type, value.Data);
    return param;
}

// An info whose shader handle is not in the catalogue is still written, with null for both names.
// Its class comes from the info itself, so it does not depend on the lookup.
json InfoJson(const Model& model, const ShaderInfo& info)
{
    const Shader* shader = model.FindShader(info.Shader);
    json params = json::array();
    for (const auto& value : info.Params)
        params.push_back(ParamJson(model, *value));
    return {{"handle", info.Handle},
            {"shader", shader ? json(shader->Name) : json(nullptr)},
            {"internal", shader ? json(shader->InternalName) : json(nullptr)},
            {"class", info.Class},
            {"moduleMade", info.ModuleMade},
            {"params", std::move(params)}};
}

// Uses the keys that ReadMaterial looks for, so a key renamed here must be renamed there. The
// handle, 'moduleMade' and 'shaderBoxValid' are output only. Empty slots are written as null to
// keep positions: entry k of 'shaders' is the slot of class k + 1.
json MaterialJson(const Model& model, const Material& m)
{
    json shaders = json::array();
    for (const auto& slot : m.Slots)
        shaders.push_back(slot ? InfoJson(model, *slot) : json(nullptr));
    return {
        {"handle", m.Handle},
        {"moduleMade", m.ModuleMade},
        {"shading", m.ShadingType},
        {"faceting", m.FacetingType},
        {"autofacet", m.AutofacetAngle},
        {"color", m.Color},
        {"surface", Floats(m.SurfaceProps)},
        {"ior", TidyFloat(m.Ior)},
        {"texture",
         {{"type", m.TextureType},
          {"file", m.TextureFile},
          {"values", Floats(m.TextureValues)},
          {"flags", m.TextureFlags}}},
        {"bump", {{"file", m.BumpFile}, {"values", Floats(m.BumpValues)}, {"flags", m.BumpFlags}}},
        {"environment", {{"file", m.EnvrFile}, {"flags", m.EnvrFlags}}},
        {"procedural", Hex(m.ProcTexture.data(), m.ProcTexture.size())},
        {"shaderBox", m.HasShaderBox},
        {"shaderBoxValid", m.ShaderBoxValid()},
        {"shaders", std::move(shaders)},
    };
}

// Writes the subtree by recursion. Each handle in Children must be in Nodes, or at() throws. A
// slot gives its material as a handle here, whereas a scene file gives it as a name from its
// 'materials', so this output is not a loadable scene as it stands.
json NodeJson(const Model& model, const Node& node)
{
    json slots = json::array();
    for (const auto& [index, material] : node.Slots)
        slots.push_back({{"index", index}, {"material", material}});
    json children = json::array();
    for (const tsxGNODE child : node.Children)
        children.push_back(NodeJson(model, *model.Nodes.at(child)));
    return {{"handle", node.Handle},     {"type", NodeTypeName(node.Type)},
            {"typeCode", node.Type},     {"name", node.Name},
            {"slots", std::move(slots)}, {"children", std::move(children)}};
}

// The names from the top level down to the node.
json NodePath(const Model& model, tsxGNODE handle)
{
    // Climbs from the node by Parent, putting each name in front: for C inside B inside A the list
    // grows as [C], [B, C], [A, B, C]. The climb ends at the first handle that is not a node; a
    // top node's parent is 0, and handles start at 0x100. An unknown handle gives an empty list.
    std::vector<std::string> names;
    for (auto it = model.Nodes.find(handle); it != model.Nodes.end();
         it = model.Nodes.find(it->second->Parent))
        names.insert(names.begin(), it->second->Name);
    return names;
}

json CountersJson(const Model& model)
{
    // Materials holds the host's own and the module-made ones together, so the latter are counted
    // by their flag. ModuleInfos holds module-made infos alone, and its size is enough.
    const auto moduleMaterials = std::count_if(model.Materials.begin(), model.Materials.end(),
                                               [](const auto& m) { return m.second->ModuleMade; });
    // 'badHandleCalls' is a sum, not a counter of its own: 2 unknown, 1 destroyed and 1 foreign
    // call give 4. A new kind of bad call has to be added to the sum as well.
    return {{"liveModuleMaterials", moduleMaterials},
            {"liveModuleShaderInfos", model.ModuleInfos.size()},
            {"unknownHandleCalls", model.UnknownCalls},
            {"destroyedHandleCalls", model.DestroyedCalls},
            {"foreignDestroyCalls", model.ForeignDestroys},
            {"badHandleCalls", model.UnknownCalls + model.DestroyedCalls + model.ForeignDestroys},
            {"refreshes", model.Refreshes},
            {"renders", model.Renders},
            {"paints", model.Paints}};
}

// --- Reading ---

const json* Member(const json& object, const char* key)
{
    // Null means that the key is missing; a key given as JSON null yields a pointer to that null
    // value. ReadParamValue relies on the difference. The pointer leads into the object and is
    // good only while that object lives unchanged.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void Read(const json& v, int32_t& field, const std::string& where)
{
    // The type is tested first because get on a text would throw the library's own error, without
    // the place in the file. A number written as 3.0 counts as floating-point and is refused.
    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
        Fail(where, "a 32-bit integer is expected");
    field = v.get<int32_t>();
}

template <typename T>
requires(std::is_unsigned_v<T>) void Read(const json& v, T& field, const std::string& where)
{
    // Serves the unsigned widths with the limit taken from the field's type: for a uint8_t, 255
    // passes and 256 fails. bool also counts as unsigned, but its own non-template overload below
    // is preferred for it.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 ||
        v.get<int64_t>() > std::numeric_limits<T>::max())
        Fail(where, "an integer from 0 to " + std::to_string(std::numeric_limits<T>::max()) +
                        " is expected");
    field = static_cast<T>(v.get<int64_t>());
}

void Read(const json& v, bool& field, const std::string& where)
{
    if (!v.is_boolean())
        Fail(where, "true or false is expected");
    field = v.get<bool>();
}

void Read(const json& v, float& field, const std::string& where)
{
    // Goes through the same conversion as a float parameter of a shader, so both accept the same
    // JSON forms. ValueBytes gives the value as little-endian bytes; they are put together to 32
    // bits and reinterpreted as a float, not converted as a number.
    field = std::bit_cast<float>(GetU32LE(ValueBytes(tsxPARAM_FLOAT, v, where).data()));
}

void Read(const json& v, std::string& field, const std::string& where)
{
    if (!v.is_string())
        Fail(where, "a text is expected");
    field = v.get<std::string>();
}

template <typename T, size_t N>
void Read(const json& v, std::array<T, N>& field, const std::string& where)
{
    // The length must match exactly; a shorter list is not filled up. The elements go to the
    // overload for T, and an error in one of them names the array, not the index.
    if (!v.is_array() || v.size() != N)
        Fail(where, "an array of " + std::to_string(N) + " values is expected");
    for (size_t k = 0; k < N; ++k)
        Read(v[k], field[k], where);
}

// Reads object[key] into field when the key is there.
template <typename T>
void Optional(const json& object, const char* key, T& field, const std::string& where)
{
    // A missing key leaves the field as it was, which is how defaults survive a sparse scene file.
    // A key given as null is not missing: it goes to Read, and the readers for numbers, texts,
    // flags and arrays of them refuse it or pass it on to ValueBytes.
    if (const json* v = Member(object, key))
        Read(*v, field, where + " '" + key + "'");
}

// Returns its argument so that the check can stand inside a call, as ReadMaterial does for its
// parts.
const json& Object(const json& v, const std::string& where)
{
    if (!v.is_object())
        Fail(where, "an object is expected");
    return v;
}

void ReadProcedural(const json& v, Material& m, const std::string& where)
{
    // Anything but a text becomes an empty one and fails the length test below. Both tests come
    // before the conversion because stoul would skip blanks and take a sign; after them, each pair
    // is two plain digits, such as "1f" for 31, and the field is still untouched on failure.
    const std::string hex = v.is_string() ? v.get<std::string>() : std::string();
    if (hex.size() != 2 * m.ProcTexture.size() ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        Fail(where, std::to_string(m.ProcTexture.size()) + " bytes as hexadecimal are expected");
    for (size_t k = 0; k < m.ProcTexture.size(); ++k)
        m.ProcTexture[k] = static_cast<uint8_t>(std::stoul(hex.substr(2 * k, 2), nullptr, 16));
}

// Builds the new scene in the model beside the old one and notes what it made, so that a failure
// at any point of the reading can be taken back. Meant for one load: the names and lists below
// belong to a single scene file.
class SceneReader {
public:
    explicit SceneReader(Model& model) : M(model) {}

    void Read(const json& root);
    // Takes away everything read so far (after a failure).
    void Undo();

private:
    std::unique_ptr<ShaderInfo> ReadInfo(const json& v, int32_t shaderClass,
                                         const std::string& where, int depth);
    void ReadParamValue(ShaderInfo& info, const json& item, const std::string& where, int depth);
    void ReadShaders(const json& v, Material& m, const std::string& where);
    tsxMATERIAL ReadMaterial(const json& v, const std::string& where);
    void ReadNode(const json& v, tsxGNODE parent, const std::string& where, int depth);
    tsxGNODE FindPath(const json& v, const std::string& where) const;

    Model& M;
    // Material names of the scene file with the handles made for them. Slots and 'active' refer to
    // materials through this map, so it must be filled before either is read.
    std::map<std::string, tsxMATERIAL> Named;
    std::vector<tsxMATERIAL> NewMaterials;
    // Top nodes alone, since RemoveNode takes the subtree along. Also tells new top nodes from old
    // ones while both are in the model, and is where FindPath starts.
    std::vector<tsxGNODE> NewRoots;
};

// The class passed in is a default that a 'class' key overrides, which is why ReadShaders checks
// the result against the slot. The info starts as MakeInfo builds it, and 'params' changes just
// the parameters it names. The caller owns the result and must unregister it before dropping it.
std::unique_ptr<ShaderInfo> SceneReader::ReadInfo(const json& v, int32_t shaderClass,
                                                  const std::string& where, int depth)
{
    // The outermost info has depth 0, so depth 200 is still read and 201 fails. The limit keeps a
    // deeply nested file from exhausting the stack, as ReadInfo and ReadParamValue call each
    // other.
    if (depth > MaxDepth)
        Fail(where, "shader infos nest deeper than " + std::to_string(MaxDepth));
    Object(v, where);
    std::string internal;
    const json* name = Member(v, "internal");
    if (!name)
        Fail(where, "a text 'internal' is expected");
    // The qualifier is needed: inside the class, the member Read hides the free overloads.
    SimHost::Read(*name, internal, where + " 'internal'");
    Optional(v, "class", shaderClass, where);
    const tsxSHADER shader = M.FindByInternalName(internal, shaderClass);
    if (!shader)
        Fail(where,
             "no installed shader '" + internal + "' of class " + std::to_string(shaderClass));
    std::unique_ptr<ShaderInfo> info = M.MakeInfo(shader, false);
    const std::string at = where + " '" + internal + "'";
    try {
        if (const json* params = Member(v, "params")) {
            if (!params->is_array())
                Fail(at, "'params' must be an array");
            for (const json& item : *params)
                ReadParamValue(*info, item, at, depth);
        }
    } catch (...) {
        // The model's lookup maps hold plain pointers to the info and its parameters. The
        // unique_ptr frees the objects on the way out but does not clear those maps, so the
        // handles are forgotten first.
        M.Unregister(*info);
        throw;
    }
    return info;
}

void SceneReader::ReadParamValue(ShaderInfo& info, const json& item, const std::string& where,
                                 int depth)
{
    Object(item, where);
    std::string name;
    const json* nameValue = Member(item, "name");
    const json* value = Member(item, "value");
    if (!nameValue || !value)
        Fail(where, "a parameter needs a 'name' and a 'value'");
    SimHost::Read(*nameValue, name, where);
    // Points into the info, so the value is written in place. When a file names a parameter twice,
    // the later entry replaces the earlier one.
    ParamValue* target = info.Param(name);
    const std::string at = where + " parameter '" + name + "'";
    if (!target)
        Fail(at, "the shader has no such parameter");
    if (target->Type == tsxPARAM_TEXT) {
        SimHost::Read(*value, target->Text, at);
    } else if (target->Type == tsxPARAM_SHADERINFO) {
        // The info already there goes before the new one is read: first its handles, then the
        // object, as Unregister needs it alive. If ReadInfo then throws, the parameter is simply
        // empty and the enclosing ReadInfo cleans up the rest.
        if (target->Nested)
            M.Unregister(*target->Nested);
        target->Nested.reset();
        if (!value->is_null())
            target->Nested = ReadInfo(*value, 0, at, depth + 1);
    } else {
        target->Data = ValueBytes(target->Type, *value, at);
    }
}

// Replaces the slots that the array covers and leaves the others as ShadersFromProps filled them.
// With [null, X], slot 1 is emptied, slot 2 gets X, and slots 3 and 4 keep their shaders.
void SceneReader::ReadShaders(const json& v, Material& m, const std::string& where)
{
    if (!v.is_array() || v.size() > m.Slots.size())
        Fail(where, "an array of at most 4 slots is expected");
    for (size_t k = 0; k < v.size(); ++k) {
        const int32_t slotClass = static_cast<int32_t>(k + 1);
        const std::string at = where + " slot " + std::to_string(slotClass);
        if (m.Slots[k])
            M.Unregister(*m.Slots[k]);
        m.Slots[k].reset();
        if (v[k].is_null())
            continue;
        std::unique_ptr<ShaderInfo> info = ReadInfo(v[k], slotClass, at, 0);
        // Can differ when the entry has a 'class' of its own. The info is not in the slot yet, so
        // nothing else would forget its handles when Fail throws.
        if (info->Class != slotClass) {
            M.Unregister(*info);
            Fail(at, "the shader's class is not the slot's");
        }
        m.Slots[k] = std::move(info);
    }
}

tsxMATERIAL SceneReader::ReadMaterial(const json& v, const std::string& where)
{
    Object(v, where);
    Material& m = M.AddMaterial(false);
    // Noted before any field is read, so that Undo finds the material even if the first field is
    // bad.
    NewMaterials.push_back(m.Handle);
    Optional(v, "shading", m.ShadingType, where);
    Optional(v, "faceting", m.FacetingType, where);
    Optional(v, "autofacet", m.AutofacetAngle, where);
    Optional(v, "color", m.Color, where);
    Optional(v, "surface", m.SurfaceProps, where);
    Optional(v, "ior", m.Ior, where);
    // A part of the material given as an object of its own.
    auto part = [&](const char* key, auto&& read) {
        if (const json* p = Member(v, key)) {
            const std::string at = where + " '" + key + "'";
            read(Object(*p, at), at);
        }
    };
    part("texture", [&](const json& t, const std::string& at) {
        Optional(t, "type", m.TextureType, at);
        Optional(t, "file", m.TextureFile, at);
        Optional(t, "values", m.TextureValues, at);
        Optional(t, "flags", m.TextureFlags, at);
    });
    part("bump", [&](const json& b, const std::string& at) {
        Optional(b, "file", m.BumpFile, at);
        Optional(b, "values", m.BumpValues, at);
        Optional(b, "flags", m.BumpFlags, at);
    });
    part("environment", [&](const json& e, const std::string& at) {
        Optional(e, "file", m.EnvrFile, at);
        Optional(e, "flags", m.EnvrFlags, at);
    });
    if (const json* p = Member(v, "procedural"))
        ReadProcedural(*p, m, where + " 'procedural'");
    // A shader box is the default. Without one, ShadersFromProps is skipped, and 'shaders' may be
    // present only as an empty array or one of nulls, the way MaterialJson writes empty slots.
    bool box = true;
    Optional(v, "shaderBox", box, where);
    const json* shaders = Member(v, "shaders");
    if (!box) {
        if (shaders &&
            (!shaders->is_array() || !std::all_of(shaders->begin(), shaders->end(),
                                                  [](const json& slot) { return slot.is_null(); })))
            Fail(where, "a material without a shader box has no shaders");
        return m.Handle;
    }
    // Must follow the reading of the properties, from which it derives the shaders, and precede
    // ReadShaders, whose entries override the derived ones.
    M.ShadersFromProps(m, false);
    if (shaders)
        ReadShaders(*shaders, m, where + " 'shaders'");
    return m.Handle;
}

void SceneReader::ReadNode(const json& v, tsxGNODE parent, const std::string& where, int depth)
{
    if (depth > MaxDepth)
        Fail(where, "nodes nest deeper than " + std::to_string(MaxDepth));
    Object(v, where);
    int32_t type = 0;
    // 'typeCode' wins over 'type' and may be any 32-bit integer, which allows types without a name
    // in the table. With neither key the name stays empty, matches no row and fails.
    if (const json* code = Member(v, "typeCode")) {
        SimHost::Read(*code, type, where + " 'typeCode'");
    } else {
        std::string name;
        Optional(v, "type", name, where);
        const auto it = std::find_if(std::begin(NodeTypes), std::end(NodeTypes),
                                     [&](const NodeType& t) { return name == t.Name; });
        if (it == std::end(NodeTypes))
            Fail(where, "'type' must be group, polyhedron, camera or light (or give 'typeCode')");
        type = it->Code;
    }
    std::string name;
    Optional(v, "name", name, where);
    // The node joins the model before its slots and children are read, because children need its
    // handle as their parent. A top node is noted at once for Undo; a lower one goes with its top
    // node.
    const tsxGNODE node = M.AddNode(parent, type, name);
    if (!parent)
        NewRoots.push_back(node);
    const std::string at = where + " '" + name + "'";
    if (const json* slots = Member(v, "slots")) {
        if ((type & 0xFF) != tsxSOBJTYPE_POLYHEDRON)
            Fail(at, "only a polyhedron has material slots");
        if (!slots->is_array())
            Fail(at, "'slots' must be an array");
        Node& n = *M.Nodes.at(node);
        for (const json& slot : *slots) {
            Object(slot, at + " slot");
            int32_t index = 0;
            std::string material;
            // Checked first because operator[] on a const object must not be used with a missing
            // key.
            if (!Member(slot, "index") || !Member(slot, "material"))
                Fail(at, "a slot needs an 'index' and a 'material'");
            SimHost::Read(slot["index"], index, at + " slot 'index'");
            SimHost::Read(slot["material"], material, at + " slot 'material'");
            const auto found = Named.find(material);
            if (found == Named.end())
                Fail(at, "no material named '" + material + "'");
            // Indexes may come in any order and with gaps: 2 then 0 is accepted, a second 2 is
            // not.
            if (index < 0 || std::any_of(n.Slots.begin(), n.Slots.end(),
                                         [&](const auto& s) { return s.first == index; }))
                Fail(at, "slot index " + std::to_string(index) + " is negative or repeated");
            n.Slots.emplace_back(index, found->second);
        }
    }
    if (const json* children = Member(v, "children")) {
        if (!children->is_array())
            Fail(at, "'children' must be an array");
        for (const json& child : *children)
            ReadNode(child, node, at + " child", depth + 1);
    }
}

tsxGNODE SceneReader::FindPath(const json& v, const std::string& where) const
{
    if (!v.is_array() || v.empty())
        Fail(where, "a path of node names is expected");
    // Starts from the new top nodes, not from TopNodes, which still holds the old scene at this
    // point; an old node of the same name is thus never found. Among siblings with equal names the
    // first one wins. For ["A", "B"], A is sought among the new roots and B among A's children.
    const std::vector<tsxGNODE>* level = &NewRoots;
    tsxGNODE found = 0;
    for (const json& step : v) {
        if (!step.is_string())
            Fail(where, "a path of node names is expected");
        const auto it = std::find_if(level->begin(), level->end(), [&](tsxGNODE h) {
            return M.Nodes.at(h)->Name == step.get<std::string>();
        });
        if (it == level->end())
            Fail(where, "no node '" + step.get<std::string>() + "' on the path");
        found = *it;
        level = &M.Nodes.at(found)->Children;
    }
    return found;
}

// Materials come first because slots name them, and nodes come before the selection path that
// leads through them. Old nodes are removed last, over a copy of TopNodes, since RemoveNode
// changes that list. A file without 'scene' therefore leaves the scene empty, while one without
// 'active' leaves the active material as it is.
void SceneReader::Read(const json& root)
{
    Object(root, "scene file");
    if (const json* materials = Member(root, "materials")) {
        Object(*materials, "'materials'");
        for (const auto& [name, value] : materials->items())
            Named[name] = ReadMaterial(value, "material '" + name + "'");
    }
    if (const json* scene = Member(root, "scene")) {
        if (!scene->is_array())
            Fail("'scene'", "an array of nodes is expected");
        for (const json& node : *scene)
            ReadNode(node, 0, "node", 0);
    }
    tsxSOBJ selection = 0;
    if (const json* path = Member(root, "selection"))
        selection = FindPath(*path, "'selection'");
    tsxMATERIAL active = 0;
    if (const json* name = Member(root, "active")) {
        std::string material;
        SimHost::Read(*name, material, "'active'");
        const auto found = Named.find(material);
        if (found == Named.end())
            Fail("'active'", "no material named '" + material + "'");
        active = found->second;
    }

    // Everything is read: the new scene replaces the old one.
    for (const tsxGNODE old : std::vector<tsxGNODE>(M.TopNodes))
        if (std::find(NewRoots.begin(), NewRoots.end(), old) == NewRoots.end())
            M.RemoveNode(old);
    // Set after the removals, because RemoveNode clears a selection inside the removed subtree.
    // Without a 'selection' in the file it becomes 0, nothing selected.
    M.Selection = selection;
    if (active) {
        // Copies the contents and keeps the handle, so a caller that holds the active material's
        // handle sees the new values under it. ActiveSource records which material they came from.
        M.AssignMaterial(*M.Materials.at(M.Active), *M.Materials.at(active));
        M.ActiveSource = active;
    }
}

// Nodes go before materials, so no new slot still refers to a material when it is removed.
// RemoveMaterial does not take the active material, but the new ones are not active: Read copies
// into the active one instead of switching to it.
void SceneReader::Undo()
{
    for (const tsxGNODE node : NewRoots)
        M.RemoveNode(node);
    for (const tsxMATERIAL material : NewMaterials)
        M.RemoveMaterial(material);
}

} // namespace

// Loads into the process-wide model. Returns false with the reason in error, which may be null and
// is not touched on success. The reader is made outside the try block so that the handler can
// still call Undo on it.
bool LoadScene(const std::string& text, std::string* error)
{
    Model& model = State();
    SceneReader reader(model);
    try {
        // The last argument turns the parser's exceptions off; bad text gives a discarded value,
        // reported with a message of our own.
        const json root = json::parse(text, nullptr, false);
        if (root.is_discarded())
            throw std::runtime_error("the scene file is not valid JSON");
        reader.Read(root);
        return true;
    } catch (const std::exception& e) {
        reader.Undo();
        if (error)
            *error = e.what();
        return false;
    }
}

bool LoadSceneFile(const std::string& path, std::string* error)
{
    // Catches what reading the file throws; LoadScene reports its own failures by its result.
    try {
        return LoadScene(JsonFileText(path), error);
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

// Does not change the model. The active material appears twice, in 'materials' and, with its
// source added, under 'active'. Materials and module infos come in order of their handles, as the
// maps keep them.
std::string StateJson(int indent)
{
    const Model& model = State();
    json materials = json::array();
    for (const auto& [handle, material] : model.Materials)
        materials.push_back(MaterialJson(model, *material));
    json infos = json::array();
    for (const auto& [handle, info] : model.ModuleInfos)
        infos.push_back(InfoJson(model, *info));
    json scene = json::array();
    for (const tsxGNODE root : model.TopNodes)
        scene.push_back(NodeJson(model, *model.Nodes.at(root)));
    json selection = nullptr;
    // Stays null when the selection is 0 or not a node in the model.
    if (const auto it = model.Nodes.find(model.Selection); it != model.Nodes.end())
        selection = {{"handle", model.Selection},
                     {"name", it->second->Name},
                     {"path", NodePath(model, model.Selection)}};
    json active = MaterialJson(model, *model.Materials.at(model.Active));
    active["source"] = model.ActiveSource;
    const json state = {
        {"catalogue", model.CatalogueSource}, {"active", std::move(active)},
        {"materials", std::move(materials)},  {"moduleShaderInfos", std::move(infos)},
        {"scene", std::move(scene)},          {"selection", std::move(selection)},
        {"counters", CountersJson(model)},    {"calls", model.CallCounts}};
    // Texts with invalid UTF-8 get replacement characters; by default dump would throw on them and
    // no state would be written. A negative indent gives a single line.
    return state.dump(indent, ' ', false, json::error_handler_t::replace);
}

} // namespace SimHost
