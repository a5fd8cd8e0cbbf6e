// The host API over the simulated host's model. Every call is logged with its arguments, may be
// made to fail by fault injection, and checks its handles; nothing thrown leaves a C function.
#include "SimModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace SimHost;

namespace {

// The log keeps at most this many calls; beyond it the older half is dropped, so a long session
// of the host application does not grow without bound.
constexpr size_t MaxLogEntries = 1 << 17;

// Every operation of the host API, as the log names it.
constexpr const char* Operations[] = {
    "tsxGetMainViewHwnd",
    "tsxGetCurrentSelection",
    "tsxSobjGetType",
    "tsxCurrobjRefresh",
    "tsxCurrobjPhrender",
    "tsxSceneGetFirstNode",
    "tsxGNodeGetFirstChild",
    "tsxGNodeGetNext",
    "tsxGNodeGetName",
    "tsxPolyhGetNbrMaterials",
    "tsxPolyhGetFirstMaterialIdx",
    "tsxPolyhGetNextMaterialIdx",
    "tsxPolyhGetIndexedMaterial",
    "tsxPolyhPaint",
    "tsxMaterialCreate",
    "tsxMaterialCreateCopyActive",
    "tsxMaterialDestroy",
    "tsxMaterialSetActive",
    "tsxMaterialIsShaderBoxNull",
    "tsxMaterialIsShaderBoxValid",
    "tsxMaterialCreateShaderBox",
    "tsxMaterialCreateShadersFromProps",
    "tsxMaterialFixColor",
    "tsxMaterialSetShadingType",
    "tsxMaterialGetShadingType",
    "tsxMaterialSetFacetingType",
    "tsxMaterialGetFacetingType",
    "tsxMaterialSetAutofacetAngle",
    "tsxMaterialGetAutofacetAngle",
    "tsxMaterialSetColor",
    "tsxMaterialGetColor",
    "tsxMaterialSetSurfaceProps",
    "tsxMaterialGetSurfaceProps",
    "tsxMaterialSetIor",
    "tsxMaterialGetIor",
    "tsxMaterialSetTextureType",
    "tsxMaterialSetTextureFilename",
    "tsxMaterialSetTextureProps",
    "tsxMaterialSetBumpFilename",
    "tsxMaterialSetBumpProps",
    "tsxMaterialSetEnvrFilename",
    "tsxMaterialSetEnvrFlags",
    "tsxMaterialSetProcTexture",
    "tsxShaderGetFirst",
    "tsxShaderGetNext",
    "tsxShaderGetName",
    "tsxShaderGetInternalName",
    "tsxShaderGetClass",
    "tsxShaderInfoCreate",
    "tsxShaderInfoSetShader",
    "tsxShaderInfoDestroy",
    "tsxShaderInfoGetClass",
    "tsxShaderInfoGetShader",
    "tsxShaderInfoGetParametersNumber",
    "tsxShaderInfoGetParameterValue",
    "tsxShaderInfoGetParameterName",
    "tsxParameterValueGetType",
    "tsxParameterValueIsShaderInfo",
    "tsxParameterValueGetShaderInfo",
    "tsxParameterValueGetData",
    "tsxParameterValueSetData",
    "tsxMaterialGetShaderInfo",
    "tsxMaterialSetShaderInfo",
};

// Handles appear in the log as plain decimal numbers, so a handle returned by one call can be
// matched by eye with the argument of a later one.
std::string H(tsxHANDLE h)
{
    return std::to_string(h);
}

std::string I(int32_t v)
{
    return std::to_string(v);
}

// Uses %g, so the log shows at most six significant digits: a float 0.1, widened to a double
// slightly above it, still prints as 0.1. The log is therefore for reading and comparing, not for
// recovering exact values. The longest text %g can give fits well within 32 characters.
std::string F(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The quotes keep a real string apart from a null pointer: the text NULL is logged as "NULL" with
// quotes, the null pointer as NULL without them.
std::string S(const char* s)
{
    return s ? "\"" + std::string(s) + "\"" : "NULL";
}

// Logs only whether an output pointer was given. Its address would differ from run to run and make
// two otherwise equal logs differ.
std::string Out(const void* p)
{
    return p ? "&" : "NULL";
}

// Gives the decimal value of each byte, as in [255,128,0]; std::to_string promotes the byte to
// int, so no byte is printed as a character. The caller must supply n readable bytes unless p is
// null.
std::string Bytes(const uint8_t* p, size_t n)
{
    if (!p)
        return "NULL";
    std::string text = "[";
    for (size_t k = 0; k < n; ++k)
        text += (k ? "," : "") + std::to_string(p[k]);
    return text + "]";
}

// A record of floats followed by optional uint16 flags: "[f0,f1,...;flags]".
std::string Floats(const uint8_t* p, size_t count, bool withFlags)
{
    if (!p)
        return "NULL";
    std::string text = "[";
    for (size_t k = 0; k < count; ++k)
        text += (k ? "," : "") + F(GetFloatLE(p + 4 * k));
    // The flags lie directly behind the floats, so their offset follows from the count: byte 16
    // after four floats, byte 20 after five.
    if (withFlags)
        text += ";" + std::to_string(GetU16LE(p + 4 * count));
    return text + "]";
}

// One host call in progress: logged on entry, marked failed when it fails.
class Entry {
public:
    // Logging, counting and fault injection all happen here, before the handles are checked. A
    // call with a bad handle thus still appears in the log, still counts, and still uses up one
    // step of a fault's countdown.
    Entry(const char* name, std::vector<std::string> args) : M(State())
    {
        // Trimming comes before the new record is added, so Index, taken afterwards, is right.
        // With 131072 records present the oldest 65536 go and the new one lands at index 65536.
        // Index would go stale if another Entry trimmed the log while this one was in use, so a
        // call's body must not start a second host call.
        if (M.Log.size() >= MaxLogEntries)
            M.Log.erase(M.Log.begin(), M.Log.begin() + MaxLogEntries / 2);
        M.Log.push_back({name, std::move(args), false});
        Index = M.Log.size() - 1;
        ++M.CallCounts[name];
        const auto it = M.Faults.find(name);
        if (it != M.Faults.end()) {
            Fault& fault = it->second;
            // The countdown names the one call that fails: with Countdown 3 the first two calls
            // bring it to 2 and 1 and pass, the third brings it to 0 and fails, and later calls
            // pass again because 0 is no longer counted down. Always fails each call and leaves
            // the countdown untouched.
            Injected = fault.Always || (fault.Countdown > 0 && --fault.Countdown == 0);
        }
    }

    // Marks the log record and hands the value back, so a body can log and return a failure in one
    // statement. Needed because the returned value alone is often ambiguous: 0 can mean a failure
    // or simply the end of a list.
    template <typename T> T Fail(T value)
    {
        M.Log[Index].Failed = true;
        return value;
    }

    Model& M;
    // The constructor only records that a fault is due; the call's body must test this and return
    // through Fail before it changes the model.
    bool Injected = false;

private:
    // A position rather than a reference to the record, since a later push_back may move the log's
    // storage.
    size_t Index = 0;
};

// Runs a call's body; an exception (only std::bad_alloc can arise) gives the failure value.
template <typename R, typename Body> R Guarded(R failure, Body&& body) noexcept
{
    // The functions calling this have C linkage, so failure has to reach the caller as a return
    // value. Being noexcept, this function would end the program if anything got past the catch.
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// The counterpart of Guarded for calls that return nothing: with no failure value to give, an
// exception is simply swallowed.
void GuardedVoid(const std::function<void()>& body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

// A call on one material: apply returns false for a bad argument.
tsxERR OnMaterial(const char* name, tsxMATERIAL material, std::vector<std::string> args,
                  const std::function<bool(Model&, Material&)>& apply)
{
    return Guarded(tsxERR_FAILED, [&] {
        // The handle goes in front so that the logged arguments stand in the order of the C
        // function's parameters; callers pass only the arguments after it.
        args.insert(args.begin(), H(material));
        Entry call(name, std::move(args));
        Material* m = call.M.MaterialArg(material);
        // The order matters: apply gets a reference, so the pointer must be tested first, and an
        // injected failure must be seen before apply runs, so that it leaves the material
        // unchanged. An apply that returns false should do so before altering anything, since
        // nothing is rolled back here.
        if (!m || call.Injected || !apply(call.M, *m))
            return call.Fail(tsxERR_FAILED);
        return tsxERR_SUCCESS;
    });
}

// A getter on one material.
template <typename R>
R FromMaterial(const char* name, tsxMATERIAL material, R failure,
               const std::function<R(const Material&)>& get)
{
    return Guarded(failure, [&] {
        Entry call(name, {H(material)});
        const Material* m = call.M.MaterialArg(material);
        // The caller gets the same failure value for a bad handle and for an injected fault. Where
        // that value is also a possible result, as with 0 for a shading type, only the log's
        // failed mark tells them apart.
        if (!m || call.Injected)
            return call.Fail(failure);
        return get(*m);
    });
}

// A getter on one shader of the catalogue.
template <typename R>
R FromShader(const char* name, tsxSHADER shader, R failure,
             const std::function<R(const Shader&)>& get)
{
    return Guarded(failure, [&] {
        Entry call(name, {H(shader)});
        const Shader* s = call.M.ShaderArg(shader);
        if (!s || call.Injected)
            return call.Fail(failure);
        return get(*s);
    });
}

// A getter on one shader info.
template <typename R>
R FromInfo(const char* name, tsxSHADERINFO info, std::vector<std::string> args, R failure,
           const std::function<R(Model&, ShaderInfo&, bool& ok)>& get)
{
    return Guarded(failure, [&] {
        args.insert(args.begin(), H(info));
        Entry call(name, std::move(args));
        ShaderInfo* i = call.M.InfoArg(info);
        if (!i || call.Injected)
            return call.Fail(failure);
        bool ok = true;
        R result = get(call.M, *i, ok);
        // The body reports failure through ok, and its own result is then dropped in favour of the
        // failure value. That is why some bodies return a success code even after setting ok to
        // false.
        return ok ? result : call.Fail(failure);
    });
}

// A call on one parameter value.
template <typename R>
R OnValue(const char* name, tsxPARAMVALUE value, std::vector<std::string> args, R failure,
          const std::function<R(Model&, ParamValue&, bool& ok)>& apply)
{
    return Guarded(failure, [&] {
        args.insert(args.begin(), H(value));
        Entry call(name, std::move(args));
        ParamValue* v = call.M.ValueArg(value);
        // The value is looked up and the fault tested before apply runs, so apply can rely on a
        // live value and an injected failure changes nothing.
        if (!v || call.Injected)
            return call.Fail(failure);
        bool ok = true;
        R result = apply(call.M, *v, ok);
        return ok ? result : call.Fail(failure);
    });
}

// A walk step over scene nodes.
tsxGNODE NodeStep(const char* name, tsxGNODE node,
                  const std::function<tsxGNODE(Model&, Node&)>& step)
{
    return Guarded<tsxGNODE>(0, [&] {
        Entry call(name, {H(node)});
        Node* n = call.M.NodeArg(node);
        if (!n || call.Injected)
            return call.Fail<tsxGNODE>(0);
        // A step that finds no further node returns 0 without being marked as failed; reaching the
        // end of a walk is a normal result, while an unknown handle is logged as a failure.
        return step(call.M, *n);
    });
}

// A call on a polyhedron.
template <typename R>
R OnPolyhedron(const char* name, tsxSOBJ obj, std::vector<std::string> args, R failure,
               const std::function<R(Model&, Node&, bool& ok)>& apply)
{
    return Guarded(failure, [&] {
        args.insert(args.begin(), H(obj));
        Entry call(name, std::move(args));
        Node* n = call.M.NodeArg(obj);
        // Only the low byte of the type is compared, so higher bits do not matter: a node whose
        // type is the polyhedron value plus 0x100 still passes. The null test has to stand first,
        // as the last test reads the node.
        if (!n || call.Injected || (n->Type & 0xFF) != tsxSOBJTYPE_POLYHEDRON)
            return call.Fail(failure);
        bool ok = true;
        R result = apply(call.M, *n, ok);
        return ok ? result : call.Fail(failure);
    });
}

// A nested shader info comes as the handle itself in the source argument.
tsxSHADERINFO InfoOfSource(const void* src)
{
    // The pointer's numeric value is the handle and must never be dereferenced. Going through
    // uintptr_t makes the conversion to the handle's integer type explicit.
    return static_cast<tsxSHADERINFO>(reinterpret_cast<uintptr_t>(src));
}

// Text of a value being set, for the log.
std::string ValueText(int32_t type, const void* src)
{
    // Types whose data is floats; the others are logged as their bytes.
    static constexpr int32_t FloatTypes[] = {tsxPARAM_FLOAT, tsxPARAM_VECTOR, tsxPARAM_VECTOR2,
                                             tsxPARAM_COLOR, tsxPARAM_COLOR4};
    // The tests below depend on their order: null is settled before anything is read, and text and
    // shader infos are taken out before src is treated as an array of values.
    if (!src)
        return "NULL";
    if (type == tsxPARAM_TEXT)
        return S(static_cast<const char*>(src));
    // Here src is a number in the guise of a pointer, so falling through to the byte dump would
    // read from an address that is not one.
    if (type == tsxPARAM_SHADERINFO)
        return "info " + H(InfoOfSource(src));
    const auto* p = static_cast<const uint8_t*>(src);
    // ValueWidth is in bytes and each float takes four, hence the division; a 12-byte value is
    // logged as three floats.
    if (std::find(std::begin(FloatTypes), std::end(FloatTypes), type) != std::end(FloatTypes))
        return Floats(p, ValueWidth(type) / 4, false);
    return Bytes(p, ValueWidth(type));
}

// The colour bytes that "fix color" takes from a slot's shader.
struct ColorSource {
    // Counted from 1, as in the slot argument of tsxMaterialGetShaderInfo; code that indexes the
    // slot array subtracts 1.
    int32_t Slot;
    const char* InternalName;
    const char* Param;
    // FirstByte and Count give the range of the material's colour written from this source;
    // FirstByte + Count must stay within the colour array, as the copying loop does not check it.
    size_t FirstByte;
    size_t Count;
};
// The two ranges do not overlap: the colour parameter fills bytes 0 to 2 and the transparency
// parameter byte 3. Either source can therefore be missing without disturbing the bytes of the
// other.
constexpr ColorSource ColorSources[] = {
    {1, "plain color", "Color", 0, 3},
    {2, "plain transp", "Transparency", 3, 1},
};

} // namespace

// An exact, case-sensitive comparison. The names passed to Entry are not checked against this
// list, so a new host call needs its name both in its own body and in Operations, spelled alike,
// or this test will not recognise it.
bool SimHost::IsOperation(const std::string& name)
{
    return std::find(std::begin(Operations), std::end(Operations), name) != std::end(Operations);
}

// Returns a fresh vector in the order of the table, so the caller may change it freely.
std::vector<std::string> SimHost::OperationNames()
{
    return {std::begin(Operations), std::end(Operations)};
}

extern "C" {

// --- Main view, selection, redraw ---

tsxHWND tsxGetMainViewHwnd(void)
{
    // The type is spelled out because a bare 0 would make the template deduce int rather than the
    // handle type. The same holds for the other Guarded calls that fail with 0.
    return Guarded<tsxHWND>(0, [] {
        Entry call("tsxGetMainViewHwnd", {});
        return call.Injected ? call.Fail<tsxHWND>(0) : call.M.MainView;
    });
}

tsxSOBJ tsxGetCurrentSelection(void)
{
    return Guarded<tsxSOBJ>(0, [] {
        Entry call("tsxGetCurrentSelection", {});
        return call.Injected ? call.Fail<tsxSOBJ>(0) : call.M.Selection;
    });
}

int32_t tsxSobjGetType(tsxSOBJ obj)
{
    return Guarded<int32_t>(0, [&] {
        Entry call("tsxSobjGetType", {H(obj)});
        const Node* n = call.M.NodeArg(obj);
        if (!n || call.Injected)
            return call.Fail<int32_t>(0);
        // Gives the whole type with its higher bits, whereas OnPolyhedron looks at the low byte
        // only; a caller comparing against a type constant has to mask it in the same way.
        return n->Type;
    });
}

// Nothing is drawn; the model merely counts the request. As the function returns nothing, an
// injected failure shows only as the log's failed mark and a counter that did not move.
void tsxCurrobjRefresh(void)
{
    GuardedVoid([] {
        Entry call("tsxCurrobjRefresh", {});
        if (call.Injected)
            call.Fail(0);
        else
            ++call.M.Refreshes;
    });
}

// Works like tsxCurrobjRefresh but with a counter of its own, so redraws and renders can be told
// apart.
void tsxCurrobjPhrender(void)
{
    GuardedVoid([] {
        Entry call("tsxCurrobjPhrender", {});
        if (call.Injected)
            call.Fail(0);
        else
            ++call.M.Renders;
    });
}

// --- Scene nodes ---

tsxGNODE tsxSceneGetFirstNode(void)
{
    return Guarded<tsxGNODE>(0, [] {
        Entry call("tsxSceneGetFirstNode", {});
        if (call.Injected)
            return call.Fail<tsxGNODE>(0);
        // An empty scene also gives 0, but without the failed mark. The remaining top-level nodes
        // are reached by passing this handle to tsxGNodeGetNext.
        return call.M.TopNodes.empty() ? 0 : call.M.TopNodes.front();
    });
}

tsxGNODE tsxGNodeGetFirstChild(tsxGNODE node)
{
    // Goes down one level only. A full walk combines this with tsxGNodeGetNext, which moves along
    // the children of the same parent and never climbs back up.
    return NodeStep("tsxGNodeGetFirstChild", node,
                    [](Model&, Node& n) { return n.Children.empty() ? 0 : n.Children.front(); });
}

tsxGNODE tsxGNodeGetNext(tsxGNODE node)
{
    return NodeStep("tsxGNodeGetNext", node, [](Model& m, Node& n) -> tsxGNODE {
        // A Parent of 0 marks a top-level node, whose siblings are the scene's own list.
        const std::vector<tsxGNODE>& siblings =
            n.Parent ? m.Nodes.at(n.Parent)->Children : m.TopNodes;
        // Nodes hold no position, so it is searched for at each step. With siblings 5, 8, 9 the
        // node after 8 is 9, and the one after 9 is 0. The result follows the list as it is now,
        // so changing the list during a walk changes where the walk goes.
        const auto it = std::find(siblings.begin(), siblings.end(), n.Handle);
        return it == siblings.end() || it + 1 == siblings.end() ? 0 : *(it + 1);
    });
}

int32_t tsxGNodeGetName(tsxGNODE node, char* buffer, int32_t size)
{
    return Guarded<int32_t>(0, [&] {
        Entry call("tsxGNodeGetName", {H(node), Out(buffer), I(size)});
        // Done before the node is looked up, so that a failing call leaves an empty string instead
        // of whatever the buffer held. The test of size guards even this single byte.
        if (buffer && size > 0)
            buffer[0] = '\0';
        const Node* n = call.M.NodeArg(node);
        if (!n || call.Injected || !buffer || size <= 0)
            return call.Fail<int32_t>(0);
        // The size includes the terminating zero. For the name "Sphere" and a size of 4, three
        // characters are copied, the zero goes to index 3, and 3 is returned. Long names are cut
        // without a failure, and size - 1 cannot be negative here because sizes below 1 were
        // refused above.
        const size_t length = std::min(n->Name.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, n->Name.data(), length);
        buffer[length] = '\0';
        return static_cast<int32_t>(length);
    });
}

// --- Material slots ---

int32_t tsxPolyhGetNbrMaterials(tsxSOBJ obj)
{
    // Counts the slots, which is not the same as the highest index: slots carry their own index
    // numbers, so the indices should be walked with the first and next calls rather than counted
    // up from 0.
    return OnPolyhedron<int32_t>("tsxPolyhGetNbrMaterials", obj, {}, 0, [](Model&, Node& n, bool&) {
        return static_cast<int32_t>(n.Slots.size());
    });
}

int32_t tsxPolyhGetFirstMaterialIdx(tsxSOBJ obj)
{
    // -1 stands for "none" because 0 is a valid slot index, the very one tsxPolyhPaint uses.
    return OnPolyhedron<int32_t>(
        "tsxPolyhGetFirstMaterialIdx", obj, {}, -1,
        [](Model&, Node& n, bool&) { return n.Slots.empty() ? -1 : n.Slots.front().first; });
}

int32_t tsxPolyhGetNextMaterialIdx(tsxSOBJ obj, int32_t idx)
{
    return OnPolyhedron<int32_t>(
        "tsxPolyhGetNextMaterialIdx", obj, {I(idx)}, -1, [&](Model&, Node& n, bool& ok) {
            const auto it = std::find_if(n.Slots.begin(), n.Slots.end(),
                                         [&](const auto& slot) { return slot.first == idx; });
            // An index the object does not have is a failure, whereas the last slot gives the same
            // -1 as a normal end of the walk; only the log separates the two.
            if (it == n.Slots.end()) {
                ok = false;
                return -1;
            }
            // Follows the order of the slot list, not the next higher number. With slots 0, 2 and
            // 5, index 2 leads to 5 and index 5 to -1.
            return it + 1 == n.Slots.end() ? -1 : (it + 1)->first;
        });
}

tsxMATERIAL tsxPolyhGetIndexedMaterial(tsxSOBJ obj, int32_t idx)
{
    return OnPolyhedron<tsxMATERIAL>(
        "tsxPolyhGetIndexedMaterial", obj, {I(idx)}, 0, [&](Model&, Node& n, bool& ok) {
            const auto it = std::find_if(n.Slots.begin(), n.Slots.end(),
                                         [&](const auto& slot) { return slot.first == idx; });
            // Setting ok is enough here: when the slot is missing, OnPolyhedron marks the call as
            // failed and returns 0.
            ok = it != n.Slots.end();
            return ok ? it->second : 0;
        });
}

tsxERR tsxPolyhPaint(tsxSOBJ obj, tsxMATERIAL material)
{
    return OnPolyhedron<tsxERR>("tsxPolyhPaint", obj, {H(material)}, tsxERR_FAILED,
                                [&](Model& m, Node& n, bool& ok) {
                                    // The material is looked up before the slots are touched, so
                                    // an unknown handle leaves the object painted as it was.
                                    const Material* source = m.MaterialArg(material);
                                    if (!source) {
                                        ok = false;
                                        return tsxERR_FAILED;
                                    }
                                    // The slot materials replaced stay alive: handles the module
                                    // still holds to them remain valid, as in a host that keeps
                                    // materials for undo.
                                    const Material& copy = m.CopyMaterial(*source, false);
                                    // However many slots the object had, it ends up with the
                                    // single slot 0. The slot holds a copy, so later changes to
                                    // the material passed in do not show on the object until it is
                                    // painted again.
                                    n.Slots = {{0, copy.Handle}};
                                    ++m.Paints;
                                    return tsxERR_SUCCESS;
                                });
}

// --- Material life ---

tsxERR tsxMaterialCreate(tsxMATERIAL* material)
{
    return Guarded(tsxERR_FAILED, [&] {
        Entry call("tsxMaterialCreate", {Out(material)});
        // The output is cleared before the call can fail, so a caller that ignores the error code
        // finds the handle 0 and not a stale one.
        if (material)
            *material = 0;
        if (!material || call.Injected)
            return call.Fail(tsxERR_FAILED);
        *material = call.M.AddMaterial(true).Handle;
        return tsxERR_SUCCESS;
    });
}

// The new material starts with the active material's present contents and is separate from then
// on; the active material itself stays as it is.
tsxERR tsxMaterialCreateCopyActive(tsxMATERIAL* material)
{
    return Guarded(tsxERR_FAILED, [&] {
        Entry call("tsxMaterialCreateCopyActive", {Out(material)});
        if (material)
            *material = 0;
        if (!material || call.Injected)
            return call.Fail(tsxERR_FAILED);
        *material = call.M.CopyMaterial(*call.M.Materials.at(call.M.Active), true).Handle;
        return tsxERR_SUCCESS;
    });
}

tsxERR tsxMaterialDestroy(tsxMATERIAL material)
{
    return OnMaterial("tsxMaterialDestroy", material, {}, [](Model& m, Material& target) {
        // Only materials with ModuleMade set may be destroyed through the API. Other attempts are
        // refused and counted in ForeignDestroys, a total shared with tsxShaderInfoDestroy.
        if (!target.ModuleMade) {
            ++m.ForeignDestroys;
            return false;
        }
        // The target reference must not be used after this call, as the material it names is gone.
        m.DestroyMaterial(target.Handle);
        return true;
    });
}

tsxERR tsxMaterialSetActive(tsxMATERIAL material)
{
    return OnMaterial("tsxMaterialSetActive", material, {}, [](Model& m, Material& source) {
        // There is one active material with a fixed handle here; making another one active copies
        // that one's contents into it. Later edits to the source therefore do not reach the active
        // material unless this is called again.
        Material& active = *m.Materials.at(m.Active);
        // Skipped when the active material is passed to itself, where there is nothing to copy;
        // the source is still recorded below.
        if (&source != &active)
            m.AssignMaterial(active, source);
        m.ActiveSource = source.Handle;
        return true;
    });
}

int32_t tsxMaterialIsShaderBoxNull(tsxMATERIAL material)
{
    // Fails with 1, so an unknown material reads as one without a shader box. The validity call
    // fails with 0, and the two answers thus agree.
    return FromMaterial<int32_t>("tsxMaterialIsShaderBoxNull", material, 1,
                                 [](const Material& m) { return m.HasShaderBox ? 0 : 1; });
}

int32_t tsxMaterialIsShaderBoxValid(tsxMATERIAL material)
{
    return FromMaterial<int32_t>("tsxMaterialIsShaderBoxValid", material, 0,
                                 [](const Material& m) { return m.ShaderBoxValid() ? 1 : 0; });
}

tsxERR tsxMaterialCreateShaderBox(tsxMATERIAL material)
{
    return OnMaterial("tsxMaterialCreateShaderBox", material, {}, [](Model& m, Material& target) {
        // Shares ShadersFromProps with tsxMaterialCreateShadersFromProps; the flag is the only
        // difference between the two calls.
        m.ShadersFromProps(target, true);
        return true;
    });
}

tsxERR tsxMaterialCreateShadersFromProps(tsxMATERIAL material)
{
    return OnMaterial("tsxMaterialCreateShadersFromProps", material, {},
                      [](Model& m, Material& target) {
                          m.ShadersFromProps(target, false);
                          return true;
                      });
}

// Carries values from the shaders in slots 1 and 2 back into the basic colour bytes. A source that
// does not apply is passed over and its bytes keep their old values, so the call succeeds even
// when it changes nothing.
tsxERR tsxMaterialFixColor(tsxMATERIAL material)
{
    return OnMaterial("tsxMaterialFixColor", material, {}, [](Model& m, Material& target) {
        for (const ColorSource& source : ColorSources) {
            const ShaderInfo* info = target.Slots[source.Slot - 1].get();
            const Shader* shader = info ? m.FindShader(info->Shader) : nullptr;
            // The shader is recognised by its internal name, since other shaders may sit in the
            // same slot and have no parameter with this meaning.
            if (!shader || shader->InternalName != source.InternalName)
                continue;
            const ParamValue* value = info->Param(source.Param);
            if (!value)
                continue;
            for (size_t k = 0; k < source.Count; ++k) {
                const float v = std::clamp(value->Float(k), 0.0f, 1.0f);
                // The range 0 to 1 is scaled to 0 to 255 and rounded to the nearest whole number:
                // 0.25 gives 63.75 and so 64, while 1.7 is first clamped to 1 and gives 255.
                // Without the clamp such a value would not fit in a byte.
                target.Color[source.FirstByte + k] = static_cast<uint8_t>(std::nearbyint(v * 255));
            }
        }
        return true;
    });
}

// --- Basic properties ---

tsxERR tsxMaterialSetShadingType(tsxMATERIAL material, int32_t type)
{
    return OnMaterial("tsxMaterialSetShadingType", material, {I(type)}, [&](Model&, Material& m) {
        // Stored as given, with no range test, so the getter returns exactly what was set.
        m.ShadingType = type;
        return true;
    });
}

int32_t tsxMaterialGetShadingType(tsxMATERIAL material)
{
    return FromMaterial<int32_t>("tsxMaterialGetShadingType", material, 0,
                                 [](const Material& m) { return m.ShadingType; });
}

tsxERR tsxMaterialSetFacetingType(tsxMATERIAL material, int32_t type)
{
    return OnMaterial("tsxMaterialSetFacetingType", material, {I(type)}, [&](Model&, Material& m) {
        m.FacetingType = type;
        return true;
    });
}

int32_t tsxMaterialGetFacetingType(tsxMATERIAL material)
{
    return FromMaterial<int32_t>("tsxMaterialGetFacetingType", material, 0,
                                 [](const Material& m) { return m.FacetingType; });
}

tsxERR tsxMaterialSetAutofacetAngle(tsxMATERIAL material, uint8_t angle)
{
    return OnMaterial("tsxMaterialSetAutofacetAngle", material, {I(angle)},
                      [&](Model&, Material& m) {
                          m.AutofacetAngle = angle;
                          return true;
                      });
}

int32_t tsxMaterialGetAutofacetAngle(tsxMATERIAL material)
{
    // Widened from the stored byte, so a successful result lies between 0 and 255; a failure gives
    // 0, the same as an angle of 0.
    return FromMaterial<int32_t>("tsxMaterialGetAutofacetAngle", material, 0,
                                 [](const Material& m) { return int32_t(m.AutofacetAngle); });
}

tsxERR tsxMaterialSetColor(tsxMATERIAL material, const uint8_t* color)
{
    // The log text is built from the bytes before the null test in the body runs, which works
    // because Bytes accepts null. The caller must supply tsxCOLOR_SIZE bytes even if the material
    // handle turns out to be bad.
    return OnMaterial("tsxMaterialSetColor", material, {Bytes(color, tsxCOLOR_SIZE)},
                      [&](Model&, Material& m) {
                          if (!color)
                              return false;
                          std::copy(color, color + tsxCOLOR_SIZE, m.Color.begin());
                          return true;
                      });
}

tsxERR tsxMaterialGetColor(tsxMATERIAL material, uint8_t* color)
{
    // Goes through OnMaterial although it only reads, because the result leaves through a pointer
    // and the return value is an error code. On failure the caller's buffer is left as it was.
    return OnMaterial("tsxMaterialGetColor", material, {Out(color)}, [&](Model&, Material& m) {
        if (!color)
            return false;
        std::copy(m.Color.begin(), m.Color.end(), color);
        return true;
    });
}

// The record is 12 bytes, three little-endian floats at offsets 0, 4 and 8.
// tsxMaterialGetSurfaceProps writes the same layout, so what it fills in can be passed straight
// back here.
tsxERR tsxMaterialSetSurfaceProps(tsxMATERIAL material, const uint8_t* props)
{
    return OnMaterial("tsxMaterialSetSurfaceProps", material, {Floats(props, 3, false)},
                      [&](Model&, Material& m) {
                          if (!props)
                              return false;
                          for (size_t k = 0; k < 3; ++k)
                              m.SurfaceProps[k] = GetFloatLE(props + 4 * k);
                          return true;
                      });
}

tsxERR tsxMaterialGetSurfaceProps(tsxMATERIAL material, uint8_t* props)
{
    return OnMaterial("tsxMaterialGetSurfaceProps", material, {Out(props)},
                      [&](Model&, Material& m) {
                          if (!props)
                              return false;
                          for (size_t k = 0; k < 3; ++k)
                              PutFloatLE(props + 4 * k, m.SurfaceProps[k]);
                          return true;
                      });
}

tsxERR tsxMaterialSetIor(tsxMATERIAL material, float ior)
{
    // The log shows the value to six digits, but the material keeps the float in full.
    return OnMaterial("tsxMaterialSetIor", material, {F(ior)}, [&](Model&, Material& m) {
        m.Ior = ior;
        return true;
    });
}

float tsxMaterialGetIor(tsxMATERIAL material)
{
    return FromMaterial<float>("tsxMaterialGetIor", material, 0.0f,
                               [](const Material& m) { return m.Ior; });
}

// --- Maps ---

tsxERR tsxMaterialSetTextureType(tsxMATERIAL material, int32_t type)
{
    return OnMaterial("tsxMaterialSetTextureType", material, {I(type)}, [&](Model&, Material& m) {
        m.TextureType = type;
        return true;
    });
}

tsxERR tsxMaterialSetTextureFilename(tsxMATERIAL material, const char* filename)
{
    return OnMaterial("tsxMaterialSetTextureFilename", material, {S(filename)},
                      [&](Model&, Material& m) {
                          if (!filename)
                              return false;
                          // The text is copied into the material's string, so the caller may free
                          // or reuse its buffer after the call. The file itself is not opened
                          // here.
                          m.TextureFile = filename;
                          return true;
                      });
}

tsxERR tsxMaterialSetTextureProps(tsxMATERIAL material, const uint8_t* props)
{
    return OnMaterial("tsxMaterialSetTextureProps", material, {Floats(props, 4, true)},
                      [&](Model&, Material& m) {
                          if (!props)
                              return false;
                          for (size_t k = 0; k < 4; ++k)
                              m.TextureValues[k] = GetFloatLE(props + 4 * k);
                          // The record is 18 bytes: four floats in bytes 0 to 15, then the 16-bit
                          // flags. The logging call above uses the same count of 4, and the two
                          // have to change together.
                          m.TextureFlags = GetU16LE(props + 16);
                          return true;
                      });
}

tsxERR tsxMaterialSetBumpFilename(tsxMATERIAL material, const char* filename)
{
    return OnMaterial("tsxMaterialSetBumpFilename", material, {S(filename)},
                      [&](Model&, Material& m) {
                          if (!filename)
                              return false;
                          m.BumpFile = filename;
                          return true;
                      });
}

tsxERR tsxMaterialSetBumpProps(tsxMATERIAL material, const uint8_t* props)
{
    return OnMaterial("tsxMaterialSetBumpProps", material, {Floats(props, 5, true)},
                      [&](Model&, Material& m) {
                          if (!props)
                              return false;
                          for (size_t k = 0; k < 5; ++k)
                              m.BumpValues[k] = GetFloatLE(props + 4 * k);
                          // One float more than the texture record, so the flags start at byte 20
                          // and the record is 22 bytes long.
                          m.BumpFlags = GetU16LE(props + 20);
                          return true;
                      });
}

tsxERR tsxMaterialSetEnvrFilename(tsxMATERIAL material, const char* filename)
{
    return OnMaterial("tsxMaterialSetEnvrFilename", material, {S(filename)},
                      [&](Model&, Material& m) {
                          if (!filename)
                              return false;
                          m.EnvrFile = filename;
                          return true;
                      });
}

tsxERR tsxMaterialSetEnvrFlags(tsxMATERIAL material, uint8_t flags)
{
    return OnMaterial("tsxMaterialSetEnvrFlags", material, {I(flags)}, [&](Model&, Material& m) {
        m.EnvrFlags = flags;
        return true;
    });
}

// The record is taken as an opaque block of tsxPROCTEXTURE_SIZE bytes, none of which is
// interpreted, and the whole of it goes into the log.
tsxERR tsxMaterialSetProcTexture(tsxMATERIAL material, const uint8_t* record)
{
    return OnMaterial("tsxMaterialSetProcTexture", material, {Bytes(record, tsxPROCTEXTURE_SIZE)},
                      [&](Model&, Material& m) {
                          if (!record)
                              return false;
                          std::copy(record, record + tsxPROCTEXTURE_SIZE, m.ProcTexture.begin());
                          return true;
                      });
}

// --- Installed shaders ---

tsxSHADER tsxShaderGetFirst(void)
{
    return Guarded<tsxSHADER>(0, [] {
        Entry call("tsxShaderGetFirst", {});
        if (call.Injected)
            return call.Fail<tsxSHADER>(0);
        // Starts a walk in catalogue order; an empty catalogue gives 0 without the failed mark.
        return call.M.Catalogue.empty() ? 0 : call.M.Catalogue.front().Handle;
    });
}

tsxSHADER tsxShaderGetNext(tsxSHADER shader)
{
    return Guarded<tsxSHADER>(0, [&] {
        Entry call("tsxShaderGetNext", {H(shader)});
        const Shader* s = call.M.ShaderArg(shader);
        if (!s || call.Injected)
            return call.Fail<tsxSHADER>(0);
        // ShaderIndex maps a handle to its place in the catalogue, which saves a search at each
        // step. It must be kept in step with the catalogue's order, or the walk would skip or
        // repeat shaders. With three shaders, the one at place 2 leads to 3, which is past the
        // end, and so to 0.
        const size_t next = call.M.ShaderIndex.at(shader) + 1;
        return next < call.M.Catalogue.size() ? call.M.Catalogue[next].Handle : 0;
    });
}

const char* tsxShaderGetName(tsxSHADER shader)
{
    // The getter receives only the shader, so the model is fetched through State(), the same one
    // that Entry uses. The pointer handed out is the one Lend returns, not one taken from the
    // catalogue's string directly.
    return FromShader<const char*>("tsxShaderGetName", shader, nullptr,
                                   [](const Shader& s) { return State().Lend(s.Name); });
}

const char* tsxShaderGetInternalName(tsxSHADER shader)
{
    return FromShader<const char*>("tsxShaderGetInternalName", shader, nullptr,
                                   [](const Shader& s) { return State().Lend(s.InternalName); });
}

int32_t tsxShaderGetClass(tsxSHADER shader)
{
    return FromShader<int32_t>("tsxShaderGetClass", shader, 0,
                               [](const Shader& s) { return s.Class; });
}

// --- Shader infos ---

tsxSHADERINFO tsxShaderInfoCreate(void)
{
    return Guarded<tsxSHADERINFO>(0, [] {
        Entry call("tsxShaderInfoCreate", {});
        if (call.Injected)
            return call.Fail<tsxSHADERINFO>(0);
        std::unique_ptr<ShaderInfo> info = call.M.MakeInfo(0, true);
        // Read before the move below, which leaves info empty. The model owns the new info from
        // then on, and the caller holds only its handle until it calls tsxShaderInfoDestroy.
        const tsxSHADERINFO handle = info->Handle;
        call.M.ModuleInfos[handle] = std::move(info);
        return handle;
    });
}

tsxERR tsxShaderInfoSetShader(tsxSHADERINFO info, tsxSHADER shader)
{
    return FromInfo<tsxERR>("tsxShaderInfoSetShader", info, {H(shader)}, tsxERR_FAILED,
                            [&](Model& m, ShaderInfo& i, bool& ok) {
                                // The shader is checked before the info is altered, so an unknown
                                // handle leaves the info with its former shader.
                                ok = m.ShaderArg(shader) != nullptr;
                                if (ok)
                                    m.SetInfoShader(i, shader);
                                return tsxERR_SUCCESS;
                            });
}

tsxERR tsxShaderInfoDestroy(tsxSHADERINFO info)
{
    return FromInfo<tsxERR>("tsxShaderInfoDestroy", info, {}, tsxERR_FAILED,
                            [](Model& m, ShaderInfo& i, bool& ok) {
                                // Both tests are needed because an info may belong to a material
                                // slot or lie inside a parameter value, and then its owner frees
                                // it. Only infos held in ModuleInfos can be destroyed here.
                                ok = i.ModuleMade && m.ModuleInfos.count(i.Handle);
                                if (ok)
                                    m.DestroyModuleInfo(i.Handle);
                                else
                                    ++m.ForeignDestroys;
                                // Returned on both paths; when ok is false, FromInfo turns it into
                                // the failure code.
                                return tsxERR_SUCCESS;
                            });
}

int32_t tsxShaderInfoGetClass(tsxSHADERINFO info)
{
    return FromInfo<int32_t>("tsxShaderInfoGetClass", info, {}, 0,
                             [](Model&, ShaderInfo& i, bool&) { return i.Class; });
}

tsxSHADER tsxShaderInfoGetShader(tsxSHADERINFO info)
{
    return FromInfo<tsxSHADER>("tsxShaderInfoGetShader", info, {}, 0,
                               [](Model&, ShaderInfo& i, bool&) { return i.Shader; });
}

int32_t tsxShaderInfoGetParametersNumber(tsxSHADERINFO info)
{
    // Valid indices for the two parameter calls below run from 0 to this number minus 1.
    return FromInfo<int32_t>(
        "tsxShaderInfoGetParametersNumber", info, {}, 0,
        [](Model&, ShaderInfo& i, bool&) { return static_cast<int32_t>(i.Params.size()); });
}

tsxPARAMVALUE tsxShaderInfoGetParameterValue(tsxSHADERINFO info, int32_t index)
{
    return FromInfo<tsxPARAMVALUE>("tsxShaderInfoGetParameterValue", info, {I(index)}, 0,
                                   [&](Model&, ShaderInfo& i, bool& ok) -> tsxPARAMVALUE {
                                       // The sign is tested before the cast, since a negative
                                       // index would become a huge unsigned number.
                                       ok = index >= 0 &&
                                            static_cast<size_t>(index) < i.Params.size();
                                       return ok ? i.Params[static_cast<size_t>(index)]->Handle : 0;
                                   });
}

// Takes no buffer size, so the caller must provide tsxNAME_BUFFER_SIZE bytes. Unlike
// tsxGNodeGetName it returns 1 for success and not a length, and leaves the buffer untouched when
// it fails.
int32_t tsxShaderInfoGetParameterName(tsxSHADERINFO info, int32_t index, char* buffer)
{
    return FromInfo<int32_t>(
        "tsxShaderInfoGetParameterName", info, {I(index), Out(buffer)}, 0,
        [&](Model&, ShaderInfo& i, bool& ok) {
            ok = buffer && index >= 0 && static_cast<size_t>(index) < i.Params.size();
            if (!ok)
                return 0;
            const std::string& name = i.Params[static_cast<size_t>(index)]->Name;
            // One byte is kept back for the terminating zero; a longer name is cut and the call
            // still succeeds.
            const size_t length = std::min(name.size(), size_t(tsxNAME_BUFFER_SIZE - 1));
            std::memcpy(buffer, name.data(), length);
            buffer[length] = '\0';
            return 1;
        });
}

// --- Parameter values ---

int32_t tsxParameterValueGetType(tsxPARAMVALUE value)
{
    // Fails with -1, while the other calls on parameter values fail with 0.
    return OnValue<int32_t>("tsxParameterValueGetType", value, {}, -1,
                            [](Model&, ParamValue& v, bool&) { return v.Type; });
}

int32_t tsxParameterValueIsShaderInfo(tsxPARAMVALUE value)
{
    return OnValue<int32_t>(
        "tsxParameterValueIsShaderInfo", value, {}, 0,
        [](Model&, ParamValue& v, bool&) { return v.Type == tsxPARAM_SHADERINFO ? 1 : 0; });
}

tsxSHADERINFO tsxParameterValueGetShaderInfo(tsxPARAMVALUE value)
{
    return OnValue<tsxSHADERINFO>("tsxParameterValueGetShaderInfo", value, {}, 0,
                                  [](Model&, ParamValue& v, bool& ok) -> tsxSHADERINFO {
                                      // Fails when no nested info is present, which covers values
                                      // of other types as well as a shader info value that has not
                                      // been filled yet.
                                      ok = v.Nested != nullptr;
                                      return ok ? v.Nested->Handle : 0;
                                  });
}

// How much is written depends on the value's type: a pointer for text, a handle for a shader info,
// and otherwise the value's own data bytes. The caller should ask for the type first and size dest
// accordingly.
int32_t tsxParameterValueGetData(tsxPARAMVALUE value, void* dest)
{
    return OnValue<int32_t>("tsxParameterValueGetData", value, {Out(dest)}, 0,
                            [&](Model& m, ParamValue& v, bool& ok) {
                                ok = dest != nullptr && (v.Type != tsxPARAM_SHADERINFO || v.Nested);
                                if (!ok)
                                    return 0;
                                if (v.Type == tsxPARAM_TEXT) {
                                    // What dest receives is the address of the text, not its
                                    // characters. memcpy is used since dest is untyped and need
                                    // not be aligned for a pointer.
                                    const char* text = m.Lend(v.Text);
                                    std::memcpy(dest, &text, sizeof text);
                                } else if (v.Type == tsxPARAM_SHADERINFO) {
                                    std::memcpy(dest, &v.Nested->Handle, sizeof v.Nested->Handle);
                                } else {
                                    std::memcpy(dest, v.Data.data(), v.Data.size());
                                }
                                return 1;
                            });
}

int32_t tsxParameterValueSetData(tsxPARAMVALUE value, const void* src)
{
    // The value's type decides how src is read, so the log text is made once the value is known;
    // it is made under the same guard as the call, so nothing thrown leaves this function.
    return Guarded<int32_t>(0, [&] {
        // This lookup serves the log text only; OnValue looks the handle up again and decides
        // whether the call fails. For an unknown handle the type is unknown too, so src is not
        // read and is logged just as & or NULL.
        const ParamValue* known = FindParamValue(value);
        const std::string text = known ? ValueText(known->Type, src) : (src ? "&" : "NULL");
        return OnValue<int32_t>(
            "tsxParameterValueSetData", value, {text}, 0, [&](Model& m, ParamValue& v, bool& ok) {
                ok = src != nullptr;
                if (!ok)
                    return 0;
                if (v.Type == tsxPARAM_TEXT) {
                    // Here src points at the characters themselves, whereas
                    // tsxParameterValueGetData writes a pointer to them into dest. The dest of a
                    // get therefore cannot be passed unchanged to a set.
                    v.Text = static_cast<const char*>(src);
                } else if (v.Type == tsxPARAM_SHADERINFO) {
                    const ShaderInfo* source = m.InfoArg(InfoOfSource(src));
                    // An info with no shader chosen yet is refused, and the nested info already in
                    // place stays.
                    ok = source && source->Shader != 0;
                    if (!ok)
                        return 0;
                    // Copy first: the source may lie inside the nested info being
                    // replaced.
                    std::unique_ptr<ShaderInfo> copy = m.CopyInfo(*source, false);
                    // Has to happen while the old nested info still exists, because the assignment
                    // below destroys it.
                    if (v.Nested)
                        m.Unregister(*v.Nested);
                    v.Nested = std::move(copy);
                } else {
                    const auto* bytes = static_cast<const uint8_t*>(src);
                    // The length comes from the value and not from the caller, so src must offer
                    // at least that many bytes; the size of the stored data does not change.
                    std::copy(bytes, bytes + v.Data.size(), v.Data.begin());
                }
                return 1;
            });
    });
}

// --- Material shader slots ---

tsxSHADERINFO tsxMaterialGetShaderInfo(tsxMATERIAL material, int32_t slot)
{
    return Guarded<tsxSHADERINFO>(0, [&] {
        Entry call("tsxMaterialGetShaderInfo", {H(material), I(slot)});
        const Material* m = call.M.MaterialArg(material);
        // Slots are numbered 1 to 4 for the caller and kept at 0 to 3. The range test must precede
        // the subtraction below, where slot 0 would otherwise give an index far outside the array.
        if (!m || call.Injected || slot < 1 || slot > 4)
            return call.Fail<tsxSHADERINFO>(0);
        const ShaderInfo* info = m->Slots[static_cast<size_t>(slot - 1)].get();
        // This is the handle of the info inside the material and not of a copy, so changes made
        // through it alter the material directly. An empty slot gives 0 without the failed mark.
        return info ? info->Handle : 0;
    });
}

tsxERR tsxMaterialSetShaderInfo(tsxMATERIAL material, tsxSHADERINFO info)
{
    return OnMaterial("tsxMaterialSetShaderInfo", material, {H(info)},
                      [&](Model& m, Material& target) {
                          const ShaderInfo* source = m.InfoArg(info);
                          // The material must already have a shader box, and the info needs a
                          // shader of a class that has a slot. The caller names no slot, since the
                          // class decides where the info goes.
                          if (!source || source->Shader == 0 || !target.HasShaderBox ||
                              !IsSlotClass(source->Class))
                              return false;
                          // The copy is complete before SetSlot starts, so the source may even be
                          // the info being replaced. The caller's info stays its own: it must
                          // still be destroyed, and later changes to it do not reach the material.
                          m.SetSlot(target, m.CopyInfo(*source, false));
                          return true;
                      });
}

} // extern "C"
