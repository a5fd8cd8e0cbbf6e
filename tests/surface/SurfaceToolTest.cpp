/*
 * Tests the surface tool from its data up to the mouse. The first tests build shader records in
 * memory and check the tree drawn from them and the functions that edit them, with no tool window.
 * The SurfaceToolTest ones press buttons, drag and delete in a live tool, then compare three views
 * of the same material: the tool's own records, the tree texts and the simulated host's active
 * material. The fixture clears the call log at the end of its setup, so checks on call names and
 * counts see only what the test itself caused. Host faults are injected by call name to see how
 * far an apply gets.
 */
#include "SurfaceFixture.h"

#include "ComCtrls.h"
#include "MatteGrid.h"
#include "SurfaceTree.h"
#include "Timer.h"

#include <algorithm>

namespace {

using SimHost::CallNames;
using SimHost::CountCalls;

// Packs the numbers one after another as four-byte little-endian floats, so the second value
// starts at byte 4 and a colour of three fills bytes 0 to 11. The list must fit in Value, as
// nothing here checks its length.
TShaderParam FloatParam(const char* name, std::uint8_t type, std::initializer_list<float> values)
{
    TShaderParam p;
    p.SetName(name);
    p.ParamType = type;
    std::size_t k = 0;
    for (float v : values)
        PutFloatLE(p.Value.data() + 4 * k++, v);
    return p;
}

TShaderParam TextParam(const char* name, const char* text)
{
    TShaderParam p;
    p.SetName(name);
    p.ParamType = ptText;
    p.Text = text;
    return p;
}

// Uses one name for both InternalName and Name; a test that needs them to differ overwrites Name
// afterwards. Count is read before the parameters are moved away, so the two lines must keep that
// order.
TShaderData Plain(const char* name, std::int32_t shaderClass, TShaderParams params = {})
{
    TShaderData s;
    s.Class = shaderClass;
    s.InternalName = s.Name = name;
    s.Count = static_cast<std::int32_t>(params.size());
    s.Params = std::move(params);
    return s;
}

// Every layer carries the same Name, so texts such as "Layered wood" seen in the tree must come
// from the layer's shader and not from the layer.
TLayerData Layer(const char* shader, bool enabled = true)
{
    TLayerData l;
    l.Name = "Layer";
    l.Enabled = enabled;
    l.Shader = Plain(shader, 1);
    l.WeightName = "Weight";
    l.MapName = "Map";
    return l;
}

// Starts as a plain record and swaps the parameter list for a layer list, after which Layers()
// gives the list. Count includes disabled layers and is taken before the move empties the vector.
TShaderData Layered(std::vector<TLayerData> layers)
{
    TShaderData s = Plain("color layers", 1);
    s.Layered = true;
    s.Count = static_cast<std::int32_t>(layers.size());
    s.Params = TLayers(std::move(layers));
    return s;
}

// Position of the first logged call of an operation at or after from; -1 when none.
long IndexOf(const std::vector<std::string>& calls, const std::string& name, long from = 0)
{
    // Names must match in full, so a search for tsxMaterialCreate does not stop at
    // tsxMaterialCreateCopyActive. The result counts from the start of the log, not from the given
    // position, and can be compared with other results directly.
    const auto it = std::find(calls.begin() + from, calls.end(), name);
    return it == calls.end() ? -1 : it - calls.begin();
}

QStringList TopTexts(const TTreeView& tree)
{
    QStringList texts;
    for (int i = 0; i < tree.TopCount(); ++i)
        texts << tree.TopItem(i)->Text();
    return texts;
}

TEST(SurfaceTree, LayersShowTheirShaderThenWeightAndMapBesideTheBase)
{
    // The middle layer is disabled so that record and node positions differ: "checker" is layer 2
    // in the record but child 1 in the tree.
    TShaderData slot = Layered({Layer("plain color"), Layer("wood", false), Layer("checker")});
    (*slot.Layers())[2].Weight = 0.3f;
    (*slot.Layers())[2].MapFile = " ";
    TShadersData set;
    set.Slots[0] = std::move(slot);
    set.Slots[1] = Plain("plain transparency", 2,
                         {FloatParam("alpha", ptFloat, {0.25f}), TextParam("Map", "x.png")});

    TTreeView tree(nullptr);
    ShowShaderSet(tree, &set);
    ASSERT_EQ(tree.TopCount(), 4);
    // Slots 2 and 3 were never filled, yet each still has a top node with an empty text, so a top
    // node's index is also its slot number.
    EXPECT_EQ(TopTexts(tree), QStringList({"color layers", "plain transparency", "", ""}));
    const TTreeNode* layered = tree.TopItem(0);
    ASSERT_EQ(layered->Count(), 2); // the disabled layer has no node
    EXPECT_EQ(layered->Item(0)->Text(), "Layered plain color");
    EXPECT_EQ(layered->Item(0)->Count(), 1); // the base layer: its shader only
    const TTreeNode* second = layered->Item(1);
    // The payload points into the record itself rather than at a copy, and at index 2 although the
    // node is child 1. The set therefore has to outlive the nodes that refer to it.
    EXPECT_EQ(second->Payload<TPropsData>()->Layer, &(*set.Slots[0].Layers())[2]);
    ASSERT_EQ(second->Count(), 3);
    EXPECT_EQ(second->Item(0)->Text(), "checker");
    EXPECT_EQ(second->Item(0)->ImageIndex(), 0);
    // The weight is a float shown with double precision, so 0.3f appears with its rounding error,
    // while the parameter "alpha" further down is shown with four decimals.
    EXPECT_EQ(second->Item(1)->Text(), "Weight = 0.300000011920929");
    EXPECT_EQ(second->Item(1)->ImageIndex(), 8);
    EXPECT_FALSE(second->Item(1)->HasPayload());
    // The map file was set to a single blank, which is shown the same way as having no map.
    EXPECT_EQ(second->Item(2)->Text(), "Map = (none)");
    EXPECT_EQ(second->Item(2)->ImageIndex(), 7);
    const TTreeNode* transparency = tree.TopItem(1);
    EXPECT_EQ(transparency->ImageIndex(), 2);
    EXPECT_EQ(transparency->Item(0)->Text(), "alpha = 0.2500");
    EXPECT_EQ(transparency->Item(0)->ImageIndex(), 8);
    EXPECT_EQ(transparency->Item(1)->Payload<TPropsData>()->Kind, TPropsData::pkParam);
    EXPECT_TRUE(tree.TopItem(0)->Expanded() && second->Expanded());

    // A null set is valid input and empties the tree, without leaving four blank slot nodes.
    ShowShaderSet(tree, nullptr);
    EXPECT_EQ(tree.TopCount(), 0);
}

TEST(SurfaceRecords, TakeRecordFromShaders)
{
    TMaterialData record;
    // The record starts with a flag value and file name that must not survive, so the checks below
    // prove that both are overwritten.
    record.Texture.Flags = 5;
    record.Texture.FileName = "old.png";
    TShadersData shaders;
    shaders.Slots[0] = Plain("texture map", 1,
                             {TextParam("File Name", "wood.png"), FloatParam("U", ptFloat, {2}),
                              FloatParam("V", ptFloat, {3}), FloatParam("a", ptFloat, {4}),
                              FloatParam("b", ptFloat, {5})});
    shaders.Slots[1] = Plain("plain transp", 2, {FloatParam("Transparency", ptFloat, {0.25f})});
    shaders.Slots[1].Name = "plain transparency";
    TakeRecordFromShaders(record, shaders);
    EXPECT_EQ(record.Texture.FileName, "wood.png");
    EXPECT_EQ(record.Texture.Flags, 3);
    // The order changes on the way: the shader lists 2, 3, 4, 5 after the file name, and the
    // record stores the last two first, giving 4, 5, 2, 3.
    EXPECT_EQ(std::vector<float>(record.Texture.Values, record.Texture.Values + 4),
              (std::vector<float>{4, 5, 2, 3}));
    EXPECT_EQ(static_cast<float>(record.Color[3]), 0.25f);

    // Parameters end early: the rest keeps the defaults.
    std::get<TShaderParams>(shaders.Slots[0].Params).resize(2);
    // The record still holds 4, 5, 2, 3 from the call before. Getting 0, 0, 2, 1 shows that values
    // without a parameter go back to defaults, 0 for the first pair and 1 for the second, instead
    // of staying as they were.
    TakeRecordFromShaders(record, shaders);
    EXPECT_EQ(std::vector<float>(record.Texture.Values, record.Texture.Values + 4),
              (std::vector<float>{0, 0, 2, 1}));

    // No texture map: no image texture; a plain color gives the colour, transparency is opaque.
    shaders.Slots[0] = Plain("plain color", 1, {FloatParam("Color", ptColor, {1, 0.5f, 0})});
    // The record's transparency is still 0.25 here, so the 1 expected below has to be written anew
    // for a shader that is not plain transparency.
    shaders.Slots[1] = Plain("filter", 2);
    TakeRecordFromShaders(record, shaders);
    EXPECT_EQ(record.Texture.FileName, "");
    EXPECT_EQ(record.Texture.Flags, 3);
    EXPECT_EQ(
        (std::vector<float>{record.Color[0], record.Color[1], record.Color[2], record.Color[3]}),
        (std::vector<float>{1, 0.5f, 0, 1}));
}

TEST(SurfaceRecords, PutShaderFindsTheFirstFreePlace)
{
    struct TCase {
        const char* Name;
        std::vector<bool> Enabled; // the record's layers
        std::int32_t Count;
        const char* Shader;
        bool Put;
        std::size_t Place; // where it went
        std::int32_t CountAfter;
    };
    // Count is set apart from the number of layers on purpose. In the case with a free place
    // beyond Count, the disabled layer at index 1 is passed over because Count is 1; the shader
    // lands at index 2 and Count rises by one to 2. The two nine-layer cases fix the limit: with
    // eight in use a ninth is added, with nine the shader is refused.
    const TCase cases[] = {
        {"disabled layer reused", {true, false, true}, 3, "wood", true, 1, 3},
        {"all enabled: appended", {true, true}, 2, "wood", true, 2, 3},
        {"a name saying layered refused", {true, false}, 2, "Layered wood", false, 0, 2},
        {"the word with another case is not", {true, false}, 2, "LAYERED", true, 1, 2},
        {"nine enabled places full", std::vector<bool>(9, true), 9, "wood", false, 0, 9},
        {"eight enabled: ninth appended", std::vector<bool>(8, true), 8, "wood", true, 8, 9},
        {"a free place beyond Count is not looked at", {true, false}, 1, "wood", true, 2, 2},
        {"no layers at all", {}, 0, "wood", true, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TLayerData> layers;
        for (bool e : c.Enabled)
            layers.push_back(Layer("plain color", e));
        TShaderData record = Layered(std::move(layers));
        record.Count = c.Count;
        ASSERT_EQ(PutShader(record, c.Shader), c.Put);
        EXPECT_EQ(record.Count, c.CountAfter);
        // A refused shader has no place, so the 0 in those rows is only a filler and must not be
        // used as an index.
        if (!c.Put)
            continue;
        const TLayerData& layer = (*record.Layers())[c.Place];
        EXPECT_TRUE(layer.Enabled);
        EXPECT_EQ(layer.Name, c.Shader);
        EXPECT_EQ(layer.Shader.InternalName, c.Shader);
        EXPECT_EQ(layer.Shader.Count, 0);
        // An index at or past the original layer count means the layer was appended, as with place
        // 8 after eight layers. Only then are the default weight and empty map expected; a reused
        // layer is not checked for them.
        if (c.Place >= c.Enabled.size()) {
            EXPECT_EQ(layer.Weight, 0.5f);
            EXPECT_EQ(layer.MapFile, "");
        }
    }

    // On a plain record the new shader replaces the old one outright: the class stays 3, while the
    // old "Ambient" parameter must go, since it belongs to the former shader.
    TShaderData plain = Plain("matte", 3, {FloatParam("Ambient", ptFloat, {1})});
    ASSERT_TRUE(PutShader(plain, "metal"));
    EXPECT_EQ(plain.Name, "metal");
    EXPECT_EQ(plain.Class, 3);
    EXPECT_EQ(plain.Count, 0);
    ASSERT_NE(plain.PlainParams(), nullptr);
    EXPECT_TRUE(plain.PlainParams()->empty());
}

TEST(SurfaceRecords, DeleteLayerByItsRecord)
{
    // A disabled layer stands before the deleted one: the node's position among its siblings
    // (1) would name the disabled layer.
    TShaderData record =
        Layered({Layer("plain color"), Layer("wood", false), Layer("checker"), Layer("marble")});
    // This reference points into the record's own list, as the tree payloads do. It must not be
    // used after the delete, which removes or shifts what it refers to.
    const TLayerData& checker = (*record.Layers())[2];
    ASSERT_TRUE(DeleteLayer(record, checker));
    ASSERT_NE(record.Layers(), nullptr);
    std::vector<std::string> left;
    for (const TLayerData& l : *record.Layers())
        left.push_back(l.Shader.Name);
    EXPECT_EQ(left, (std::vector<std::string>{"plain color", "wood", "marble"}));
    EXPECT_EQ(record.Count, 3);

    // One of two: the record becomes the remaining layer's shader.
    TShaderData two = Layered({Layer("plain color"), Layer("checker")});
    (*two.Layers())[1].Shader.Params = TShaderParams{FloatParam("Size", ptFloat, {2})};
    // Removing one of two layers ends the layering, so the survivor's name and its single "Size"
    // parameter have to move up into the record while the layer list that held them is replaced.
    ASSERT_TRUE(DeleteLayer(two, (*two.Layers())[0]));
    EXPECT_FALSE(two.Layered);
    EXPECT_EQ(two.Name, "checker");
    ASSERT_NE(two.PlainParams(), nullptr);
    EXPECT_EQ(two.PlainParams()->size(), 1u);

    TShaderData other = Layered({Layer("plain color")});
    const TLayerData stranger = Layer("wood");
    // A layer that is not in the record is refused with false, which also keeps the record's only
    // layer from being removed by mistake.
    EXPECT_FALSE(DeleteLayer(other, stranger));
}

// After creation the current pointers refer to the tool's own copies, and those copies agree with
// the host's active material slot by slot. Each top node's picture is its slot number plus one.
TEST_F(SurfaceToolTest, CreationReadsTheActiveMaterial)
{
    EXPECT_EQ(SurfaceToolForm, Tool);
    EXPECT_EQ(Tool->objectName(), "SurfaceToolForm");
    EXPECT_EQ(Tool->CurrentMaterial, Tool->OwnMaterial.get());
    EXPECT_EQ(Tool->CurrentShaders, Tool->OwnShaders.get());
    ASSERT_NE(Tool->HostMaterial, 0);
    ASSERT_EQ(Tool->TreeView->TopCount(), 4);
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(Tool->TreeView->TopItem(j)->ImageIndex(), j + 1);
        EXPECT_EQ(Tool->OwnShaders->Slots[j].InternalName, ActiveSlot(j));
    }
    EXPECT_EQ(Tool->TreeView->Indent(), 19);
    EXPECT_TRUE(Tool->TreeView->RightClickSelect());
    EXPECT_EQ(Tool->ToolBar1->Buttons().size(), 5u);
    EXPECT_EQ(Tool->AutoPaint->Hint(), "Auto paint object when material is changed");
}

TEST_F(SurfaceToolTest, GetActiveReplacesTheToolsCopy)
{
    const tsxMATERIAL first = Tool->HostMaterial;
    Tool->GetActiveClick(nullptr);
    const std::vector<std::string> calls = CallNames();
    ASSERT_GE(calls.size(), 2u);
    // The old copy is destroyed before the new one is requested, so the tool never holds two host
    // materials at once. The fixture's teardown relies on this limit of one.
    EXPECT_EQ(calls[0], "tsxMaterialDestroy");
    EXPECT_EQ(calls[1], "tsxMaterialCreateCopyActive");
    EXPECT_NE(Tool->HostMaterial, first);
    EXPECT_EQ(SimHost::FindMaterial(first), nullptr);
    EXPECT_EQ(SimHost::LiveModuleMaterials(), 1);
}

TEST_F(SurfaceToolTest, SetActiveTwiceDestroysTheFirstBeforeMakingTheSecond)
{
    Tool->SetActiveClick(nullptr);
    Tool->SetActiveClick(nullptr);
    const std::vector<std::string> calls = CallNames();
    const long create1 = IndexOf(calls, "tsxMaterialCreate");
    // The search starts after the first create because the log already opens with another destroy,
    // that of the material made when the tool was created. Searching from the beginning would find
    // that one and prove nothing about the second apply.
    const long destroy = IndexOf(calls, "tsxMaterialDestroy", create1 + 1);
    const long create2 = IndexOf(calls, "tsxMaterialCreate", create1 + 1);
    ASSERT_GE(create1, 0);
    EXPECT_LT(create1, destroy);
    EXPECT_LT(destroy, create2);
    EXPECT_EQ(CountCalls("tsxMaterialSetActive"), 2);
    EXPECT_EQ(SimHost::LiveModuleMaterials(), 1);
}

TEST_F(SurfaceToolTest, ALibraryRecordGoesFullWithoutShadersAndBasicWithThem)
{
    TMaterialData record;
    record.Shading = 'p';
    record.Faceting = 'a';
    record.Color[0] = 0.0f;
    record.Color[3] = 1.0f;
    record.ProcTexture[0] = 1; // sent only in a full apply
    // The tool keeps plain pointers to these local records, so they must stay alive through every
    // click that reads them. Null shaders select the full apply, which is recognised by the
    // procedural texture call and by the absence of shader infos.
    Tool->CurrentMaterial = &record;
    Tool->CurrentShaders = nullptr;
    Tool->SetActiveClick(nullptr);
    EXPECT_EQ(CountCalls("tsxMaterialSetProcTexture"), 1);
    EXPECT_EQ(CountCalls("tsxShaderInfoCreate"), 0);

    TShadersData shaders;
    shaders.Slots[0] = Plain("plain color", 1, {FloatParam("Color", ptColor, {1, 0.5f, 0})});
    shaders.Slots[1] = Plain("plain transp", 2, {FloatParam("Transparency", ptFloat, {0.25f})});
    shaders.Slots[1].Name = "plain transparency";
    shaders.Slots[2] = Plain("metal", 3);
    shaders.Slots[3] = Plain("none", 4);
    SimHost::ClearCallLog();
    Tool->CurrentMaterial = &record;
    Tool->CurrentShaders = &shaders;
    // With shaders present the procedural texture is left out, and the shaders decide the look:
    // the record's transparency falls from 1 to 0.25 before it is sent.
    Tool->SetActiveClick(nullptr);
    EXPECT_EQ(CountCalls("tsxMaterialSetProcTexture"), 0);
    // The record itself took the shaders' colour and transparency.
    EXPECT_EQ(static_cast<float>(record.Color[1]), 0.5f);
    EXPECT_EQ(static_cast<float>(record.Color[3]), 0.25f);
    EXPECT_EQ(ActiveSlot(0), "plain color");
    EXPECT_EQ(ActiveSlot(2), "metal");
    const std::vector<std::string> calls = CallNames();
    // Shader infos have to be attached before the material is made active, so that the host
    // activates the finished material.
    EXPECT_LT(IndexOf(calls, "tsxMaterialSetShaderInfo"), IndexOf(calls, "tsxMaterialSetActive"));
    Tool->GetActiveClick(nullptr);
    EXPECT_EQ(TopTexts(*Tool->TreeView)[2], "metal");
}

TEST_F(SurfaceToolTest, AFailingHostStopsSetActiveAfterTheDestroy)
{
    SimHost::FailAlways("tsxMaterialCreate");
    Tool->SetActiveClick(nullptr);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"tsxMaterialDestroy", "tsxMaterialCreate"}));
    // The old handle is already destroyed when the create fails. Resetting it to 0 keeps the next
    // click from passing a dead handle to the host, which the teardown counts as a bad call.
    EXPECT_EQ(Tool->HostMaterial, 0);
    SimHost::ClearFaults();
    Tool->PaintObjectClick(nullptr); // without a host material: nothing
    EXPECT_EQ(CountCalls("tsxGetCurrentSelection"), 0);
    // Reading the active material again gives the tool a new handle, so a failed apply does not
    // disable it for good.
    Tool->GetActiveClick(nullptr);
    EXPECT_NE(Tool->HostMaterial, 0);
}

