#include "BridgeFixture.h"
#include "TsShaderParams.h"

namespace {

// Twins share an internal name; "alias" is a display name of one shader and the internal name
// of a later one; "shown" is only a display name.
constexpr const char* LookupCatalogue = R"({"shaders": [
    {"name": "twin A", "internal": "twin", "class": 2},
    {"name": "twin B", "internal": "twin", "class": 1},
    {"name": "alias", "internal": "first", "class": 1},
    {"name": "other", "internal": "alias", "class": 1},
    {"name": "shown", "internal": "hidden", "class": 3}
]})";

class ShaderLookup : public BridgeTest {};

TEST_F(ShaderLookup, FindsByInternalNameFirstThenByDisplayNameWithinTheClass)
{
    InstallCatalogue(LookupCatalogue);
    struct Row {
        const char* Name;
        int Class;
        const char* Found; // display name of the shader found, nullptr for none
    } rows[] = {
        {"twin", 1, "twin B"}, // the first of its class, not the first of the list
        {"twin", 0, "twin A"}, // class 0 takes the first in the host's order
        {"twin", 2, "twin A"}, {"twin", 3, nullptr},
        {"alias", 0, "other"}, // an internal name beats an earlier display name
        {"shown", 3, "shown"}, // second pass: display name
        {"shown", 0, "shown"}, {"shown", 1, nullptr},
        {"Twin", 0, nullptr}, // case-sensitive
        {"", 0, nullptr},
    };
    for (const Row& row : rows) {
        const tsxSHADER shader = FindShader(row.Name, row.Class);
        if (row.Found)
            EXPECT_EQ(HostShaderName(shader), row.Found) << row.Name << " class " << row.Class;
        else
            EXPECT_EQ(shader, 0u) << row.Name << " class " << row.Class;
    }
}

TEST_F(ShaderLookup, DisplayNameFallsBackToTheInternalName)
{
    EXPECT_EQ(ShaderDisplayName("checkers", 1), "checker");
    EXPECT_EQ(ShaderDisplayName("checkers", 0), "checker");
    EXPECT_EQ(ShaderDisplayName("c_layers", 1), "color layers");
    EXPECT_EQ(ShaderDisplayName("checkers", 2), "checkers");
    EXPECT_EQ(ShaderDisplayName("no such shader", 0), "no such shader");
    EXPECT_EQ(ShaderDisplayName("", 0), "");
}

TEST_F(ShaderLookup, AFailingShaderWalkFindsNothing)
{
    SimHost::FailAlways("tsxShaderGetFirst");
    EXPECT_EQ(FindShader("checkers", 1), 0u);
    EXPECT_EQ(ShaderDisplayName("checkers", 1), "checkers");
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

} // namespace
