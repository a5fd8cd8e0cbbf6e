// Control API of the simulated host (libtsxapi.so), for tests and the host application.
//
// The host model: an installed shader catalogue, materials (host-owned ones for the active
// material and the scene's slots, module-made ones from tsxMaterialCreate and
// tsxMaterialCreateCopyActive), shader infos with their parameter values, a scene tree, the
// selection and the main view. Every object has a 32-bit handle; handles are never reused, so
// a call with a destroyed handle is told apart from one with a handle that never existed. Such
// calls do nothing, return the operation's failure value and are counted.
//
// Strings the host lends (tsxShaderGetName, tsxShaderGetInternalName, a text value from
// tsxParameterValueGetData) stay valid only until the next call that lends one: they come from
// one buffer that the host overwrites, so a module that keeps such a pointer reads a wrong text.
//
// Material rules of this host: tsxMaterialCreate gives the Material defaults below without a
// shader box. A material without a box refuses shader infos (tsxMaterialSetShaderInfo fails and
// no box appears); tsxMaterialCreateShaderBox and tsxMaterialCreateShadersFromProps make one.
// Shaders from properties fill slot 1 with "texture map" (image texture type with a file name),
// "wood", "marble" or "granite" (procedural kinds 1 to 3) or else "plain color"; slot 2 with "plain
// transp" (Transparency = colour byte 3 / 255) when byte 3 is below 255, else "none"; slot 3 with
// "matte", "plastic" or "metal" by shading type 1, 2, 4, its Ambient, Diffuse and Specular from the
// surface properties; slot 4 with "bump map" when there is a bump file, else "none".
// tsxMaterialCreateShaderBox fills only the empty slots. tsxMaterialFixColor takes colour bytes 0
// to 2 from a "plain color" in slot 1 and byte 3 from a "plain transp" in slot 2.
// tsxMaterialSetActive and tsxPolyhPaint copy the material, so the module may destroy its own
// afterwards. The initial active material has the defaults and a shader box made from them.
//
// The model is single-threaded, like the host's user-interface thread.
//
// Scene files (LoadScene, LoadSceneFile) are JSON; every key is optional:
//   {
//     "materials": {"Red": MATERIAL, ...},          host materials, named for the keys below
//     "scene": [NODE, ...],                          the top-level nodes in the host's order
//     "selection": ["Room", "Table"],                path of node names from the top level
//     "active": "Red"                                its copy becomes the active material
//   }
//   NODE: {"type": "group" | "polyhedron" | "camera" | "light", or "typeCode": full type code,
//          "name": "...", "slots": [{"index": 5, "material": "Red"}, ...] (polyhedra only, in
//          the host's order, indices sparse), "children": [NODE, ...]}
//   MATERIAL (the keys the state writes; handle, moduleMade and shaderBoxValid are ignored):
//         {"shading": 2, "faceting": 2, "autofacet": 30, "color": [255, 255, 255, 255],
//          "surface": [0.1, 0.8, 0.3], "ior": 1.0,
//          "texture": {"type": 4, "file": "...", "values": [4 floats], "flags": 0},
//          "bump": {"file": "...", "values": [5 floats], "flags": 0},
//          "environment": {"file": "...", "flags": 0},
//          "procedural": the 148-byte record as 296 hexadecimal digits,
//          "shaderBox": true (false: a material without a box, whose "shaders" are all null),
//          "shaders": [INFO or null, ...] slots 1 to 4 in order; null empties the slot}
//         The box is first made from the properties (as tsxMaterialCreateShadersFromProps);
//         "shaders" then replaces the slots it names.
//   INFO: {"internal": "checkers", "class": 1 (default: the slot's, or any for a layer),
//          "params": [{"name": "Size", "value": VALUE}, ...]} sets the first parameter of each
//          name; the others keep their defaults.
//   VALUE by the parameter's type: true/false (1); an integer (2 to 6); a number (7, 8); a
//          text (9); an array of 3 numbers (10 to 12) or 4 (13); INFO or null (0, a layer).
// A file that does not load changes nothing and gives the reason (where, and what is wrong).
// A scene that loads replaces the nodes of the old one (their handles count as destroyed);
// materials, module objects and the catalogue stay.
//
// The state (StateJson) is one JSON object:
//   "catalogue": where the catalogue came from (see CatalogueSource),
//   "active": the active material as MATERIAL_STATE, with "source": the handle last made active,
//   "materials": [MATERIAL_STATE, ...] every live material in handle order (the active one too),
//   "moduleShaderInfos": [INFO_STATE, ...] every live module-made shader info,
//   "scene": [NODE_STATE, ...], "selection": {"handle", "name", "path": [names]} or null,
//   "counters": {"liveModuleMaterials", "liveModuleShaderInfos", "unknownHandleCalls",
//                "destroyedHandleCalls", "foreignDestroyCalls", "badHandleCalls", "refreshes",
//                "renders", "paints"},
//   "calls": {"tsxMaterialCreate": 2, ...} calls per operation since ClearCallLog or Reset.
//   MATERIAL_STATE: MATERIAL with every key, and "handle", "moduleMade", "shaderBoxValid";
//          "shaders" holds four entries.
//   INFO_STATE: {"handle", "shader": display name or null, "internal": internal name or null,
//          "class", "moduleMade", "params": [{"handle", "name", "type", "value": VALUE, a
//          nested INFO_STATE for type 0}, ...]}.
//   NODE_STATE: {"handle", "type": as in NODE or "other", "typeCode", "name",
//          "slots": [{"index", "material": handle}], "children": [NODE_STATE, ...]}.
// Floats are written in their shortest decimal form (0.1, not 0.100000001). Texts are the
// host's bytes; bytes that are not UTF-8 are written as U+FFFD.
#pragma once

