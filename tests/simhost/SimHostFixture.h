// A fresh simulated host for each test, checked clean at its end, and small helpers over the
// host API.
#pragma once

#include "HostChecks.h"
#include "SimHost.h"
#include "TsxApi41.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

class SimHostTest : public THostTest {
protected:
    static tsxSHADER Shader(const char* internalName, int32_t shaderClass = 0)
    {
        return SimHost::FindShaderByInternalName(internalName, shaderClass);
    }

    // A module-made shader info of the shader.
    static tsxSHADERINFO InfoOf(const char* internalName, int32_t shaderClass = 0)
    {
        const tsxSHADERINFO info = tsxShaderInfoCreate();
        tsxShaderInfoSetShader(info, Shader(internalName, shaderClass));
        return info;
    }

    // The last logged call of the operation.
    static SimHost::Call LastCall(const std::string& name)
    {
        const auto& log = SimHost::CallLog();
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->Name == name)
                return *it;
        return {};
    }

    static std::string ParamName(tsxSHADERINFO info, int32_t index)
    {
        char buffer[tsxNAME_BUFFER_SIZE];
        return tsxShaderInfoGetParameterName(info, index, buffer) ? buffer : "<failed>";
    }

    static float FloatOf(tsxPARAMVALUE value)
    {
        float v = -1.0f;
        tsxParameterValueGetData(value, &v);
        return v;
    }

    static std::string TextOf(tsxPARAMVALUE value)
    {
        const char* text = nullptr;
        return tsxParameterValueGetData(value, &text) && text ? text : "<failed>";
    }
};
