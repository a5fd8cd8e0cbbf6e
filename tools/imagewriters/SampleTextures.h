// The sample textures: procedural wood, marble, brick and the rest, written under a folder as
// the sample material libraries name them (textures/, bumps/ and envirmnt/).
#pragma once

#include <string>
#include <vector>

// The files written, relative to the folder, with '/' separators.
std::vector<std::string> SampleTextureFiles();

// Writes every sample texture under dir, creating the subfolders. Throws EFileError when a folder
// or file cannot be written.
void WriteSampleTextures(const std::string& dir);
