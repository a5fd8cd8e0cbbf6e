/*
 * Drives the object browser over a simulated host and checks that three things agree: the tree
 * made from the scene, the host calls that read it, and the material a clicked node makes active.
 * Most tests fill the host with BuildScene and then call Open, because the tree is read as the
 * windows are made and keeps its nodes until Refresh. Clicks go through real mouse events; their
 * effect is read from the host's active material, its call log and the surface tool's colour slot.
 * The handles kept by BuildScene let a test remove or look up exactly what a node refers to.
 */
#include "SceneFixture.h"

#include "DisplayText.h"

#include <map>

namespace {

using T = TObjectToolForm;

// A host material whose colour shader (slot 1) tells it apart in the surface tool.
tsxMATERIAL MaterialWith(const std::string& colourShader)
{
    const tsxMATERIAL m = SimHost::NewHostMaterial();
    // The lookup goes by internal name, which can differ from the text the surface tool shows:
    // "checkers" appears there as "checker" and "polka dots" as "polka".
    SimHost::SetMaterialShader(m, SimHost::FindShaderByInternalName(colourShader, 1));
    return m;
}

class ObjectBrowserTest : public SceneTest {
protected:
    // Room (group): Floor (one slot), Table (slots 0, 2, 5, and its own child Leg without
    // slots), Camera (with a polyhedron below it). Key Light (with a group below it), Bare (no
    // slot), a group whose type code has bits above the low 8 and a Windows-1252 name, and a
    // one-slot polyhedron with a 255-character name and high type bits.
    void BuildScene()
    {
        // Siblings come back from the host in the order they are added, and SceneNodes lists them
        // in that order, so moving a line here changes the expected tree.
        Room = SimHost::AddGroup(0, "Room");
        Floor = SimHost::AddPolyhedron(Room, "Floor");
        // The assignment records the handle under its shader's name and passes it on to the slot,
        // so a test can later find or remove the very material the node refers to.
        SimHost::AddMaterialSlot(Floor, 0, M["wood"] = MaterialWith("wood"));
        Table = SimHost::AddPolyhedron(Room, "Table");
        SimHost::AddMaterialSlot(Table, 0, M["marble"] = MaterialWith("marble"));
        // The gaps between 0, 2 and 5 matter: a walk that counted 0, 1, 2 instead of asking for
        // the next used index would read the wrong slots.
        SimHost::AddMaterialSlot(Table, 2, M["checkers"] = MaterialWith("checkers"));
        SimHost::AddMaterialSlot(Table, 5, M["granite"] = MaterialWith("granite"));
        SimHost::AddPolyhedron(Table, "Leg");
        // A node that is not shown hides what hangs below it as well, so neither the camera nor
        // its polyhedron may appear. The light and its group check the same at the top level.
        const tsxGNODE camera = SimHost::AddCamera(Room, "Camera");
        SimHost::AddPolyhedron(camera, "Behind the camera");
        const tsxGNODE light = SimHost::AddLight(0, "Key Light");
        SimHost::AddGroup(light, "Under the light");
        SimHost::AddPolyhedron(0, "Bare");
        // The host holds the single byte E9, which is the accented e in Windows-1252; SceneNodes
        // expects the same letter, written there as the UTF-8 bytes C3 A9.
        const tsxGNODE cafe = SimHost::AddGroup(0, "Caf\xE9");
        // Comparing the whole type value would miss this group; it is recognised only when the low
        // 8 bits are looked at on their own.
        SimHost::SetNodeType(cafe, 0x300 | tsxSOBJTYPE_GROUP);
        const tsxGNODE longOne = SimHost::AddPolyhedron(0, LongName);
        SimHost::SetNodeType(longOne, 0x1000 | tsxSOBJTYPE_POLYHEDRON);
        // The lone slot sits at index 7, so the one-slot case has to go by the number of materials
        // and not by slot 0 being used.
        SimHost::AddMaterialSlot(longOne, 7, M["polka dots"] = MaterialWith("polka dots"));
    }