#include "TsxApi41.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SimHost {

struct ShaderInfo;

// One parameter value of a shader info.
struct ParamValue {
    tsxPARAMVALUE Handle = 0;
    std::string Name;
    int32_t Type = 0;          // tsxPARAM_...
    std::vector<uint8_t> Data; // value bytes, the width of Type (not for text or nested)
    std::string Text;          // tsxPARAM_TEXT
    // tsxPARAM_SHADERINFO; may be empty (owned). Its handles are registered with the host:
    // replace or clear it only through the host API or ClearNestedInfo.
    std::unique_ptr<ShaderInfo> Nested;

    float Float(size_t k = 0) const; // float k of Data, 0.0 when Data is shorter
    void SetFloat(float value, size_t k = 0);
};

// A shader with one value per parameter.
struct ShaderInfo {
    tsxSHADERINFO Handle = 0;
    tsxSHADER Shader = 0; // 0 = no shader set
    int32_t Class = 0;
    bool ModuleMade = false;
    std::vector<std::unique_ptr<ParamValue>> Params; // owned

    ParamValue* Param(const std::string& name) const; // first by name, nullptr if none
};

// Parameter definition of an installed shader.
struct ParamDef {
    std::string Name;
    int32_t Type = 0;
    std::vector<uint8_t> Default; // value bytes
    std::string DefaultText;      // tsxPARAM_TEXT
    int32_t NestedClass = 0;      // tsxPARAM_SHADERINFO: default is the "none" shader of it
};

// An installed shader.
struct Shader {
    tsxSHADER Handle = 0;
    std::string Name;         // display name
    std::string InternalName; // internal name
    int32_t Class = 0;
    std::vector<ParamDef> Params;
};

