#include "TsShaderParams.h"

#include "ByteOrder.h"
#include "SysUtils.h"
#include "TsTextureFolders.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>
#include <vector>

namespace {

// ParamType of each host value type 0..13.
constexpr std::array<std::uint8_t, 14> ParamTypeOfHost = {
    0,       ptBool,   ptUInt8, ptInt16,  ptInt32,   ptUInt16, ptUInt32,
    ptFloat, ptDouble, ptText,  ptVector, ptVector2, ptColor,  ptColor4,
};

// A layered host shader lists one triple per layer: the layer's shader, its weight, its map.
constexpr std::int64_t LayerTriple = 3;

std::string HostText(const char* text)
{
    return text ? std::string(text) : std::string();
}

// The name of parameter index of info; false (name untouched) when the host gives none.
bool ParameterName(tsxSHADERINFO info, std::int64_t index, std::string& name)
{
    std::array<char, tsxNAME_BUFFER_SIZE> buffer{};
    if (tsxShaderInfoGetParameterName(info, static_cast<std::int32_t>(index), buffer.data()) == 0)
        return false;
    buffer.back() = '\0';
    name = buffer.data();
    return true;
}

// The text of a host value known to be text; false (text untouched) when the host gives none.
bool ReadHostText(tsxPARAMVALUE value, std::string& text)
{
    const char* data = nullptr;
    if (tsxParameterValueGetData(value, &data) == 0 || !data)
        return false;
    text = data;
    return true;
}

// A new info of the installed shader with that name and class, parameters at their defaults.
TOwnedShaderInfo NewShaderInfo(const std::string& name, std::int32_t shaderClass)
{
    const tsxSHADER shader = FindShader(name, shaderClass);
    if (shader == 0)
        throw EHostFailure(FailedFindShaderText);
    TOwnedShaderInfo info(tsxShaderInfoCreate());
    if (!info)
        throw EHostFailure(FailedShaderInfoCreateText);
    tsxShaderInfoSetShader(info.Get(), shader);
    return info;
}

// Sets one host value from a plain parameter. The host reads the value by its own type, which
// may differ from the parameter's (parameters are matched by position), so every buffer passed
// holds at least the widest value and ends with a zero byte; a value the record cannot describe
// (an unknown ParamType, or a nested shader info) keeps what the host has.
void SendPlainParam(tsxPARAMVALUE value, const TShaderParam& param)
{
    if (!IsValidParamType(param.ParamType))
        return;
    if (tsxParameterValueGetType(value) == tsxPARAM_SHADERINFO)
        return;
    if (param.ParamType == ptText) {
        std::string path = param.Text;
        ResolveTextureFile(path);
        std::vector<char> text(std::max(path.size() + 1, MaxParamValueSize + 1), '\0');
        std::copy(path.begin(), path.end(), text.begin());
        tsxParameterValueSetData(value, text.data());
    } else {
        std::array<std::uint8_t, MaxParamValueSize + 1> bytes{};
        std::copy(param.Value.begin(), param.Value.end(), bytes.begin());
        tsxParameterValueSetData(value, bytes.data());
    }
}

// BuildShaderInfo with the shader looked up in the given class.
TOwnedShaderInfo BuildShaderInfoOfClass(const TShaderData& record, std::int32_t shaderClass)
{
    TOwnedShaderInfo info = NewShaderInfo(record.InternalName, shaderClass);
    const TShaderParams* params = record.PlainParams();
    if (!params)
        return info;
    // A record read from a file may claim more parameters than it holds.
    const std::int64_t sent =
        std::min({std::int64_t{tsxShaderInfoGetParametersNumber(info.Get())},
                  std::int64_t{record.Count}, static_cast<std::int64_t>(params->size())});
    for (std::int64_t i = 0; i < sent; ++i) {
        const tsxPARAMVALUE value =
            tsxShaderInfoGetParameterValue(info.Get(), static_cast<std::int32_t>(i));
        if (value != 0)
            SendPlainParam(value, (*params)[static_cast<std::size_t>(i)]);
    }
    return info;
}

// Sends parameter i of a layered info from its layer; gives how far to step on.
std::int64_t SendLayerParam(tsxSHADERINFO info, std::int64_t i, TShaderData& record,
                            TLayers& layers)
{
    const auto k = static_cast<std::size_t>(i / LayerTriple);
    while (layers.size() <= k) {
        layers.emplace_back();
        record.Count = static_cast<std::int32_t>(layers.size());
    }
    const tsxPARAMVALUE value = tsxShaderInfoGetParameterValue(info, static_cast<std::int32_t>(i));
    if (value == 0)
        return 1;
    TLayerData& layer = layers[k];
    const std::int32_t type = tsxParameterValueGetType(value);
    if (type == tsxPARAM_FLOAT) {
        std::array<std::uint8_t, 4> weight{};
        PutFloatLE(weight.data(), layer.Weight);
        tsxParameterValueSetData(value, weight.data());
        return 1;
    }
    if (type == tsxPARAM_TEXT) {
        std::string path = layer.MapFile;
        ResolveTextureFile(path);
        tsxParameterValueSetData(value, path.c_str());
        return 1;
    }
    if (tsxParameterValueIsShaderInfo(value) != 1)
        return 1;
    const tsxSHADERINFO nested = tsxParameterValueGetShaderInfo(value);
    if (!layer.Enabled) {
        if (nested == 0)
            return LayerTriple; // the whole triple stays as the host has it
        layer.Weight = 1.0f;
    }
    // An empty layer's "none" shader has class 0; each class has its own "none", so the layer
    // takes the class of its layered shader rather than the first "none" of any class.
    const std::int32_t layerClass = layer.Shader.Class != 0 ? layer.Shader.Class : record.Class;
    const TOwnedShaderInfo layerInfo = BuildShaderInfoOfClass(layer.Shader, layerClass);
    // The nested info goes as the handle itself; the host copies it, ours goes with layerInfo.
    tsxParameterValueSetData(value, TsxInfoAsData(layerInfo.Get()));
    return 1;
}

// Captures plain parameter i; a parameter whose name or value the host does not give is left out.
void CapturePlainParam(tsxSHADERINFO info, std::int64_t i, tsxPARAMVALUE value,
                       TShaderParams& params)
{
    std::string name;
    if (!ParameterName(info, i, name))
        return;
    TShaderParam param;
    param.SetName(name);
    param.ParamType = ParamTypeOfHostType(tsxParameterValueGetType(value));
    if (param.ParamType == ptText) {
        if (!ReadHostText(value, param.Text))
            return;
    } else if (ParamTypeWidth(param.ParamType) != 0) {
        if (tsxParameterValueGetData(value, param.Value.data()) == 0)
            return;
    }
    // A value of an unknown host type is kept without its bytes, so later parameters keep
    // their positions; it is never sent back.
    params.push_back(std::move(param));
}

// The weight and map of a captured layer, read until the host fails to give one.
void CaptureLayerWeightAndMap(tsxSHADERINFO info, std::int64_t i, TLayerData& layer)
{
    if (!ParameterName(info, i + 1, layer.WeightName))
        return;
    const tsxPARAMVALUE weight =
        tsxShaderInfoGetParameterValue(info, static_cast<std::int32_t>(i + 1));
    if (weight == 0 || tsxParameterValueGetType(weight) != tsxPARAM_FLOAT)
        return;
    std::array<std::uint8_t, MaxParamValueSize> bytes{};
    if (tsxParameterValueGetData(weight, bytes.data()) == 0)
        return;
    layer.Weight = GetFloatLE(bytes.data());
    if (!ParameterName(info, i + 2, layer.MapName))
        return;
    const tsxPARAMVALUE map =
        tsxShaderInfoGetParameterValue(info, static_cast<std::int32_t>(i + 2));
    if (map != 0 && tsxParameterValueGetType(map) == tsxPARAM_TEXT)
        ReadHostText(map, layer.MapFile);
}

// Captures the layer whose nested info is parameter i; empty ("none") layers are not kept.
void CaptureLayer(tsxSHADERINFO info, std::int64_t i, tsxSHADERINFO nested, TLayers& layers)
{
    if (nested == 0)
        return;
    TLayerData layer;
    if (!ParameterName(info, i, layer.Name))
        return;
    CaptureShader(nested, layer.Shader);
    if (layer.Shader.InternalName == NoneShaderName)
        return;
    layer.Enabled = true;
    // The first triple is the base layer: its weight and map are not read and keep their defaults.
    if (i != 0)
        CaptureLayerWeightAndMap(info, i, layer);
    layers.push_back(std::move(layer));
}

} // namespace