TEST_F(SurfaceToolTest, OneFailingSlotLeavesTheOthersSent)
{
    TShadersData shaders;
    shaders.Slots[0] = Plain("checkers", 1);
    shaders.Slots[1] = Plain("filter", 2);
    shaders.Slots[2] = Plain("glass", 3);
    shaders.Slots[3] = Plain("waves", 4);
    Tool->CurrentShaders = &shaders;
    // The fault hits the first shader info to be created, which is slot 0's. The later slots must
    // still be sent, and the material still made active with them.
    SimHost::FailOnCall("tsxShaderInfoCreate", 1);
    Tool->SetActiveClick(nullptr);
    EXPECT_NE(ActiveSlot(0), "checkers");
    EXPECT_EQ(ActiveSlot(1), "filter");
    EXPECT_EQ(ActiveSlot(2), "glass");
    EXPECT_EQ(ActiveSlot(3), "waves");
}

TEST_F(SurfaceToolTest, ShadersReachTheHostWhenItMadeNoBoxFromTheProperties)
{
    TShadersData shaders;
    shaders.Slots[0] = Plain("checkers", 1);
    shaders.Slots[2] = Plain("glass", 3);
    Tool->CurrentShaders = &shaders;
    // With this call failing, the host builds no shaders from the material's properties, so the
    // slots start without infos. The tool's own shaders must reach them all the same.
    SimHost::FailAlways("tsxMaterialCreateShadersFromProps");
    Tool->SetActiveClick(nullptr);
    EXPECT_EQ(ActiveSlot(0), "checkers");
    EXPECT_EQ(ActiveSlot(2), "glass");
}

