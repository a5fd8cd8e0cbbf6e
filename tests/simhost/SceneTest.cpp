/*
 * Builds small scenes through the SimHost control calls and reads them back through the tsx
 * functions that a module calls. Nodes and materials travel between the two as numeric handles,
 * and 0 stands for no object. Painting and removing are judged by what later reads return and by
 * the host's counters of bad, unknown and destroyed handle calls, so an extra tsx call with a
 * stale handle in a test body can change the expected numbers.
 */
#include "SimHostFixture.h"

#include <vector>

namespace {

TEST_F(SimHostTest, SceneWalkGivesNodesInOrder)
{
    const tsxGNODE group = SimHost::AddGroup(0, "Group");
    const tsxGNODE cube = SimHost::AddPolyhedron(group, "Cube");
    const tsxGNODE light = SimHost::AddLight(group, "Light");
    const tsxGNODE camera = SimHost::AddCamera(0, "Camera");
    // If adding had failed, cube would be 0 and the first-child check below could compare 0 with
    // 0, so the test stops here.
    ASSERT_NE(cube, 0u);

    EXPECT_EQ(tsxSceneGetFirstNode(), group);
    EXPECT_EQ(tsxGNodeGetNext(group), camera);
    EXPECT_EQ(tsxGNodeGetNext(camera), 0u);
    EXPECT_EQ(tsxGNodeGetFirstChild(group), cube);
    EXPECT_EQ(tsxGNodeGetNext(cube), light);
    EXPECT_EQ(tsxGNodeGetNext(light), 0u);
    EXPECT_EQ(tsxGNodeGetFirstChild(cube), 0u);
    EXPECT_EQ(tsxSobjGetType(group), tsxSOBJTYPE_GROUP);
    EXPECT_EQ(tsxSobjGetType(cube), tsxSOBJTYPE_POLYHEDRON);
    EXPECT_EQ(tsxSobjGetType(camera), tsxSOBJTYPE_CAMERA);
    // An unknown parent makes the control call return 0. It is not counted as a bad handle call,
    // as the next check shows.
    EXPECT_EQ(SimHost::AddGroup(0xDEAD, "orphan"), 0u);
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

TEST_F(SimHostTest, NamesAreCutToTheBuffer)
{
    const tsxGNODE node = SimHost::AddGroup(0, std::string(300, 'n'));
    char buffer[tsxNAME_BUFFER_SIZE];
    EXPECT_EQ(tsxGNodeGetName(node, buffer, sizeof buffer), 255);
    EXPECT_EQ(std::string(buffer), std::string(255, 'n'));
    char small[4];
    // The result counts characters without the terminating null: 4 bytes hold 3 characters and the
    // null.
    EXPECT_EQ(tsxGNodeGetName(node, small, sizeof small), 3);
    EXPECT_STREQ(small, "nnn");
    EXPECT_EQ(tsxGNodeGetName(node, nullptr, 10), 0);
}

TEST_F(SimHostTest, SparseSlotIndicesInHostOrder)
{
    const tsxGNODE cube = SimHost::AddPolyhedron(0, "Cube");
    const tsxMATERIAL red = SimHost::NewHostMaterial();
    const tsxMATERIAL blue = SimHost::NewHostMaterial();
    const tsxMATERIAL green = SimHost::NewHostMaterial();
    // The indices go in as 7, 0, 3, so a walk sorted by index would give 0, 3, 7 and fail below.
    ASSERT_TRUE(SimHost::AddMaterialSlot(cube, 7, red));
    ASSERT_TRUE(SimHost::AddMaterialSlot(cube, 0, blue));
    ASSERT_TRUE(SimHost::AddMaterialSlot(cube, 3, green));
    // Index 3 already holds green, so the second add is refused and the count stays 3.
    EXPECT_FALSE(SimHost::AddMaterialSlot(cube, 3, red));

    EXPECT_EQ(tsxPolyhGetNbrMaterials(cube), 3);
    std::vector<int32_t> indices;
    // The walk ends at -1 because 0 is a valid slot index.
    for (int32_t i = tsxPolyhGetFirstMaterialIdx(cube); i != -1;
         i = tsxPolyhGetNextMaterialIdx(cube, i))
        indices.push_back(i);
    EXPECT_EQ(indices, (std::vector<int32_t>{7, 0, 3}));
    EXPECT_EQ(tsxPolyhGetIndexedMaterial(cube, 0), blue);
    // Index 5 has no slot. The cube's handle is valid, so neither this read nor the step from 5
    // counts as a bad handle call.
    EXPECT_EQ(tsxPolyhGetIndexedMaterial(cube, 5), 0u);
    EXPECT_EQ(tsxPolyhGetNextMaterialIdx(cube, 5), -1);

    // A polyhedron without slots, and a group, have none.
    const tsxGNODE bare = SimHost::AddPolyhedron(0, "Bare");
    EXPECT_EQ(tsxPolyhGetNbrMaterials(bare), 0);
    EXPECT_EQ(tsxPolyhGetFirstMaterialIdx(bare), -1);
    EXPECT_EQ(tsxPolyhGetFirstMaterialIdx(SimHost::AddGroup(0, "G")), -1);
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

TEST_F(SimHostTest, PaintingSelectionAndRedraw)
{
    const tsxGNODE cube = SimHost::AddPolyhedron(0, "Cube");
    const tsxMATERIAL old = SimHost::NewHostMaterial();
    // The old slot sits at index 4, so finding the paint at index 0 shows that painting replaced
    // the slot list.
    SimHost::AddMaterialSlot(cube, 4, old);
    SimHost::SetSelection(cube);
    EXPECT_EQ(tsxGetCurrentSelection(), cube);

    tsxMATERIAL m = 0;
    tsxMaterialCreate(&m);
    tsxMaterialSetIor(m, 2.5f);
    ASSERT_EQ(tsxPolyhPaint(cube, m), tsxERR_SUCCESS);
    tsxCurrobjRefresh();
    tsxCurrobjPhrender();
    // Destroying m before the checks shows that the painted slot does not depend on it: the 2.5 is
    // read from the slot's own material.
    tsxMaterialDestroy(m);

    EXPECT_EQ(SimHost::PaintCount(), 1);
    EXPECT_EQ(SimHost::RefreshCount(), 1);
    EXPECT_EQ(SimHost::RenderCount(), 1);
    ASSERT_EQ(tsxPolyhGetNbrMaterials(cube), 1);
    const tsxMATERIAL painted = tsxPolyhGetIndexedMaterial(cube, 0);
    EXPECT_EQ(tsxMaterialGetIor(painted), 2.5f);
    // The replaced slot material is still a live host material.
    EXPECT_EQ(tsxMaterialSetActive(old), tsxERR_SUCCESS);
    // Only polyhedra are painted.
    EXPECT_EQ(tsxPolyhPaint(SimHost::AddGroup(0, "G"), painted), tsxERR_FAILED);
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

TEST_F(SimHostTest, RemovedNodesAndMaterialsAreDestroyedHandles)
{
    Expected.BadHandleCalls = true; // calls with removed objects, as a stale view makes them
    const tsxGNODE room = SimHost::AddGroup(0, "Room");
    const tsxGNODE table = SimHost::AddPolyhedron(room, "Table");
    const tsxGNODE leg = SimHost::AddPolyhedron(table, "Leg");
    const tsxGNODE lamp = SimHost::AddLight(room, "Lamp");
    const tsxGNODE teapot = SimHost::AddPolyhedron(0, "Teapot");
    const tsxMATERIAL wood = SimHost::NewHostMaterial();
    const tsxMATERIAL china = SimHost::NewHostMaterial();
    SimHost::AddMaterialSlot(table, 2, wood);
    SimHost::AddMaterialSlot(teapot, 0, china);
    SimHost::AddMaterialSlot(teapot, 3, wood);
    SimHost::SetSelection(leg);

    // A node goes with its subtree and the selection inside it; its siblings stay linked.
    ASSERT_TRUE(SimHost::RemoveNode(table));
    EXPECT_FALSE(SimHost::RemoveNode(table));
    EXPECT_EQ(tsxGetCurrentSelection(), 0u);
    EXPECT_EQ(tsxGNodeGetFirstChild(room), lamp);
    EXPECT_EQ(tsxSobjGetType(table), 0);
    EXPECT_EQ(tsxGNodeGetNext(leg), 0u);
    // The buffer starts with text, so the empty string below must have been written by the failing
    // call.
    char name[tsxNAME_BUFFER_SIZE] = "stale";
    EXPECT_EQ(tsxGNodeGetName(leg, name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(tsxPolyhGetIndexedMaterial(table, 2), 0u);
    // The four calls are the type and slot reads on table and the next and name reads on leg. The
    // refused second RemoveNode adds nothing.
    EXPECT_EQ(SimHost::DestroyedHandleCalls(), 4);

    // A material goes with the slots that hold it; the active material stays.
    ASSERT_TRUE(SimHost::RemoveMaterial(wood));
    EXPECT_EQ(tsxPolyhGetNbrMaterials(teapot), 1);
    EXPECT_EQ(tsxPolyhGetNextMaterialIdx(teapot, 0), -1);
    EXPECT_EQ(tsxMaterialSetActive(wood), tsxERR_FAILED);
    EXPECT_EQ(tsxPolyhPaint(teapot, wood), tsxERR_FAILED);
    EXPECT_EQ(tsxPolyhGetIndexedMaterial(teapot, 0), china);
    // Two more calls used wood, SetActive and Paint, which takes the count from 4 to 6.
    EXPECT_EQ(SimHost::DestroyedHandleCalls(), 6);
    EXPECT_FALSE(SimHost::RemoveMaterial(SimHost::ActiveMaterial().Handle));
    EXPECT_FALSE(SimHost::RemoveMaterial(0xDEAD));
    EXPECT_EQ(SimHost::UnknownHandleCalls(), 0);
    EXPECT_EQ(SimHost::PaintCount(), 0);
}

TEST_F(SimHostTest, MainViewIsWhatTheHostRegistered)
{
    // A fresh host has no main view, so this read must come before the handle is set.
    EXPECT_EQ(tsxGetMainViewHwnd(), 0u);
    SimHost::SetMainViewHwnd(0x4a00007);
    EXPECT_EQ(tsxGetMainViewHwnd(), 0x4a00007u);
}

} // namespace