// A host material with every property the host API sets or reads.
struct Material {
    tsxMATERIAL Handle = 0;
    bool ModuleMade = false;
    int32_t ShadingType = tsxSHADE_PHONG;
    int32_t FacetingType = tsxFACET_AUTO;
    uint8_t AutofacetAngle = 30;
    std::array<uint8_t, 4> Color{255, 255, 255, 255};
    std::array<float, 3> SurfaceProps{0.1f, 0.8f, 0.3f};
    float Ior = 1.0f;
    int32_t TextureType = tsxTEXTURE_NONE;
    std::string TextureFile;
    std::array<float, 4> TextureValues{0.0f, 0.0f, 1.0f, 1.0f};
    uint16_t TextureFlags = 0;
    std::string BumpFile;
    std::array<float, 5> BumpValues{};
    uint16_t BumpFlags = 0;
    std::string EnvrFile;
    uint8_t EnvrFlags = 0;
    std::array<uint8_t, tsxPROCTEXTURE_SIZE> ProcTexture{};
    bool HasShaderBox = false;
    // Slot k holds class k + 1 (owned). Change slots only through the host API,
    // SetMaterialShader, ClearMaterialSlot or RemoveShaderBox, which keep the handles right.
    std::array<std::unique_ptr<ShaderInfo>, 4> Slots;

    bool ShaderBoxValid() const; // a box with all four slots set
};

// A scene node (the scene object and its node share one handle).
struct Node {
    tsxGNODE Handle = 0;
    int32_t Type = 0; // full type code; the low 8 bits are tsxSOBJTYPE_...
    std::string Name;
    tsxGNODE Parent = 0;
    std::vector<tsxGNODE> Children;
    std::vector<std::pair<int32_t, tsxMATERIAL>> Slots; // polyhedra: slot index, material
};

// One logged host call: the operation's name and its arguments as text. Handles and numbers
// are decimal, strings quoted, records as their fields, e.g. tsxMaterialSetColor(7,
// [255,128,0,255]).
struct Call {
    std::string Name;
    std::vector<std::string> Args;
    bool Failed = false; // failed by fault injection or a bad handle or argument
    std::string Text() const;
};

// --- Life ---
// Clears the whole model and installs the default catalogue: "shaders.json" beside the
// library when it exists and loads, otherwise the catalogue built into the library.
void Reset();
// Clears the whole model and installs the catalogue given as JSON text or as a file. On a
// failure the default catalogue is installed and the reason is put into *error.
bool ResetWithCatalogue(const std::string& json, std::string* error = nullptr);
bool ResetWithCatalogueFile(const std::string& path, std::string* error = nullptr);
// Where the installed catalogue came from: "built-in", a file path or "text".
std::string CatalogueSource();
// The catalogue built into the library (the committed default).
const char* BuiltInCatalogueJson();

// --- Catalogue ---
const std::vector<Shader>& Shaders();
const Shader* FindShader(tsxSHADER shader);
// First shader with that internal name and class (class 0: any); 0 when none.
tsxSHADER FindShaderByInternalName(const std::string& internalName, int32_t shaderClass = 0);

// --- Materials ---
// A new host-owned material with the defaults and a shader box made from its properties.
tsxMATERIAL NewHostMaterial();
Material* FindMaterial(tsxMATERIAL material); // any live material, nullptr otherwise
Material& ActiveMaterial();                   // the host's own active material
// Makes a copy of the material the active one, as tsxMaterialSetActive does, without logging.
bool SetActiveMaterial(tsxMATERIAL material);
// The handle last given to tsxMaterialSetActive or SetActiveMaterial; 0 before any.
tsxMATERIAL ActiveMaterialSource();
// Puts a host-owned info of the shader, with its defaults, into the material's slot of the
// shader's class (making a box if there is none); returns the info, nullptr when the material
// or shader is unknown or the shader's class has no slot.
ShaderInfo* SetMaterialShader(tsxMATERIAL material, tsxSHADER shader);
// Empties slot 1 to 4 (the box stays, now invalid); false for an unknown material or slot.
bool ClearMaterialSlot(tsxMATERIAL material, int32_t slot);
// Takes the shader box away with its four slots (tsxMaterialIsShaderBoxNull then gives 1).
bool RemoveShaderBox(tsxMATERIAL material);
// Every live material (host-owned and module-made), in handle order.
std::vector<tsxMATERIAL> LiveMaterials();
// Removes a material from the host, as a user deleting it would, with every slot that holds it;
// later calls with its handle count as destroyed-handle calls. The active material stays
// (false), as does an unknown handle (false).
bool RemoveMaterial(tsxMATERIAL material);

