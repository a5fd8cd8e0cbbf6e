/*
 * Hands arbitrary bytes to the simulated host as its shader catalogue and, once the host accepts
 * them, drives every shader through the host API. Each parameter of a shader is read and written
 * back, then a material is built from the same shader info, boxed, recoloured and destroyed.
 */
#include "SimHost.h"
#include "TsxApi41.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A refused catalogue installs the default one, which the tests cover; walk accepted ones.
    if (!SimHost::ResetWithCatalogue(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    for (tsxSHADER s = tsxShaderGetFirst(); s; s = tsxShaderGetNext(s)) {
        const tsxSHADERINFO info = tsxShaderInfoCreate();
        tsxShaderInfoSetShader(info, s);
        uint8_t value[16];
        char name[tsxNAME_BUFFER_SIZE];
        for (int32_t i = 0; i < tsxShaderInfoGetParametersNumber(info); ++i) {
            const tsxPARAMVALUE v = tsxShaderInfoGetParameterValue(info, i);
            tsxShaderInfoGetParameterName(info, i, name);
            tsxParameterValueGetData(v, value);
            // Text and shader-info parameters take data of their own kind; the other types get
            // back the bytes just read into value.
            const int32_t type = tsxParameterValueGetType(v);
            if (type == tsxPARAM_TEXT)
                tsxParameterValueSetData(v, "x");
            else if (type == tsxPARAM_SHADERINFO)
                tsxParameterValueSetData(v, TsxInfoAsData(tsxParameterValueGetShaderInfo(v)));
            else
                tsxParameterValueSetData(v, value);
        }
        tsxMATERIAL m = 0;
        tsxMaterialCreate(&m);
        tsxMaterialSetShaderInfo(m, info);
        tsxMaterialCreateShaderBox(m);
        tsxMaterialFixColor(m);
        tsxMaterialDestroy(m);
        tsxShaderInfoDestroy(info);
    }
    return 0;
}
