/*
 * Loads a scene into the simulated host and keeps the file's material names beside it, keyed by
 * material handle. LoadNamedScene lets SimHost build the scene first, then parses the same text
 * again and walks it in step with the host's nodes to pair names with handles. HostState later
 * uses that map to add the names to the host's own state.
 */
#include "Scenes.h"

const char* DemoSceneJson()
{
    return R"json({
  "materials": {
    "Oak": {"color": [150, 105, 60, 255]},
    "Ivory": {"color": [225, 215, 190, 255]},
    "Slate": {"color": [90, 110, 160, 255]},
    "Walnut": {"color": [120, 70, 35, 255]},
    "Steel": {"color": [200, 200, 205, 255]},
    "Black": {"color": [30, 30, 30, 255]},
    "Blue": {"color": [40, 120, 190, 255]},
    "Red": {"color": [190, 40, 40, 255]}
  },
  "scene": [
    {"type": "group", "name": "Room", "children": [
      {"type": "polyhedron", "name": "Floor", "slots": [{"index": 0, "material": "Oak"}]},
      {"type": "polyhedron", "name": "Walls",
       "slots": [{"index": 0, "material": "Ivory"}, {"index": 2, "material": "Slate"}]},
      {"type": "group", "name": "Furniture", "children": [
        {"type": "polyhedron", "name": "Table",
         "slots": [{"index": 0, "material": "Walnut"}, {"index": 1, "material": "Steel"},
                   {"index": 5, "material": "Black"}]},
        {"type": "polyhedron", "name": "Vase", "slots": [{"index": 0, "material": "Blue"}]}
      ]}
    ]},
    {"type": "polyhedron", "name": "Teapot", "slots": [{"index": 0, "material": "Red"}]},
    {"type": "camera", "name": "Camera"},
    {"type": "light", "name": "Key Light"}
  ],
  "selection": ["Teapot"]
})json";
}

namespace {

// Gives a shared null value when the key is absent or the value is no object, so lookups can be
// chained without checks. The contains test is needed because operator[] on a const object
// requires an existing key.
const nlohmann::json& Member(const nlohmann::json& object, const char* key)
{
    static const nlohmann::json none;
    return object.is_object() && object.contains(key) ? object[key] : none;
}

// Walks the file's nodes beside the host's, which the loader made in the same order.
void NameSlots(const nlohmann::json& nodes, const std::vector<tsxGNODE>& handles,
               TMaterialNames& names)
{
    if (!nodes.is_array())
        return;
    // Nodes are paired by position, and the shorter list ends the walk.
    for (std::size_t i = 0; i < nodes.size() && i < handles.size(); ++i) {
        const SimHost::Node* node = SimHost::FindNode(handles[i]);
        if (!node)
            continue;
        const nlohmann::json& placed = Member(nodes[i], "slots");
        // Slots are paired by position too, not by "index": the Table's third entry, index 5 with
        // "Black", names the material in Slots[2].
        for (std::size_t k = 0; placed.is_array() && k < placed.size() && k < node->Slots.size();
             ++k) {
            const nlohmann::json& name = Member(placed[k], "material");
            // A material used by several slots is entered again under the same handle; the last
            // name written stays.
            if (name.is_string())
                names[node->Slots[k].second] = QString::fromStdString(name.get<std::string>());
        }
        NameSlots(Member(nodes[i], "children"), node->Children, names);
    }
}

} // namespace

// Entries are added to names without clearing it, so a caller that loads a second scene keeps the
// earlier ones. A failed load leaves the map untouched.
bool LoadNamedScene(const std::string& json, TMaterialNames& names, std::string* error)
{
    if (!SimHost::LoadScene(json, error))
        return false;
    // Parsed without exceptions: a text that cannot be parsed gives a discarded value, for which
    // Member finds nothing and no names are added.
    const nlohmann::json scene = nlohmann::json::parse(json, nullptr, false);
    NameSlots(Member(scene, "scene"), SimHost::SceneRoots(), names);
    const nlohmann::json& active = Member(scene, "active");
    // Without a source handle there is nothing to attach the active name to.
    if (active.is_string() && SimHost::ActiveMaterialSource())
        names[SimHost::ActiveMaterialSource()] = QString::fromStdString(active.get<std::string>());
    return true;
}

nlohmann::json HostState(const TMaterialNames& names)
{
    nlohmann::json state = nlohmann::json::parse(SimHost::StateJson(-1));
    // Gives null for a handle that is not a number or has no name; the callers below then add no
    // "name" key at all.
    const auto name = [&names](const nlohmann::json& handle) -> nlohmann::json {
        const auto it = handle.is_number() ? names.find(handle.get<tsxMATERIAL>()) : names.end();
        return it == names.end() ? nlohmann::json() : nlohmann::json(it->second.toStdString());
    };
    for (nlohmann::json& material : state["materials"])
        if (const nlohmann::json n = name(material["handle"]); !n.is_null())
            material["name"] = n;
    if (const nlohmann::json n = name(state["active"]["source"]); !n.is_null())
        state["active"]["name"] = n;
    return state;
}