TEST_F(SurfaceToolTest, PaintAndAutoPaint)
{
    const tsxGNODE group = SimHost::AddGroup(0, "Group");
    const tsxGNODE cube = SimHost::AddPolyhedron(group, "Cube");
    const tsxGNODE ball = SimHost::AddPolyhedron(0, "Ball");

    // Neither an empty selection nor a group can be painted, even though the group contains the
    // cube.
    for (tsxSOBJ selection : {tsxSOBJ{0}, tsxSOBJ(group)}) {
        SimHost::SetSelection(selection);
        QTest::mouseClick(Tool->PaintObject, Qt::LeftButton);
        EXPECT_EQ(SimHost::PaintCount(), 0);
    }
    SimHost::SetSelection(cube);
    QTest::mouseClick(Tool->PaintObject, Qt::LeftButton);
    EXPECT_EQ(SimHost::PaintCount(), 1);
    EXPECT_EQ(SimHost::RenderCount(), 1);

    // First Set active with Auto paint pressed: released, the selection remembered.
    QTest::mouseClick(Tool->AutoPaint, Qt::LeftButton);
    ASSERT_TRUE(Tool->AutoPaint->Down());
    QTest::mouseClick(Tool->SetActive, Qt::LeftButton);
    EXPECT_FALSE(Tool->AutoPaint->Down());
    EXPECT_EQ(Tool->AutoPaintObject, cube);
    // Still 1 from the manual click above: the first apply only remembers the cube, so switching
    // on Auto paint cannot recolour an object unasked.
    EXPECT_EQ(SimHost::PaintCount(), 1);
    // Pressed again: every Set active paints while the object stays selected.
    QTest::mouseClick(Tool->AutoPaint, Qt::LeftButton);
    for (int k = 0; k < 2; ++k)
        QTest::mouseClick(Tool->SetActive, Qt::LeftButton);
    EXPECT_TRUE(Tool->AutoPaint->Down());
    // One manual paint plus two automatic ones. The refresh count of 2 equals the number of
    // automatic paints alone.
    EXPECT_EQ(SimHost::PaintCount(), 3);
    EXPECT_EQ(SimHost::RefreshCount(), 2);
    // Another selection, then none: released, remembered, nothing painted.
    for (tsxSOBJ selection : {tsxSOBJ(ball), tsxSOBJ{0}}) {
        SimHost::SetSelection(selection);
        // Sets the button directly instead of clicking it, because a click toggles and would
        // depend on the state the previous round left behind.
        Tool->AutoPaint->SetDown(true);
        Tool->SetActiveClick(nullptr);
        EXPECT_FALSE(Tool->AutoPaint->Down());
        EXPECT_EQ(Tool->AutoPaintObject, selection);
        EXPECT_EQ(SimHost::PaintCount(), 3);
    }
}

