/*
 * Checks how the shader browser sorts the host's shaders under four class nodes, and what its
 * nodes offer when dragged. The tests with their own shaders install a catalogue before Open,
 * because the tree is filled while the windows are made; the drag tests keep the catalogue that
 * SetUp left. Drags go through real mouse events, with a second tree that writes down the text of
 * each drop.
 */
#include "SceneFixture.h"

#include "DisplayText.h"

namespace {

// A catalogue of shaders without parameters, in the host's order: {name, class}.
std::string Catalogue(const std::vector<std::pair<std::string, int>>& shaders)
{
    // Names go into the JSON as they are, so they must hold no quote or backslash. The internal
    // names come from the position (s0, s1 and so on), which keeps two shaders with the same name
    // apart.
    std::string json = R"({"shaders": [)";
    for (std::size_t i = 0; i < shaders.size(); ++i)
        json += (i ? ", " : "") + std::string(R"({"name": ")") + shaders[i].first +
                R"(", "internal": "s)" + std::to_string(i) + R"(", "class": )" +
                std::to_string(shaders[i].second) + "}";
    return json + "]}";
}

void InstallCatalogue(const std::vector<std::pair<std::string, int>>& shaders)
{
    std::string error;
    ASSERT_TRUE(SimHost::ResetWithCatalogue(Catalogue(shaders), &error)) << error;
}

QVariantList ClassNodes(const QVariantList& color, const QVariantList& transparency,
                        const QVariantList& reflectance, const QVariantList& displacement)
{
    // The class nodes stand whatever the catalogue holds. A shader's picture has the number of its
    // class, the same as the node above it.
    return {TreeNode("Color", 1, color), TreeNode("Transparency", 2, transparency),
            TreeNode("Reflectance", 3, reflectance), TreeNode("Displacement", 4, displacement)};
}

TEST_F(SceneTest, ShadersStandUnderTheirClassInHostOrder)
{
    const std::string longName(255, 'n');
    // Classes 0 and 5 lie just outside the four that are shown, so those two shaders must appear
    // nowhere. Both "shiny" entries stay, and the empty name still gets a node.
    InstallCatalogue({{"plain color", 1},
                      {"class zero", 0},
                      {"glass", 2},
                      {"shiny", 3},
                      {"class five", 5},
                      {"", 4},
                      {"shiny", 3},
                      {"caf\xC3\xA9", 1}, // the host's bytes, shown as Windows-1252
                      {longName, 1}});
    Open();
    EXPECT_NODES(Shaders->ShaderTree,
                 ClassNodes({TreeNode("plain color", 1), TreeNode(FromCp1252("caf\xC3\xA9"), 1),
                             TreeNode(QString::fromStdString(longName), 1)},
                            {TreeNode("glass", 2)}, {TreeNode("shiny", 3), TreeNode("shiny", 3)},
                            {TreeNode("", 4)}));
    // Each shader: its name (copied before the next call), its class, the next one.
    std::vector<std::string> expected{"tsxShaderGetFirst"};
    for (int i = 0; i < 9; ++i)
        expected.insert(expected.end(),
                        {"tsxShaderGetName", "tsxShaderGetClass", "tsxShaderGetNext"});
    std::vector<std::string> calls = SimHost::CallNames();
    // Compares the first 28 calls (1 + 9 * 3), as the other windows call the host afterwards. The
    // min keeps resize from padding a shorter log with empty names.
    calls.resize(std::min(calls.size(), expected.size()));
    EXPECT_EQ(calls, expected);
}

TEST_F(SceneTest, AHostWithoutShadersShowsTheFourClassNodesAlone)
{
    InstallCatalogue({});
    Open();
    EXPECT_NODES(Shaders->ShaderTree, ClassNodes({}, {}, {}, {}));
    EXPECT_EQ(Shaders->ShaderTree->Indent(), 19);
    EXPECT_EQ(Shaders->ShaderTree->Images(), &SharedImageLists().SurfaceNodes);
}

// A drop target that records the text a drop from a tree offers: its selected node's.
class TDropRecorder : public TTreeView {
public:
    explicit TDropRecorder(QWidget* parent) : TTreeView(parent)
    {
        setObjectName("Target");
        AddChild(nullptr, "drop here");
        OnDragOver = [](QObject*, QObject*, int, int, TDragState, bool& accept) { accept = true; };
        OnDragDrop = [this](QObject*, QObject* source, int, int) {
            // Reads the source's selection, so the text is right only if starting a drag on a node
            // also selects it.
            const TTreeNode* node = qobject_cast<TTreeView*>(source)->Selected();
            Offered.push_back(node ? node->Text() : "<none>");
        };
    }
    std::vector<QString> Offered;
};

TEST_F(SceneTest, ADraggedNodeIsOfferedByItsTextClassNodesToo)
{
    Open();
    auto* target = new TDropRecorder(Window.get());
    Window->layout()->addWidget(target);
    QTest::qWait(0);
    TTreeView* tree = Shaders->ShaderTree;
    tree->FullExpand();
    // Color is selected beforehand, so an offer of "Reflectance" shows that the drag itself moved
    // the selection.
    tree->SetSelected(tree->TopItem(0));
    DragNode(tree, {"Reflectance"}, target, {"drop here"});
    DragNode(tree, {"Color", "checker"}, target, {"drop here"});
    EXPECT_EQ(target->Offered, (std::vector<QString>{"Reflectance", "checker"}));
    EXPECT_EQ(tree->SelectedPath(), (QStringList{"Color", "checker"}));
}

TEST_F(SceneTest, ADragOverTheShaderTreeIsAcceptedAndItsDropDoesNothing)
{
    Open();
    TTreeView* tree = Shaders->ShaderTree;
    tree->FullExpand();
    const QVariantList before = tree->Nodes();
    bool accepted = false;
    // Called directly, since a drop that changes nothing cannot show whether the drag was
    // accepted.
    Shaders->ShaderTreeDragOver(tree, tree, 0, 0, TDragState::Move, accepted);
    EXPECT_TRUE(accepted);
    SimHost::ClearCallLog();
    DragNode(tree, {"Color", "checker"}, tree, {"Color"});
    EXPECT_EQ(tree->Nodes(), before);
    EXPECT_TRUE(SimHost::CallLog().empty());
}

} // namespace