    // The tree expected after BuildScene. A polyhedron with exactly one slot gets its own picture
    // and no child, since the node itself carries the material. One with several gets a child for
    // each slot, named by the slot's index and placed after its scene children, which is why Leg
    // stands before "Material #0".
    QVariantList SceneNodes() const
    {
        return {TreeNode("Room", T::GroupPicture,
                         {TreeNode("Floor", T::SingleMaterialPicture),
                          TreeNode("Table", T::PolyhedronPicture,
                                   {TreeNode("Leg", T::PolyhedronPicture),
                                    TreeNode("Material #0", T::SlotPicture),
                                    TreeNode("Material #2", T::SlotPicture),
                                    TreeNode("Material #5", T::SlotPicture)})}),
                TreeNode("Bare", T::PolyhedronPicture),
                TreeNode(QString::fromUtf8("Caf\xC3\xA9"), T::GroupPicture),
                TreeNode(QString::fromStdString(LongName), T::SingleMaterialPicture)};
    }

    // What the surface tool shows in its colour slot.
    QString ToolColourShader() const
    {
        const TTreeNode* slot = Tool->TreeView->TopItem(0);
        // A null node gives an empty text, so a tool that shows nothing fails the comparison
        // instead of crashing the test.
        return slot ? slot->Text() : QString();
    }