// --- Shader infos and values ---
ShaderInfo* FindShaderInfo(tsxSHADERINFO info);
ParamValue* FindParamValue(tsxPARAMVALUE value);
// Every live module-made shader info, in handle order.
std::vector<tsxSHADERINFO> ModuleShaderInfos();
// Width in bytes of a host value type's data; 0 for text, nested infos and unknown types.
size_t ValueWidth(int32_t type);
// Takes a nested info away from a value, as a host may leave a layer without one.
bool ClearNestedInfo(tsxPARAMVALUE value);

// --- Scene ---
tsxGNODE AddGroup(tsxGNODE parent, const std::string& name); // parent 0: top level
tsxGNODE AddPolyhedron(tsxGNODE parent, const std::string& name);
tsxGNODE AddCamera(tsxGNODE parent, const std::string& name);
tsxGNODE AddLight(tsxGNODE parent, const std::string& name);
// Names longer than 255 characters are cut. Unknown parents add nothing and give 0.
Node* FindNode(tsxGNODE node);
bool SetNodeType(tsxGNODE node, int32_t typeCode); // e.g. to set bits above the low 8
// Appends a slot (in the host's order) holding the material; false for an unknown polyhedron
// or material, or an index the polyhedron already has.
bool AddMaterialSlot(tsxGNODE polyhedron, int32_t index, tsxMATERIAL material);
void SetSelection(tsxSOBJ object);
tsxSOBJ Selection();
std::vector<tsxGNODE> SceneRoots(); // the top-level nodes in the host's order
// Removes a node with its subtree, as a user deleting it would (the selection goes with it when
// it was inside); later calls with their handles count as destroyed-handle calls. False for an
// unknown node.
bool RemoveNode(tsxGNODE node);

// --- Scene files and state (formats at the top of this file) ---
bool LoadScene(const std::string& json, std::string* error = nullptr);
bool LoadSceneFile(const std::string& path, std::string* error = nullptr);
// The host's whole state as JSON text; indent < 0 writes it on one line.
std::string StateJson(int indent = 2);

// --- Main view ---
// The value tsxGetMainViewHwnd returns; 0 (the default) when the host has no window. The host
// application registers the 32-bit value of its main window's QWidget::winId().
void SetMainViewHwnd(tsxHWND hwnd);

// --- Counters ---
int RefreshCount(); // tsxCurrobjRefresh calls
int RenderCount();  // tsxCurrobjPhrender calls
int PaintCount();   // successful tsxPolyhPaint calls
int LiveModuleMaterials();
int LiveModuleShaderInfos();
int UnknownHandleCalls();   // calls with a handle that never existed (or of the wrong kind)
int DestroyedHandleCalls(); // calls with a handle whose object was destroyed
int ForeignDestroyCalls();  // destroy calls on host-owned materials or infos (refused)
int BadHandleCalls();       // the sum of the three above

// --- Call log ---
const std::vector<Call>& CallLog();
void ClearCallLog();
std::vector<std::string> CallNames();    // names of the logged calls, in order
int CountCalls(const std::string& name); // logged calls of that operation
// Calls per operation since ClearCallLog or Reset; unlike the log, never cut.
std::map<std::string, int> CallCounts();
std::vector<std::string> OperationNames(); // every operation of the host API

// --- Fault injection ---
// The operation fails on every call, or on its n-th call (1 = the next) counted from now.
// A failing call does nothing and returns its failure value. A name that is no operation of
// the host API, or an n below 1, throws std::invalid_argument.
void FailAlways(const std::string& operation);
void FailOnCall(const std::string& operation, int n);
void ClearFaults();

} // namespace SimHost
