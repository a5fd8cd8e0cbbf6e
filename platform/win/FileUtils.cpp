/*
 * Answers questions about files and takes path strings apart. The existence and attribute queries
 * ask GetFileInfo afresh on each call and keep no state. The splitting helpers work on the text
 * alone, so they also take paths that do not exist.
 */
#include "FileUtils.h"

#include "NativeFiles.h"

std::string ExecutablePath()
{
    return ProcessExecutablePath();
}

std::string ExecutableFolder()
{
    return ExtractFilePath(ExecutablePath());
}

bool FileExists(const std::string& path)
{
    const auto info = GetFileInfo(path);
    return info && info->Regular; // pipes and devices are no files here
}

bool DirectoryExists(const std::string& path)
{
    const auto info = GetFileInfo(path);
    return info && info->Directory;
}

int FileGetAttr(const std::string& path)
{
    const auto info = GetFileInfo(path);
    if (!info)
        return -1;
    int attributes = info->Directory ? faDirectory : faArchive;
    if (info->ReadOnly)
        attributes |= faReadOnly;
    // The trailing delimiter goes first, since "/a/.cfg/" would otherwise give an empty name and
    // miss the hidden mark.
    const std::string name = ExtractFileName(ExcludeTrailingPathDelimiter(path));
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        attributes |= faHidden;
    return attributes;
}

bool IsPathDelimiter(char c)
{
    return c == '/' || c == '\\' || c == ':';
}

namespace {

size_t AfterLastDelimiter(const std::string& path)
{
    const size_t last = path.find_last_of("/\\:");
    // For "C:\a\b.bmp" this is 5, which splits it into "C:\a\" and "b.bmp"; without a delimiter
    // the whole text is the name.
    return last == std::string::npos ? 0 : last + 1;
}

} // namespace

std::string ExtractFileName(const std::string& path)
{
    return path.substr(AfterLastDelimiter(path));
}

std::string ExtractFilePath(const std::string& path)
{
    return path.substr(0, AfterLastDelimiter(path));
}

std::string IncludeTrailingPathDelimiter(const std::string& path)
{
    // An empty path stays empty, as a lone '/' would mean the root folder.
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        return path;
    return path + '/';
}

std::string ExcludeTrailingPathDelimiter(const std::string& path)
{
    // A lone "/" is kept, and only one delimiter is removed: "a//" becomes "a/".
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        return path.substr(0, path.size() - 1);
    return path;
}