// ---------------------------------------------------------------------------------------------

TOwnedShaderInfo& TOwnedShaderInfo::operator=(TOwnedShaderInfo&& other) noexcept
{
    if (this != &other) {
        Reset();
        Info = other.Release();
    }
    return *this;
}

tsxSHADERINFO TOwnedShaderInfo::Release()
{
    return std::exchange(Info, 0);
}

void TOwnedShaderInfo::Reset()
{
    if (Info != 0)
        tsxShaderInfoDestroy(std::exchange(Info, 0));
}

std::uint8_t ParamTypeOfHostType(std::int32_t hostType)
{
    if (hostType < 0 || static_cast<std::size_t>(hostType) >= ParamTypeOfHost.size())
        return 0;
    return ParamTypeOfHost[static_cast<std::size_t>(hostType)];
}

tsxSHADER FindShader(const std::string& name, std::int32_t shaderClass)
{
    // By internal name first; only when no shader has it, by display name.
    using NameOf = const char* (*)(tsxSHADER);
    for (const NameOf nameOf : {NameOf{tsxShaderGetInternalName}, NameOf{tsxShaderGetName}}) {
        for (tsxSHADER s = tsxShaderGetFirst(); s != 0; s = tsxShaderGetNext(s)) {
            const char* shaderName = nameOf(s);
            const std::int32_t cls = tsxShaderGetClass(s);
            if (shaderName && name == shaderName && (shaderClass == 0 || cls == shaderClass))
                return s;
        }
    }
    return 0;
}

