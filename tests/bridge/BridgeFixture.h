// A fresh simulated host and a temporary host program folder (with its "textures", "bumps" and
// "envirmnt" subfolders) for every test of the material bridge.
#pragma once

#include "HostChecks.h"
#include "SimHost.h"
#include "TsMaterialData.h"
#include "TsTextureFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

// The order of calls matters: the base class prepares the host first, then the folder is made and
// given to the texture lookup; TearDown undoes this and calls the base class last. A derived
// fixture that overrides either method must call the one here.
class BridgeTest : public THostTest {
protected:
    void SetUp() override
    {
        THostTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name keep tests that run at the same time in separate
        // folders.
        HostDir = std::filesystem::temp_directory_path() /
                  ("swatchery-bridge-" + std::to_string(getpid()) + "-" + info->test_suite_name() +
                   "-" + info->name());
        // Removes what an aborted run with the same process id may have left.
        std::filesystem::remove_all(HostDir);
        for (const char* sub : {"textures", "bumps", "envirmnt"})
            std::filesystem::create_directories(HostDir / sub);
        SetTextureHostFolder(HostDir.string());
        ClearTextureFolders();
    }

    void TearDown() override
    {
        ClearTextureFolders();
        SetTextureHostFolder("");
        // Disarms the failures a test injected, so they end with it.
        SimHost::ClearFaults();
        std::filesystem::remove_all(HostDir);
        THostTest::TearDown();
    }

    // Creates a small file under the host folder and gives its full path.
    std::string AddFile(const std::string& relative)
    {
        const std::filesystem::path path = HostDir / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is used.
        std::ofstream(path) << "x";
        return path.string();
    }

    static void InstallCatalogue(const std::string& json)
    {
        std::string error;
        // A failed assertion leaves only this function; the calling test runs on unless it checks
        // for a fatal failure.
        ASSERT_TRUE(SimHost::ResetWithCatalogue(json, &error)) << error;
    }

    std::filesystem::path HostDir;
};

// --- Records ---

inline TShaderParam FloatsParam(const std::string& name, std::uint8_t type,
                                std::initializer_list<float> values)
{
    TShaderParam p;
    p.SetName(name);
    p.ParamType = type;
    std::size_t k = 0;
    for (float v : values) {
        // Value k lands at byte 4 * k, the third one at 8. The caller must keep the list within
        // Value.
        std::memcpy(p.Value.data() + 4 * k, &v, 4);
        ++k;
    }
    return p;
}

inline TShaderParam TextParam(const std::string& name, const std::string& text)
{
    TShaderParam p;
    p.SetName(name);
    p.ParamType = ptText;
    p.Text = text;
    return p;
}

inline TShaderData PlainRecord(const std::string& internalName, std::int32_t shaderClass,
                               std::vector<TShaderParam> params)
{
    TShaderData record;
    record.Class = shaderClass;
    record.InternalName = internalName;
    record.Name = internalName;
    // Count is read before the move below, which leaves params empty.
    record.Count = static_cast<std::int32_t>(params.size());
    record.Params = std::move(params);
    return record;
}

// A layered record with the given number of default (empty) layers, as a file gives it.
inline TShaderData LayeredRecord(const std::string& internalName, std::int32_t shaderClass,
                                 std::size_t layers)
{
    TShaderData record;
    record.Class = shaderClass;
    record.InternalName = internalName;
    record.Name = internalName;
    // The flag has to agree with Params: AddShaderNode, for one, uses it to choose between layers
    // and parameters.
    record.Layered = true;
    record.Count = static_cast<std::int32_t>(layers);
    record.Params = TLayers(layers);
    return record;
}

// --- Host side ---

inline const SimHost::ShaderInfo& HostInfo(tsxSHADERINFO info)
{
    const SimHost::ShaderInfo* found = SimHost::FindShaderInfo(info);
    EXPECT_NE(found, nullptr) << "no live host shader info " << info;
    // The check above records a failure but does not stop the test, so a missing info yields this
    // default object; being static, it outlives the call.
    static const SimHost::ShaderInfo none;
    return found ? *found : none;
}

inline std::string HostShaderName(tsxSHADER shader)
{
    const SimHost::Shader* s = SimHost::FindShader(shader);
    // An unknown handle gives a marker text, so a comparison fails readably instead of
    // dereferencing null.
    return s ? s->Name : std::string("<none>");
}

inline std::string HostShaderInternalName(tsxSHADER shader)
{
    const SimHost::Shader* s = SimHost::FindShader(shader);
    return s ? s->InternalName : std::string("<none>");
}
