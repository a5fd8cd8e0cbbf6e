// The surface tree: the edited material's shader set as a tree of slots, their parameters with
// formatted values, and layers with their own shader, weight and map lines.
#pragma once

#include "TsMaterialData.h"

#include <cstdint>
#include <memory>
#include <string>

class TTreeNode;
class TTreeView;

// Node pictures of the surface and shader trees' image list.
enum TSurfacePicture : std::int32_t {
    spParam = 0,      // ordinary parameters, layer nodes, a layer's shader node
    spColorSlot = 1,  // slot 1 to 4 shader nodes: 1 + slot index
    spColorParam = 6, // colour parameters
    spTextParam = 7,  // text parameters and a layer's map-file line
    spAlphaParam = 8, // a parameter named exactly "alpha" and a layer's weight line
};

// The value text of a plain parameter: numbers in decimal, floats with four decimals and a
// point whatever the locale, "true"/"false", the text itself, "Color4", else "n/a".
std::string FormatParamValue(const TShaderParam& param);
// The picture of a parameter node.
std::int32_t ParamImageIndex(const TShaderParam& param);
// A layer's weight in the general format with up to 15 significant digits (0.3f shows as
// 0.300000011920929, 0.5 as 0.5, 1 as 1).
std::string FormatLayerWeight(float weight);
// A layer's map text: the file, or "(none)" when it is empty or a single blank.
std::string LayerMapText(const TLayerData& layer);

// The payload of a surface tree node: which record the node shows. It refers to the record,
// which stays with its shader set; the node owns the payload.
class TPropsData {
public:
    enum TKind : std::uint8_t { pkParam = 1, pkShader = 2, pkLayer = 3 };

    static std::unique_ptr<TPropsData> CreateForParam(TShaderParam& param);
    static std::unique_ptr<TPropsData> CreateForShader(TShaderData& shader);
    static std::unique_ptr<TPropsData> CreateForLayer(TLayerData& layer);

    std::uint8_t Kind = 0;
    TShaderParam* Param = nullptr; // lent by the shader set, kind 1 only
    TShaderData* Shader = nullptr; // lent by the shader set, kind 2 only
    TLayerData* Layer = nullptr;   // lent by the shader set, kind 3 only
};

// Adds a node for the shader record under parent (top level when null) with its parameters, or
// its enabled layers with their shader, weight and map lines. Returns the shader's node.
TTreeNode* AddShaderNode(TTreeView& tree, TShaderData& record, TTreeNode* parent,
                         std::int32_t picture);
// Rebuilds the tree from the shader set (empty without one), every node expanded, painted once.
void ShowShaderSet(TTreeView& tree, TShadersData* set);
