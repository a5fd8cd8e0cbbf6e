// The sample material libraries: the demo's data and a realistic test input. Their shaders are
// those of the simulated host's default catalogue, with parameters in catalogue order.
#pragma once

#include "MlbWriter.h"
#include "SwatchRender.h"
#include "TsMaterialData.h"

#include <string>
#include <vector>

struct TSampleEntry {
    std::string Name;
    std::string MaterialTag = "Mat1"; // "Mat1", or "PrTx" for procedurally textured ones
    TMaterialData Material;
    TShadersData Shaders;
    TSwatchLook Look;
};

struct TSampleLibrary {
    std::string FileName;               // "Metals.mlb"
    std::uint16_t ShaderBoxVersion = 1; // 1: 32-bit parameter counts, else 8-bit
    std::vector<TSampleEntry> Entries;
};

std::vector<TSampleLibrary> SampleLibraries();

// The library as a chunk file: per entry "MLbE", its material, the material's "ShBx" and the
// entry's "CImg" swatch, linked by ids; then the end marker.
TMlbWriter WriteLibrary(const TSampleLibrary& library, int swatchSize = SwatchSize);

// Writes every sample library into folder (which must exist) and returns their paths.
std::vector<std::string> WriteSampleLibraries(const std::string& folder);
