// A large library for the benchmarks: the sample libraries' entries over and over (64 x 64
// swatches, shader sets), written once into the temporary folder.
#pragma once

#include "SampleLibraries.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// Writes a library of entryCount entries to "swatchery-STEM-PID.mlb" in the temporary folder
// and returns its path.
inline std::string WriteRepeatedSampleLibrary(std::size_t entryCount, const std::string& stem)
{
    TSampleLibrary big;
    big.FileName = stem + ".mlb";
    const std::vector<TSampleLibrary> samples = SampleLibraries();
    while (big.Entries.size() < entryCount)
        for (const TSampleLibrary& library : samples)
            for (const TSampleEntry& e : library.Entries)
                if (big.Entries.size() < entryCount)
                    big.Entries.push_back(e);
    const auto file = std::filesystem::temp_directory_path() /
                      ("swatchery-" + stem + "-" + std::to_string(::getpid()) + ".mlb");
    WriteLibrary(big).SaveToFile(file.string());
    return file.string();
}
