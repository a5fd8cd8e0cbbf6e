/*
 * Reduces folder strings to one textual normal form, compares and splits them, and lists folders
 * on disk. NormalizeFolder does the central work: SameFolder and FolderChain call it themselves,
 * while FolderDisplayName and FolderChild take their folder as it stands. Normalising asks the
 * system only for the current folder, and only when the path is relative. Disk access goes through
 * error codes, so a folder that fails to open gives false or an empty list.
 */
#include "FolderNames.h"

#include "FileFind.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The process's current folder, or the root when the system cannot tell (it was removed).
std::string CurrentFolder()
{
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    return ec ? std::string("/") : cwd.string();
}

// The non-empty parts of path between '/' separators.
std::vector<std::string_view> SplitParts(std::string_view path)
{
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t end = path.find('/');
        const std::string_view part = path.substr(0, end);
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string_view::npos)
            break;
        path.remove_prefix(end + 1);
    }
    return parts;
}

} // namespace

std::string NormalizeFolder(std::string_view path)
{
    if (path.empty())
        return {};
    // Declared outside the branch because path, and later the views in kept, point into it until
    // the result is built.
    std::string absolute;
    if (path.front() != '/') {
        absolute = CurrentFolder() + "/";
        absolute.append(path);
        path = absolute;
    }
    std::vector<std::string_view> kept;
    for (const std::string_view part : SplitParts(path)) {
        if (part == ".")
            continue;
        if (part == "..") {
            // With "/a/../../b" the first ".." drops "a", the second finds nothing to drop, and
            // the result is "/b".
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string normal;
    for (const std::string_view part : kept) {
        normal += '/';
        normal.append(part);
    }
    return normal.empty() ? std::string("/") : normal;
}

bool SameFolder(std::string_view a, std::string_view b)
{
    return NormalizeFolder(a) == NormalizeFolder(b);
}

std::vector<std::string> FolderChain(std::string_view folder)
{
    const std::string normal = NormalizeFolder(folder);
    if (normal.empty())
        return {};
    std::vector<std::string> chain{"/"};
    // For "/home/ann" end is 5, then npos, which makes substr return the whole string; that entry
    // equals normal and stops the loop. For "/" the body never runs.
    for (std::size_t end = normal.find('/', 1); chain.back() != normal;
         end = normal.find('/', end + 1))
        chain.push_back(normal.substr(0, end));
    return chain;
}

std::string FolderDisplayName(std::string_view folder)
{
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(folder);
    const std::string_view name = folder.substr(slash + 1);
    return name.empty() ? std::string("/") : std::string(name);
}

std::string FolderChild(std::string_view folder, std::string_view name)
{
    std::string child(folder);
    if (child.empty() || child.back() != '/')
        child += '/';
    child.append(name);
    return child;
}

bool CanOpenFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    return !ec;
}

std::vector<std::string> FindSubFolders(const std::string& folder)
{
    std::vector<std::string> names;
    if (folder.empty())
        return names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A failed increment sets ec and ends the loop, keeping the names read so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // Kept apart from ec so that an entry whose type cannot be read is skipped without ending
        // the listing.
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return FileNameLess(a, b); });
    return names;
}
