// Finding a material's map files on this machine. A stored name often carries the folder of the
// machine the library was made on; when the file is not there, the same file name is looked
// for in the host program's folder, its "textures", "bumps" and "envirmnt" subfolders, and the
// folders that the host's "Truespac.cfg" lists on its "TextureDir" line.
#pragma once

#include <string>
#include <vector>

// The configured folders, each exactly as written in the configuration file; nullptr until the
// first resolution (or LoadTextureFolders) reads the file. Read once for the module's life.
const std::vector<std::string>* TextureFolders();

// (Re)builds TextureFolders from "Truespac.cfg" in the host program's folder. A missing or
// unreadable file, or one without a "TextureDir" line, gives an empty list: resolution then
// works with the host folder and its subfolders alone.
void LoadTextureFolders();

// Resolves path in place. True when a file was found, path then its full name; false
// otherwise, path then the bare file name (an empty path stays empty). Reads the configuration
// first when TextureFolders does not exist yet.
bool ResolveTextureFile(std::string& path);

// The host program's folder with its trailing separator: the running executable's folder,
// unless set here (tests). An empty folder restores the default.
std::string TextureHostFolder();
void SetTextureHostFolder(const std::string& folder);

// Forgets TextureFolders, so the next resolution reads the configuration again (unload, tests).
void ClearTextureFolders();
