#include "TsTextureFolders.h"

#include "FileUtils.h"

#include <algorithm>
#include <fstream>
#include <memory>

namespace {

// The standard subfolders of the host folder, in the order they are tried. Stored names use
// "textures\" and so on; here they are joined with the native separator.
constexpr const char* StandardSubfolders[] = {"textures/", "bumps/", "envirmnt/"};

constexpr const char* ConfigFileName = "Truespac.cfg";
constexpr std::string_view TextureDirKey = "TextureDir";
// A host configuration file is a few kilobytes; reading stops here so that a huge file in the
// host folder cannot take unbounded memory.
constexpr size_t MaxConfigBytes = 1 << 20;

std::unique_ptr<std::vector<std::string>> Folders;
std::string HostFolderOverride;

// The file's text (at most MaxConfigBytes), or false when it cannot be read.
bool ReadConfig(const std::string& path, std::string& text)
{
    if (!FileExists(path))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.resize(MaxConfigBytes);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad())
        return false;
    text.resize(static_cast<size_t>(in.gcount()));
    return true;
}

// The first line that begins with the key, with lines ended by CR LF, LF or CR.
bool FindTextureDirLine(const std::string& text, std::string& line)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, TextureDirKey.size(), TextureDirKey) == 0 &&
            end - start >= TextureDirKey.size()) {
            line = text.substr(start, end - start);
            return true;
        }
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return false;
}

// The list after the key and one separator character: parts between ';', empty ones kept.
std::vector<std::string> SplitFolders(const std::string& line)
{
    std::vector<std::string> folders;
    std::size_t start = std::min(line.size(), TextureDirKey.size() + 1);
    for (std::size_t semicolon; (semicolon = line.find(';', start)) != std::string::npos;
         start = semicolon + 1)
        folders.push_back(line.substr(start, semicolon - start));
    folders.push_back(line.substr(start));
    return folders;
}

} // namespace

const std::vector<std::string>* TextureFolders()
{
    return Folders.get();
}

void LoadTextureFolders()
{
    Folders = std::make_unique<std::vector<std::string>>();
    std::string text;
    std::string line;
    if (ReadConfig(TextureHostFolder() + ConfigFileName, text) && FindTextureDirLine(text, line))
        *Folders = SplitFolders(line);
}

bool ResolveTextureFile(std::string& path)
{
    if (!Folders)
        LoadTextureFolders();
    if (path.empty())
        return false;
    if (FileExists(path))
        return true;
    const std::string name = ExtractFileName(path);
    const std::string dir = TextureHostFolder();
    std::vector<std::string> candidates{dir + name};
    for (const char* subfolder : StandardSubfolders)
        candidates.push_back(dir + subfolder + name);
    for (const std::string& folder : *Folders)
        candidates.push_back(folder + name);
    for (const std::string& candidate : candidates) {
        if (FileExists(candidate)) {
            path = candidate;
            return true;
        }
    }
    path = name;
    return false;
}

std::string TextureHostFolder()
{
    return HostFolderOverride.empty() ? ExecutableFolder()
                                      : IncludeTrailingPathDelimiter(HostFolderOverride);
}

void SetTextureHostFolder(const std::string& folder)
{
    HostFolderOverride = folder;
}

void ClearTextureFolders()
{
    Folders.reset();
}
