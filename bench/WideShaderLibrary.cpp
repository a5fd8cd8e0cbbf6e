// Writes a library of one entry whose shader box holds a plain shader of N parameters, the
// worst case of one node's size for the tool's dump: each parameter an unnamed 8-bit value (7
// bytes in the file).
//   wide_shader_library OUT.mlb N
#include "MlbWriter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: wide_shader_library OUT.mlb N\n", stderr);
        return 2;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    TShaderParams params;
    for (long i = 0; i < count; ++i)
        params.push_back(UInt8Param("", static_cast<std::uint8_t>(i)));
    TShadersData shaders;
    shaders.Slots[0] = PlainShader(1, "plain color", std::move(params));
    for (int slot = 1; slot < 4; ++slot)
        shaders.Slots[slot] = PlainShader(slot + 1, "none");
    TMlbWriter w;
    w.Chunk({"MLbE", 0, 0, 1, 1, {}}, EntryData("Wide"));
    w.Chunk({"Mat1", 0, 0, 2, 1, {}}, MaterialData(TMaterialData{}));
    w.Chunk({"ShBx", 0, 1, 3, 2, {}}, ShaderBoxData(shaders, 1));
    w.EndMarker();
    try {
        w.SaveToFile(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wide_shader_library: %s\n", e.what());
        return 1;
    }
    return 0;
}
