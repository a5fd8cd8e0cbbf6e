// Writes small sample libraries (three entries each, 16-pixel swatches) as fuzz seeds.
#include "SampleLibraries.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: chunks_walk_seeds DIR\n", stderr);
        return 2;
    }
    try {
        for (TSampleLibrary& library : SampleLibraries()) {
            library.Entries.resize(3);
            WriteLibrary(library, 16).SaveToFile(std::string(argv[1]) + "/" + library.FileName);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chunks_walk_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
