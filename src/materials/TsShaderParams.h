// Shader lookup and the transfer of shader records to and from the host. A shader slot travels
// as a host shader info: one host shader with one value per parameter, where a value may be a
// nested shader info (a layer of a layered shader).
#pragma once

#include "TsMaterialData.h"
#include "TsxApi41.h"

#include <cstdint>
#include <string>

// Failure texts, raised as EHostFailure.
inline constexpr const char* FailedFindShaderText = "Failed FindShader";
inline constexpr const char* FailedShaderInfoCreateText = "Failed tsxShaderInfoCreate";
inline constexpr const char* FailedShaderDataToShaderText = "Failed xShaderDataToShader";

// Owner of a module-made shader info: destroys it with tsxShaderInfoDestroy when it goes, so
// that no path (an error included) leaves a live info behind.
class TOwnedShaderInfo {
public:
    TOwnedShaderInfo() = default;
    explicit TOwnedShaderInfo(tsxSHADERINFO info) : Info(info) {}
    TOwnedShaderInfo(TOwnedShaderInfo&& other) noexcept : Info(other.Release()) {}
    TOwnedShaderInfo& operator=(TOwnedShaderInfo&& other) noexcept;
    TOwnedShaderInfo(const TOwnedShaderInfo&) = delete;
    TOwnedShaderInfo& operator=(const TOwnedShaderInfo&) = delete;
    ~TOwnedShaderInfo() { Reset(); }

    tsxSHADERINFO Get() const { return Info; }
    explicit operator bool() const { return Info != 0; }
    // Gives up ownership: the caller destroys the info.
    tsxSHADERINFO Release();
    // Destroys the info now (if any).
    void Reset();

private:
    tsxSHADERINFO Info = 0;
};

// The ParamType that a host parameter value type (tsxParameterValueGetType) is captured as;
// 0 for every host type outside 0..13 (such values are not read).
std::uint8_t ParamTypeOfHostType(std::int32_t hostType);

// The installed host shader whose internal name, or failing that whose display name, equals
// name exactly, with class shaderClass (0: any class). The first one in the host's order wins;
// 0 when there is none. The host's list is walked afresh on every call.
tsxSHADER FindShader(const std::string& name, std::int32_t shaderClass);

// The display name of the shader FindShader(internalName, shaderClass) finds, or internalName
// itself when there is none.
std::string ShaderDisplayName(const std::string& internalName, std::int32_t shaderClass);

// A host shader info made from a record with plain parameters: the shader found by the
// record's names and class, with parameter i set from item i of Params for every i below
// Count (matched by position only). Text parameters are sent as the resolved texture file;
// the record keeps its own text. Raises EHostFailure when the shader is not installed or the
// host makes no info.
TOwnedShaderInfo BuildShaderInfo(const TShaderData& record);

// A host shader info made from a layered record: per layer triple the layer's shader, weight
// and resolved map file. Layers missing in the record for the host's triples are appended with
// their defaults (Count follows; a record holding no layers gets them all), and a disabled layer
// whose host value holds a nested info gets Weight 1.0; both changes stay in the record. An error
// in one parameter skips that parameter only. Raises EHostFailure when the layered shader is not
// installed or the host makes no info.
TOwnedShaderInfo BuildLayeredShaderInfo(TShaderData& record);

// Makes the record the shader of the matching slot of the host material. Any error leaves the
// slot as the host has it and is dropped; true when the slot was set.
bool ApplyShader(TShaderData& record, tsxMATERIAL material);

// Fills a record from a host shader info (names, class, parameters or layers). Nothing for
// info 0; an info without a shader sets only the class.
void CaptureShader(tsxSHADERINFO info, TShaderData& record);

// Fills the four slots of a shader set from a host material's shader slots 1 to 4. Each slot
// is cleared first (its names and class stay); a slot the host has no info for stays cleared.
// The infos belong to the material and are not destroyed. Nothing for material 0.
void CaptureShaders(tsxMATERIAL material, TShadersData& shaders);