TEST_F(SurfaceToolTest, ImageDrops)
{
    DragShader("texture map", {"plain color"});
    ASSERT_EQ(ActiveSlot(0), "texture map");
    ASSERT_EQ(TopTexts(*Tool->TreeView)[0], "texture map");
    // The node's text is read from the tree because it includes the parameter's value and so
    // changes with every file dropped on it.
    const QString fileNode = Tool->TreeView->TopItem(0)->Item(0)->Text();

    // On the text parameter.
    DragImage("one.png", {"texture map", fileNode});
    // Fetched after the drop, since each apply creates a new material with new shader infos; a
    // pointer taken earlier would refer to the replaced one.
    const SimHost::ShaderInfo* slot = Active().Slots[0].get();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Params[0]->Text, "one.png");
    EXPECT_EQ(Tool->OwnShaders->Slots[0].PlainParams()->at(0).Text, "one.png");

    // On the "texture map" node itself.
    DragImage("two.png", {"texture map"});
    EXPECT_EQ(Active().Slots[0]->Params[0]->Text, "two.png");

    // On a parameter of another type, on a layer-less other shader's parameter: nothing sent;
    // on another shader node: sent again unchanged.
    const QString uRepeat = Tool->TreeView->TopItem(0)->Item(1)->Text();
    SimHost::ClearCallLog();
    DragImage("three.png", {"texture map", uRepeat});
    EXPECT_EQ(CountCalls("tsxMaterialCreate"), 0);
    const QString reflectance = TopTexts(*Tool->TreeView)[2];
    // Dropping on the reflectance shader still runs one whole apply, but the file name goes
    // nowhere, so slot 0 keeps "two.png".
    DragImage("three.png", {reflectance});
    EXPECT_EQ(CountCalls("tsxMaterialCreate"), 1);
    EXPECT_EQ(CountCalls("tsxMaterialSetActive"), 1);
    EXPECT_EQ(Active().Slots[0]->Params[0]->Text, "two.png");

    // A swatch dragged from a library panel is not taken for an image.
    auto* swatches = new TMatteGrid(Window.get());
    swatches->setFixedSize(60, 40);
    swatches->DragMode = TDragMode::Automatic;
    Window->layout()->addWidget(swatches);
    // Lets Qt run the pending layout, so that the new grid has its final position before the drag
    // turns widget coordinates into window coordinates.
    QTest::qWait(1);
    SimHost::ClearCallLog();
    // A file name left over from an earlier drag is still set here. The drop must therefore judge
    // by what is being dragged, not merely by this string being filled.
    DraggedImageFile = "stale.png";
    DragTo(swatches->viewport(), {10, 10}, {"texture map"});
    EXPECT_TRUE(CallNames().empty());

    // A "texture map" without parameters takes nothing.
    Tool->OwnShaders->Slots[0] = Plain("texture map", 1);
    // The tree has to be rebuilt after the slot is replaced by hand, because its nodes still
    // describe the old record's parameters.
    ShowShaderSet(*Tool->TreeView, Tool->OwnShaders.get());
    SimHost::ClearCallLog();
    DragImage("four.png", {"texture map"});
    EXPECT_TRUE(CallNames().empty());
}

