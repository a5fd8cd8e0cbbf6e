#include "FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

std::string ExecutablePath()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string ExecutableFolder()
{
    return ExtractFilePath(ExecutablePath());
}

namespace {

bool StatPath(const std::string& path, struct stat& info)
{
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

} // namespace

bool FileExists(const std::string& path)
{
    struct stat info {};
    return StatPath(path, info) && S_ISREG(info.st_mode); // pipes and devices are no files here
}

bool DirectoryExists(const std::string& path)
{
    struct stat info {};
    return StatPath(path, info) && S_ISDIR(info.st_mode);
}

int FileGetAttr(const std::string& path)
{
    struct stat info {};
    if (!StatPath(path, info))
        return -1;
    int attributes = S_ISDIR(info.st_mode) ? faDirectory : faArchive;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= faReadOnly;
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
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        return path;
    return path + '/';
}

std::string ExcludeTrailingPathDelimiter(const std::string& path)
{
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        return path.substr(0, path.size() - 1);
    return path;
}