    // 254 x's and a "!" make 255 characters, which with the terminating zero exactly fill the 256
    // bytes passed to tsxGNodeGetName. A name cut one character short would lose the "!" and fail
    // the comparison.
    const std::string LongName = std::string(254, 'x') + "!";
    // Materials by shader name. Reading a name that was not stored adds a zero handle, so a
    // misspelt key looks like "no material" and not like an error.
    std::map<std::string, tsxMATERIAL> M;
    tsxGNODE Room = 0, Floor = 0, Table = 0;
};

TEST_F(ObjectBrowserTest, TheTreeShowsGroupsAndPolyhedraWithTheirSlots)
{
    BuildScene();
    Open();
    EXPECT_NODES(Objects->TreeView, SceneNodes());
    const TTreeView* tree = Objects->TreeView;
    const TTreeNode* room = tree->TopItem(0);
    const TTreeNode* table = room->Item(1);
    // Zero means that the node carries no material. That holds for Table too, as its three
    // materials sit on its slot nodes; its Item(0) is Leg, so the slots begin at Item(1).
    const std::pair<const TTreeNode*, tsxMATERIAL> carried[] = {
        {room, 0},
        {room->Item(0), M["wood"]},
        {table, 0},
        {table->Item(0), 0},
        {table->Item(1), M["marble"]},
        {table->Item(2), M["checkers"]},
        {table->Item(3), M["granite"]},
        {tree->TopItem(1), 0},
        {tree->TopItem(3), M["polka dots"]},
    };
    for (const auto& [node, material] : carried)
        EXPECT_EQ(node->Value(), static_cast<std::intptr_t>(material))
            << node->Text().toStdString();
    EXPECT_EQ(tree->Indent(), 19);
    EXPECT_EQ(tree->Images(), &SharedImageLists().ImageList1);
    EXPECT_FALSE(Objects->ToolBar1->isVisible());
}

TEST_F(ObjectBrowserTest, TheSceneIsWalkedInTheHostsOrder)
{
    Room = SimHost::AddGroup(0, "Room");
    const tsxGNODE p = SimHost::AddPolyhedron(Room, "P");
    SimHost::AddMaterialSlot(p, 0, SimHost::NewHostMaterial());
    // After index 0 the host answers 2, and after 2 there is no further one, so the expected calls
    // read slots 0 and 2 and do not ask for 1.
    SimHost::AddMaterialSlot(p, 2, SimHost::NewHostMaterial());
    const tsxGNODE one = SimHost::AddPolyhedron(0, "One");
    SimHost::AddMaterialSlot(one, 3, SimHost::NewHostMaterial());
    // The type alone rules the camera out: neither its name nor its children are asked for before
    // the walk moves on.
    SimHost::AddCamera(0, "Camera");
    Open();
    const std::string r = std::to_string(Room), q = std::to_string(p), o = std::to_string(one);
    // The walk is depth first. A shown node is asked for type, name and first child; its children
    // are finished next, then its materials if it is a polyhedron, and last comes its next
    // sibling. That is why the call for what follows Room stands after all of P's calls.
    const std::vector<std::string> expected = {
        "tsxSceneGetFirstNode()",
        "tsxSobjGetType(" + r + ")",
        "tsxGNodeGetName(" + r + ", &, 256)",
        "tsxGNodeGetFirstChild(" + r + ")",
        "tsxSobjGetType(" + q + ")",
        "tsxGNodeGetName(" + q + ", &, 256)",
        "tsxGNodeGetFirstChild(" + q + ")",
        "tsxPolyhGetNbrMaterials(" + q + ")",
        "tsxPolyhGetFirstMaterialIdx(" + q + ")",
        "tsxPolyhGetIndexedMaterial(" + q + ", 0)",
        "tsxPolyhGetNextMaterialIdx(" + q + ", 0)",
        "tsxPolyhGetIndexedMaterial(" + q + ", 2)",
        "tsxPolyhGetNextMaterialIdx(" + q + ", 2)",
        "tsxGNodeGetNext(" + q + ")",
        "tsxGNodeGetNext(" + r + ")",
        "tsxSobjGetType(" + o + ")",
        "tsxGNodeGetName(" + o + ", &, 256)",
        "tsxGNodeGetFirstChild(" + o + ")",
        "tsxPolyhGetNbrMaterials(" + o + ")",
        "tsxPolyhGetFirstMaterialIdx(" + o + ")",
        "tsxPolyhGetIndexedMaterial(" + o + ", 3)", // one slot: the walk ends there
        "tsxGNodeGetNext(" + o + ")",
        "tsxSobjGetType(" + std::to_string(SimHost::SceneRoots()[2]) + ")", // not shown
        "tsxGNodeGetNext(" + std::to_string(SimHost::SceneRoots()[2]) + ")",
    };
    std::vector<std::string> walk;
    bool inWalk = false;
    for (const SimHost::Call& call : SimHost::CallLog()) {
        // The shader browser is made first and calls the host too, so recording starts at the
        // first scene call. It stops at the expected length, which leaves out what the surface
        // tool calls later.
        inWalk = inWalk || call.Name == "tsxSceneGetFirstNode";
        if (inWalk && walk.size() < expected.size())
            walk.push_back(call.Text());
    }
    EXPECT_EQ(walk, expected);
}

TEST_F(ObjectBrowserTest, AnEmptySceneGivesAnEmptyTree)
{
    Open();
    EXPECT_EQ(Objects->TreeView->TopCount(), 0);
    Objects->InspectClick(nullptr);
    EXPECT_EQ(Objects->TreeView->TopCount(), 0);
}

TEST_F(ObjectBrowserTest, AClickMakesTheNodesMaterialActiveAndTheSurfaceToolShowsIt)
{
    BuildScene();
    Open();
    // A node inside a collapsed branch has an empty rectangle, and ClickNode asserts on that, so
    // everything is opened first.
    Objects->TreeView->FullExpand();
    struct TCase {
        QStringList Path;
        const char* Activated; // the material made active, or null for none
        QString Shown;         // the surface tool's colour shader afterwards
    };
    // The cases run in order on one host. One that activates nothing keeps the material of the
    // case before it, so "wood" stands until the long-named node activates "polka dots", and Bare
    // then still shows "polka".
    const TCase cases[] = {
        {{"Room", "Table", "Material #2"}, "checkers", "checker"},
        {{"Room", "Floor"}, "wood", "wood"},
        {{"Room"}, nullptr, "wood"},                 // a group: the tool still reads again
        {{"Room", "Table"}, nullptr, "wood"},        // several slots: the node carries none
        {{"Room", "Table", "Leg"}, nullptr, "wood"}, // no slot
        {{QString::fromStdString(LongName)}, "polka dots", "polka"},
        {{"Bare"}, nullptr, "polka"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path.join("/").toStdString());
        SimHost::ClearCallLog();
        const tsxMATERIAL before = SimHost::ActiveMaterialSource();
        ClickNode(Objects->TreeView, c.Path);
        EXPECT_EQ(Objects->TreeView->SelectedPath(), c.Path);
        EXPECT_EQ(SimHost::ActiveMaterialSource(), c.Activated ? M[c.Activated] : before);
        EXPECT_EQ(SimHost::CountCalls("tsxMaterialSetActive"), c.Activated ? 1 : 0);
        // Stands for the surface tool reading the active material: once for each click, whether or
        // not the click activated anything.
        EXPECT_EQ(SimHost::CountCalls("tsxMaterialCreateCopyActive"), 1);
        EXPECT_EQ(ToolColourShader(), c.Shown);
    }
}

TEST_F(ObjectBrowserTest, AClickOnANodeWhoseObjectOrMaterialIsGoneChangesNoMaterial)
{
    BuildScene();
    Open();
    Objects->TreeView->FullExpand();
    // Makes marble active first, so that a wrong activation by either stale node would show as a
    // change.
    ClickNode(Objects->TreeView, {"Room", "Table", "Material #0"});
    ASSERT_EQ(SimHost::ActiveMaterialSource(), M["marble"]);
    // The tree is not refreshed, so its nodes keep handles to things that are gone. For the slot
    // it is the material; for Floor it is the object, while wood still exists, so checking the
    // material alone would not stop that click.
    ASSERT_TRUE(SimHost::RemoveMaterial(M["checkers"]));
    ASSERT_TRUE(SimHost::RemoveNode(Floor)); // its material stays in this host
    for (const QStringList& path :
         {QStringList{"Room", "Table", "Material #2"}, QStringList{"Room", "Floor"}}) {
        SCOPED_TRACE(path.join("/").toStdString());
        SimHost::ClearCallLog();
        ClickNode(Objects->TreeView, path);
        EXPECT_EQ(SimHost::ActiveMaterialSource(), M["marble"]);
        EXPECT_EQ(SimHost::CountCalls("tsxMaterialSetActive"), 0);
        EXPECT_EQ(SimHost::CountCalls("tsxMaterialCreateCopyActive"), 1);
        EXPECT_EQ(ToolColourShader(), "marble");
    }
    // A slot that still holds its material works as before.
    ClickNode(Objects->TreeView, {"Room", "Table", "Material #5"});
    EXPECT_EQ(SimHost::ActiveMaterialSource(), M["granite"]);
}

TEST_F(ObjectBrowserTest, RefreshShowsTheSceneAsItIsNowCollapsed)
{
    BuildScene();
    Open();
    TTreeView* tree = Objects->TreeView;
    tree->FullExpand();
    // Leaves the tree expanded and with a selection, so that finding it collapsed and unselected
    // after Refresh means something.
    ClickNode(tree, {"Room", "Floor"});
    ASSERT_TRUE(SimHost::RemoveNode(Table));
    SimHost::AddPolyhedron(Room, "Chair");
    EXPECT_NODES(tree, SceneNodes()); // the tree waits for Refresh
    int drawnNodes = 0;               // nodes added while the tree draws
    // A row added while updates are on counts as 1, so a final count of 0 shows that painting was
    // off during the whole refill.
    QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted,
                     [&] { drawnNodes += tree->updatesEnabled() ? 1 : 0; });
    Objects->Inspect->click();
    QVariantList expected = SceneNodes();
    QVariantMap room = expected[0].toMap();
    room["Children"] = QVariantList{TreeNode("Floor", T::SingleMaterialPicture),
                                    TreeNode("Chair", T::PolyhedronPicture)};
    // toMap gave a copy, so the changed room has to be put back into the list.
    expected[0] = room;
    EXPECT_NODES(tree, expected);
    EXPECT_FALSE(tree->TopItem(0)->Expanded());
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(drawnNodes, 0);
    EXPECT_TRUE(tree->updatesEnabled());
}

