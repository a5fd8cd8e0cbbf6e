// The end-of-test check over the simulated host, shared by every test fixture that uses it: no
// call with an unknown, destroyed or foreign handle, and no module-made shader info left alive.
// A test that expects otherwise says so through Expected.
#pragma once

#include "SimHost.h"

#include <gtest/gtest.h>

#include <string>

struct THostExpectations {
    bool BadHandleCalls = false;  // the test calls with bad handles on purpose
    bool LiveShaderInfos = false; // the test leaves module shader infos alive on purpose
};

inline void ExpectHostClean(const THostExpectations& expected = {})
{
    if (!expected.BadHandleCalls) {
        EXPECT_EQ(SimHost::BadHandleCalls(), 0)
            << "calls with bad handles: " << SimHost::UnknownHandleCalls() << " unknown, "
            << SimHost::DestroyedHandleCalls() << " destroyed, " << SimHost::ForeignDestroyCalls()
            << " destroys of host objects";
    }
    if (!expected.LiveShaderInfos) {
        std::string live;
        for (const tsxSHADERINFO info : SimHost::ModuleShaderInfos())
            live += " " + std::to_string(info);
        EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0) << "module shader infos left alive:" << live;
    }
}

// A fresh simulated host before each test and the check after it.
class THostTest : public ::testing::Test {
protected:
    void SetUp() override { SimHost::Reset(); }
    void TearDown() override { ExpectHostClean(Expected); }

    THostExpectations Expected;
};