TEST_F(SurfaceToolTest, ShaderDropsOnPlainAndLayeredSlots)
{
    DragShader("checker", {TopTexts(*Tool->TreeView)[0]});
    // The drag carries the displayed name "checker", while the host side is compared by internal
    // name, here "checkers". The same holds for "color layers" and "c_layers" below.
    EXPECT_EQ(ActiveSlot(0), "checkers");
    EXPECT_EQ(TopTexts(*Tool->TreeView)[0], "checker");

    DragShader("color layers", {"checker"});
    ASSERT_EQ(ActiveSlot(0), "c_layers");
    ASSERT_TRUE(Tool->OwnShaders->Slots[0].Layered);

    // A layered shader does not go into a layer, also when its name does not say so.
    SimHost::ClearCallLog();
    DragShader("reflectance layers", {"color layers"});
    DragShader("d_layers", {"color layers"});
    EXPECT_EQ(CountCalls("tsxMaterialCreate"), 0);

    DragShader("wood", {"color layers"});
    DragShader("marble", {"color layers"});
    // Taken only after both drops, because applying a shader rebuilds the tree and older node
    // pointers would no longer be valid.
    const TTreeNode* layered = Tool->TreeView->TopItem(0);
    ASSERT_EQ(layered->Count(), 2);
    EXPECT_EQ(layered->Item(0)->Text(), "Layered wood");
    EXPECT_EQ(layered->Item(1)->Text(), "Layered marble");
    EXPECT_EQ(layered->Item(1)->Count(), 3); // shader, weight and map lines

    // Delete of one of two layers leaves the remaining one's plain shader.
    DeleteNode({"color layers", "Layered wood"});
    EXPECT_EQ(ActiveSlot(0), "marble");
    EXPECT_EQ(TopTexts(*Tool->TreeView)[0], "marble");
    EXPECT_FALSE(Tool->OwnShaders->Slots[0].Layered);

    // Delete elsewhere does nothing.
    SimHost::ClearCallLog();
    // The remaining shader is plain, so there is no layer to remove, and the key press must not
    // start an apply.
    DeleteNode({"marble"});
    EXPECT_EQ(CountCalls("tsxMaterialCreate"), 0);
}

TEST_F(SurfaceToolTest, SetActivePausesARunningThumbnailLoad)
{
    TThumbToolForm thumbs;
    ThumbToolForm = &thumbs; // the image pages keep this reference when they make the browser
    thumbs.UpdateTimer->SetEnabled(false);
    // An interval of 1 is a marker that differs from the pause value of 2000, so either outcome
    // can be read from the interval. An enabled timer is what counts as loading.
    thumbs.UpdateTimer->SetInterval(1);
    Tool->SetActiveClick(nullptr);
    EXPECT_EQ(thumbs.UpdateTimer->Interval(), 1); // not loading: no pause
    thumbs.UpdateTimer->SetEnabled(true);
    Tool->SetActiveClick(nullptr);
    EXPECT_EQ(thumbs.UpdateTimer->Interval(), 2000);
    thumbs.UpdateTimer->SetEnabled(false);
}

} // namespace