// Whether every node with children below the tree's top is expanded (or every one collapsed).
bool AllExpanded(const QTreeWidgetItem* item, bool expanded)
{
    // The given item's own state is not checked, which suits the invisible root the tests start
    // from. Nodes without children are passed over, so an empty tree gives true for either state.
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem* child = item->child(i);
        if ((child->childCount() > 0 && child->isExpanded() != expanded) ||
            !AllExpanded(child, expanded))
            return false;
    }
    return true;
}

TEST_F(ObjectBrowserTest, ExpandAndCollapseReachEveryLevel)
{
    BuildScene();
    Open();
    TTreeView* tree = Objects->TreeView;
    Objects->Expand->click();
    EXPECT_TRUE(AllExpanded(tree->invisibleRootItem(), true));
    // This slot has a rectangle only when both Room and Table are open.
    EXPECT_FALSE(tree->NodeRect({"Room", "Table", "Material #5"}).isEmpty());
    Objects->Collapse->click();
    // Checked on all levels, since closing Room alone would hide Table and leave it open inside.
    EXPECT_TRUE(AllExpanded(tree->invisibleRootItem(), false));
    EXPECT_TRUE(tree->NodeRect({"Room", "Table"}).isEmpty());
    EXPECT_TRUE(tree->updatesEnabled());
}

} // namespace
