#include "SimHost.h"
#include "TsxApi41.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Walks the scene through the host API as the object browser does.
void Walk(tsxGNODE node)
{
    char name[tsxNAME_BUFFER_SIZE];
    for (; node; node = tsxGNodeGetNext(node)) {
        tsxGNodeGetName(node, name, sizeof name);
        if ((tsxSobjGetType(node) & 0xFF) == tsxSOBJTYPE_POLYHEDRON)
            for (int32_t i = tsxPolyhGetFirstMaterialIdx(node); i != -1;
                 i = tsxPolyhGetNextMaterialIdx(node, i))
                tsxMaterialGetShaderInfo(tsxPolyhGetIndexedMaterial(node, i), 1);
        Walk(tsxGNodeGetFirstChild(node));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Loaded or refused, the host stays whole: its state writes and its scene walks.
    SimHost::Reset();
    SimHost::LoadScene(std::string(reinterpret_cast<const char*>(data), size));
    SimHost::StateJson();
    Walk(tsxSceneGetFirstNode());
    return 0;
}
