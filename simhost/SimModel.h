// The simulated host's state, shared by the control API and the C API. Private to libtsxapi.
#pragma once

#include "ByteOrder.h" // little-endian helpers for the host's byte records
#include "SimHost.h"

#include <map>
#include <string>
#include <unordered_map>

namespace SimHost {

struct Fault {
    bool Always = false;
    int Countdown = 0; // fails when it reaches 0 on a call; 0 = not armed
};

class Model {
public:
    explicit Model(std::vector<Shader> catalogue, std::string source);

    // Catalogue.
    std::vector<Shader> Catalogue;
    std::string CatalogueSource;
    std::unordered_map<tsxSHADER, size_t> ShaderIndex;
    const Shader* FindShader(tsxSHADER handle) const;
    tsxSHADER FindByInternalName(const std::string& name, int32_t shaderClass) const;
    tsxSHADER NoneShader(int32_t shaderClass) const;

    // Objects. Materials are owned here; shader infos are owned by materials, by parameter
    // values or (module-made ones) by ModuleInfos; the maps below only find them.
    std::map<tsxMATERIAL, std::unique_ptr<Material>> Materials;
    std::map<tsxSHADERINFO, std::unique_ptr<ShaderInfo>> ModuleInfos;
    std::unordered_map<tsxSHADERINFO, ShaderInfo*> Infos;
    std::unordered_map<tsxPARAMVALUE, ParamValue*> Values;
    std::map<tsxGNODE, std::unique_ptr<Node>> Nodes;
    std::vector<tsxGNODE> TopNodes;

    tsxMATERIAL Active = 0;
    tsxMATERIAL ActiveSource = 0;
    tsxSOBJ Selection = 0;
    tsxHWND MainView = 0;

    int Refreshes = 0;
    int Renders = 0;
    int Paints = 0;
    int UnknownCalls = 0;
    int DestroyedCalls = 0;
    int ForeignDestroys = 0;

    std::vector<Call> Log;
    std::map<std::string, int> CallCounts; // per operation since the log was last cleared
    std::map<std::string, Fault> Faults;

    tsxHANDLE NewHandle() { return NextHandle++; }

    // Lends the text as the host lends its strings: from one buffer that the next call that
    // lends a string overwrites, so a kept pointer reads the wrong text (or, when a longer text
    // needs a bigger buffer, freed memory, which AddressSanitizer reports).
    const char* Lend(const std::string& text);

    // Handle lookups; a failed one is counted as an unknown or destroyed handle call.
    Material* MaterialArg(tsxMATERIAL handle);
    ShaderInfo* InfoArg(tsxSHADERINFO handle);
    ParamValue* ValueArg(tsxPARAMVALUE handle);
    Node* NodeArg(tsxGNODE handle);
    const Shader* ShaderArg(tsxSHADER handle);
    void CountBadHandle(tsxHANDLE handle);

    // Builders and copies; every object made gets fresh handles.
    std::unique_ptr<ShaderInfo> MakeInfo(tsxSHADER shader, bool moduleMade);
    void SetInfoShader(ShaderInfo& info, tsxSHADER shader); // replaces the parameters
    std::unique_ptr<ShaderInfo> CopyInfo(const ShaderInfo& source, bool moduleMade);
    Material& AddMaterial(bool moduleMade);
    Material& CopyMaterial(const Material& source, bool moduleMade);
    void AssignMaterial(Material& target, const Material& source); // keeps target's handle
    // Puts the info into the slot of its class (1 to 4), in a box that exists.
    void SetSlot(Material& material, std::unique_ptr<ShaderInfo> info);
    void ShadersFromProps(Material& material, bool onlyEmptySlots);
    void DestroyMaterial(tsxMATERIAL handle);
    void DestroyModuleInfo(tsxSHADERINFO handle);
    // Forgets the info's handles and those of everything inside it.
    void Unregister(ShaderInfo& info);

    tsxGNODE AddNode(tsxGNODE parent, int32_t type, const std::string& name);
    // Removes the node with its subtree; the selection goes when it was inside.
    void RemoveNode(tsxGNODE handle);
    // Removes a material that is not the active one, and every slot that holds it.
    bool RemoveMaterial(tsxMATERIAL handle);

private:
    static constexpr tsxHANDLE FirstHandle = 0x100;
    tsxHANDLE NextHandle = FirstHandle;
    std::vector<char> Lent;
};

// Classes 1 to 4 have a slot in a material; a catalogue may hold shaders of other classes.
inline bool IsSlotClass(int32_t shaderClass)
{
    return shaderClass >= tsxSHADERCLASS_COLOR && shaderClass <= tsxSHADERCLASS_DISPLACEMENT;
}

// The one host model of the process, created with the default catalogue on first use.
Model& State();

// Every operation of the host API, by name (TsxApi.cpp).
bool IsOperation(const std::string& name);

// Catalogue loading (SimCatalogue.cpp).
std::vector<Shader> ParseCatalogue(const std::string& json); // throws std::runtime_error
std::vector<Shader> DefaultCatalogue(std::string& source);

} // namespace SimHost
