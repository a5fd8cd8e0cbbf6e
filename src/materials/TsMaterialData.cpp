/*
 * Answers from one table which parameter types are valid and how wide their values are, and names,
 * empties and searches shader records, going down through nested layers.
 */
#include "TsMaterialData.h"

#include <utility>

namespace {

// Value widths of the parameter types, indexed by type; unlisted types have width 0.
constexpr std::array<std::uint8_t, MaxParamType + 1> ParamTypeWidths = [] {
    std::array<std::uint8_t, MaxParamType + 1> w{};
    w[ptInt32] = 4;
    w[ptUInt32] = 4;
    w[ptFloat] = 4;
    w[ptDouble] = 8;
    w[ptBool] = 4;
    w[ptColor] = 12;
    w[ptVector] = 12;
    w[ptVector2] = 12;
    w[ptInt16] = 2;
    w[ptUInt16] = 2;
    w[ptUInt8] = 1;
    w[ptColor4] = 16;
    return w;
}();

} // namespace

std::size_t ParamTypeWidth(int paramType)
{
    if (paramType < 0 || paramType > MaxParamType)
        return 0;
    return ParamTypeWidths[static_cast<std::size_t>(paramType)];
}

bool IsValidParamType(int paramType)
{
    // ptText has width 0 in the table, so it needs its own test.
    return paramType == ptText || ParamTypeWidth(paramType) != 0;
}

void TShaderParam::SetName(std::string_view name)
{
    // A shorter name is kept whole, since substr stops at its end.
    Name = name.substr(0, MaxParamNameLength);
}

TLayerData::TLayerData()
{
    Shader.InternalName = NoneShaderName;
    Shader.Name = NoneShaderName;
}

void ClearShader(TShaderData& record)
{
    record.Count = 0;
    record.Params = std::monostate{};
}

const TShaderData* FindShaderRecord(const TShaderData& record, std::string_view name)
{
    if (!record.Layered)
        return record.InternalName == name || record.Name == name ? &record : nullptr;
    // Null unless Params holds layers, so a layered record that was cleared matches nothing.
    if (const TLayers* layers = record.Layers()) {
        for (const TLayerData& layer : *layers) {
            if (const TShaderData* hit = FindShaderRecord(layer.Shader, name))
                return hit;
        }
    }
    return nullptr;
}

TShaderData* FindShaderRecord(TShaderData& record, std::string_view name)
{
    // as_const selects the const overload, without which this would call itself; the cast is valid
    // because record is not const here.
    return const_cast<TShaderData*>(FindShaderRecord(std::as_const(record), name));
}