std::string ShaderDisplayName(const std::string& internalName, std::int32_t shaderClass)
{
    const tsxSHADER shader = FindShader(internalName, shaderClass);
    const char* name = shader != 0 ? tsxShaderGetName(shader) : nullptr;
    return name ? std::string(name) : internalName;
}

TOwnedShaderInfo BuildShaderInfo(const TShaderData& record)
{
    return BuildShaderInfoOfClass(record, record.Class);
}

TOwnedShaderInfo BuildLayeredShaderInfo(TShaderData& record)
{
    TOwnedShaderInfo info = NewShaderInfo(record.InternalName, record.Class);
    TLayers* layers = record.Layers();
    if (!layers)
        layers = &record.Params.emplace<TLayers>();
    const std::int64_t count = tsxShaderInfoGetParametersNumber(info.Get());
    for (std::int64_t i = 0; i < count;) {
        try {
            i += SendLayerParam(info.Get(), i, record, *layers);
        } catch (const std::exception&) {
            ++i; // e.g. a layer shader the host lacks: its value stays, the rest goes on
        }
    }
    return info;
}

bool ApplyShader(TShaderData& record, tsxMATERIAL material)
{
    try {
        const TOwnedShaderInfo info =
            record.Layered ? BuildLayeredShaderInfo(record) : BuildShaderInfo(record);
        if (!info)
            throw EHostFailure(FailedShaderDataToShaderText);
        const bool set = tsxMaterialSetShaderInfo(material, info.Get()) == tsxERR_SUCCESS;
        tsxMaterialFixColor(material);
        return set;
    } catch (const std::exception&) {
        return false;
    }
}

void CaptureShader(tsxSHADERINFO info, TShaderData& record)
{
    if (info == 0)
        return;
    record.Class = tsxShaderInfoGetClass(info);
    const tsxSHADER shader = tsxShaderInfoGetShader(info);
    if (shader == 0)
        return;
    record.InternalName = HostText(tsxShaderGetInternalName(shader));
    record.Name = HostText(tsxShaderGetName(shader));
    const std::int64_t count = tsxShaderInfoGetParametersNumber(info);
    TShaderParams params;
    TLayers layers;
    record.Layered = false;
    for (std::int64_t i = 0; i < count;) {
        const tsxPARAMVALUE value =
            tsxShaderInfoGetParameterValue(info, static_cast<std::int32_t>(i));
        if (value == 0) {
            ++i;
        } else if (tsxParameterValueIsShaderInfo(value) == 1) {
            record.Layered = true;
            CaptureLayer(info, i, tsxParameterValueGetShaderInfo(value), layers);
            i += LayerTriple;
        } else {
            record.Layered = false;
            CapturePlainParam(info, i, value, params);
            ++i;
        }
    }
    // Layered ends as the last parameter visited left it, and Params holds that kind.
    if (record.Layered) {
        record.Count = static_cast<std::int32_t>(layers.size());
        record.Params = std::move(layers);
    } else {
        record.Count = static_cast<std::int32_t>(params.size());
        record.Params = std::move(params);
    }
}

void CaptureShaders(tsxMATERIAL material, TShadersData& shaders)
{
    if (material == 0)
        return;
    for (std::size_t j = 0; j < ShaderSlotCount; ++j) {
        ClearShader(shaders.Slots[j]);
        const tsxSHADERINFO info =
            tsxMaterialGetShaderInfo(material, static_cast<std::int32_t>(j + 1));
        if (info != 0)
            CaptureShader(info, shaders.Slots[j]);
    }
}
