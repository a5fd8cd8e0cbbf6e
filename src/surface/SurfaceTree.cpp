/*
 * Shows a shader set as tree nodes and makes the texts and pictures those nodes carry.
 * ShowShaderSet empties the tree and calls AddShaderNode for the slots; AddShaderNode adds either
 * parameter nodes or, through AddLayerNodes, the enabled layers, whose shaders go back into
 * AddShaderNode, so the two recurse as deep as the records nest. Value text and picture come from
 * one table keyed by parameter type. Nodes for shaders, layers and parameters carry a payload
 * pointing into the set, so the set must outlive them or the tree must be rebuilt first.
 */
#include "SurfaceTree.h"

#include "ByteOrder.h"
#include "DisplayText.h"
#include "TreeView.h"

#include <charconv>

namespace {

// Floats are widened before formatting; std::to_chars never consults the locale, so the
// decimal separator is a point whatever locale the host has set.
std::string Fixed4(long double value)
{
    // The largest float needs 39 digits, a sign, the point and four decimals, 45 characters in
    // all. A double with 60 or more digits before the point does not fit; to_chars then reports an
    // error and the text is "n/a".
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    if (result.ec != std::errc())
        return "n/a"; // beyond any float, never reached for 32- and 64-bit values
    return std::string(text, result.ptr);
}

std::string FloatAt(const TShaderParam& param, std::size_t index)
{
    return Fixed4(GetFloatLE(param.Value.data() + 4 * index));
}

std::string ThreeFloats(const TShaderParam& param)
{
    return FloatAt(param, 0) + ", " + FloatAt(param, 1) + ", " + FloatAt(param, 2);
}

double DoubleAt(const TShaderParam& param)
{
    // The low word comes first. The high word is widened before the shift, because shifting a
    // 32-bit value by 32 is undefined.
    const std::uint64_t bits = GetU32LE(param.Value.data()) |
                               static_cast<std::uint64_t>(GetU32LE(param.Value.data() + 4)) << 32;
    return std::bit_cast<double>(bits);
}

std::string SignedInt32(const TShaderParam& p)
{
    return std::to_string(static_cast<std::int32_t>(GetU32LE(p.Value.data())));
}
std::string UnsignedInt32(const TShaderParam& p)
{
    return std::to_string(GetU32LE(p.Value.data()));
}
std::string OneFloat(const TShaderParam& p)
{
    return FloatAt(p, 0);
}
std::string OneDouble(const TShaderParam& p)
{
    return Fixed4(DoubleAt(p));
}
std::string Boolean(const TShaderParam& p)
{
    // Exactly 1 counts as true; a stored 2 shows "false".
    return p.Value[0] == 1 ? "true" : "false";
}
std::string TextValue(const TShaderParam& p)
{
    return p.Text;
}
std::string SignedInt16(const TShaderParam& p)
{
    return std::to_string(static_cast<std::int16_t>(GetU16LE(p.Value.data())));
}
std::string UnsignedInt16(const TShaderParam& p)
{
    return std::to_string(GetU16LE(p.Value.data()));
}
std::string UnsignedInt8(const TShaderParam& p)
{
    return std::to_string(p.Value[0]);
}
std::string Color4(const TShaderParam&)
{
    return "Color4";
}

struct TValueRow {
    TParamType Type;
    std::string (*Text)(const TShaderParam&);
    std::int32_t Picture;
};

// The value text and picture of each parameter type; other types show "n/a" with picture 0.
constexpr TValueRow ValueRows[] = {
    {ptInt32, SignedInt32, spParam},    {ptUInt32, UnsignedInt32, spParam},
    {ptFloat, OneFloat, spParam},       {ptDouble, OneDouble, spParam},
    {ptBool, Boolean, spParam},         {ptColor, ThreeFloats, spColorParam},
    {ptVector, ThreeFloats, spParam},   {ptVector2, ThreeFloats, spParam},
    {ptText, TextValue, spTextParam},   {ptInt16, SignedInt16, spParam},
    {ptUInt16, UnsignedInt16, spParam}, {ptUInt8, UnsignedInt8, spParam},
    {ptColor4, Color4, spColorParam},
};

// Null means a type without a row; both callers then use their own fallback.
const TValueRow* FindValueRow(std::uint8_t type)
{
    for (const TValueRow& row : ValueRows)
        if (row.Type == type)
            return &row;
    return nullptr;
}

} // namespace

