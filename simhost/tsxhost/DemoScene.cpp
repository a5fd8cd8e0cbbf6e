/*
 * Fills the simulated host's scene through SimHost calls, creating each parent before its
 * children, since a child is attached by its parent's handle. Nodes added under parent 0 are the
 * top-level ones and are also collected in the returned list.
 */
#include "DemoScene.h"

#include <array>
#include <string>

namespace {

// Each call makes a new material, so no two slots of the demo scene share one. The handle is
// returned even when the lookup finds nothing; the colour is then left as created.
tsxMATERIAL Coloured(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const tsxMATERIAL m = SimHost::NewHostMaterial();
    if (SimHost::Material* material = SimHost::FindMaterial(m))
        material->Color = {r, g, b, 255};
    return m;
}

} // namespace

std::vector<tsxGNODE> BuildDemoScene()
{
    std::vector<tsxGNODE> roots;
    const tsxGNODE room = SimHost::AddGroup(0, "Room");
    roots.push_back(room);
    const tsxGNODE floor = SimHost::AddPolyhedron(room, "Floor");
    SimHost::AddMaterialSlot(floor, 0, Coloured(150, 105, 60));
    const tsxGNODE walls = SimHost::AddPolyhedron(room, "Walls");
    SimHost::AddMaterialSlot(walls, 0, Coloured(225, 215, 190));
    SimHost::AddMaterialSlot(walls, 2, Coloured(90, 110, 160)); // slot 1 is not used

    const tsxGNODE furniture = SimHost::AddGroup(room, "Furniture");
    const tsxGNODE table = SimHost::AddPolyhedron(furniture, "Table");
    SimHost::AddMaterialSlot(table, 0, Coloured(120, 70, 35));
    SimHost::AddMaterialSlot(table, 1, Coloured(200, 200, 205));
    // The index jumps from 1 to 5 here: the third slot added has index 5, so position and index
    // differ.
    SimHost::AddMaterialSlot(table, 5, Coloured(30, 30, 30));
    const tsxGNODE vase = SimHost::AddPolyhedron(furniture, "Vase");
    SimHost::AddMaterialSlot(vase, 0, Coloured(40, 120, 190));

    const tsxGNODE teapot = SimHost::AddPolyhedron(0, "Teapot");
    roots.push_back(teapot);
    SimHost::AddMaterialSlot(teapot, 0, Coloured(190, 40, 40));
    roots.push_back(SimHost::AddCamera(0, "Camera"));
    roots.push_back(SimHost::AddLight(0, "Key Light"));
    SimHost::SetSelection(teapot);
    return roots;
}