std::string FormatParamValue(const TShaderParam& param)
{
    const TValueRow* row = FindValueRow(param.ParamType);
    return row ? row->Text(param) : "n/a";
}

std::int32_t ParamImageIndex(const TShaderParam& param)
{
    // The name goes before the type: a float named "alpha" gets picture 8, one named "Alpha" the 0
    // of its type.
    if (param.Name == "alpha")
        return spAlphaParam;
    const TValueRow* row = FindValueRow(param.ParamType);
    return row ? row->Picture : spParam;
}

std::string FormatLayerWeight(float weight)
{
    // Fifteen digits with sign, point and exponent stay far below 64 characters, so the result
    // needs no error check.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<long double>(weight),
                                      std::chars_format::general, 15);
    return std::string(text, result.ptr);
}

std::string LayerMapText(const TLayerData& layer)
{
    return layer.MapFile.empty() || layer.MapFile == " " ? "(none)" : layer.MapFile;
}

std::unique_ptr<TPropsData> TPropsData::CreateForParam(TShaderParam& param)
{
    auto data = std::make_unique<TPropsData>();
    data->Kind = pkParam;
    // Keeps just the address, so the parameter must not move or die while the node lives.
    data->Param = &param;
    return data;
}

std::unique_ptr<TPropsData> TPropsData::CreateForShader(TShaderData& shader)
{
    auto data = std::make_unique<TPropsData>();
    data->Kind = pkShader;
    data->Shader = &shader;
    return data;
}

std::unique_ptr<TPropsData> TPropsData::CreateForLayer(TLayerData& layer)
{
    auto data = std::make_unique<TPropsData>();
    data->Kind = pkLayer;
    data->Layer = &layer;
    return data;
}

namespace {

TTreeNode* AddNode(TTreeView& tree, TTreeNode* parent, const std::string& text,
                   std::int32_t picture, std::unique_ptr<TPropsData> payload = nullptr)
{
    TTreeNode* node = tree.AddChild(parent, FromCp1252(text));
    node->SetImageIndex(picture);
    // Same picture in both states, or the node would change its icon when selected.
    node->SetSelectedIndex(picture);
    if (payload)
        node->SetPayload(std::move(payload));
    return node;
}

void AddLayerNodes(TTreeView& tree, TTreeNode* shaderNode, TLayers& layers)
{
    // i counts disabled layers too: with layer 0 off, layer 1 is the first shown and still gets
    // its weight and map lines.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        TLayerData& layer = layers[i];
        if (!layer.Enabled)
            continue;
        TTreeNode* layerNode = AddNode(tree, shaderNode, "Layered " + layer.Shader.Name, spParam,
                                       TPropsData::CreateForLayer(layer));
        AddShaderNode(tree, layer.Shader, layerNode, spParam);
        // The base layer has no weight and no map of its own.
        if (i != 0) {
            AddNode(tree, layerNode, layer.WeightName + " = " + FormatLayerWeight(layer.Weight),
                    spAlphaParam);
            AddNode(tree, layerNode, layer.MapName + " = " + LayerMapText(layer), spTextParam);
        }
        // Reached only after a layer was added, so a shader whose layers are all disabled is not
        // expanded here.
        shaderNode->Expand(false);
    }
}

} // namespace

TTreeNode* AddShaderNode(TTreeView& tree, TShaderData& record, TTreeNode* parent,
                         std::int32_t picture)
{
    TTreeNode* node =
        AddNode(tree, parent, record.Name, picture, TPropsData::CreateForShader(record));
    if (record.Layered) {
        // A layered record without a layer list keeps its bare node.
        if (TLayers* layers = record.Layers())
            AddLayerNodes(tree, node, *layers);
    } else if (TShaderParams* params = record.PlainParams()) {
        for (TShaderParam& param : *params)
            AddNode(tree, node, param.Name + " = " + FormatParamValue(param),
                    ParamImageIndex(param), TPropsData::CreateForParam(param));
    }
    return node;
}

void ShowShaderSet(TTreeView& tree, TShadersData* set)
{
    tree.BeginUpdate();
    // Runs without a set too, which drops the nodes and their pointers into the old records.
    tree.Clear();
    if (set) {
        for (std::size_t j = 0; j < ShaderSlotCount; ++j)
            AddShaderNode(tree, set->Slots[j], nullptr, spColorSlot + static_cast<std::int32_t>(j));
    }
    tree.FullExpand();
    tree.EndUpdate();
}
