// Stand-ins for the Windows file and path calls: the executable's path, file and folder
// existence and attributes, and the path helpers. Paths are native ('/'); taking a path apart
// also accepts '\' and a drive colon, so names stored on Windows still give their file name.
#pragma once

#include <string>

// Attribute bits of FileGetAttr, as the system's file attributes.
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faDirectory = 0x10,
    faArchive = 0x20,
};

// Full path of the running process's executable (not of a loaded library); empty when the
// system cannot tell.
std::string ExecutablePath();
// The executable's folder with its trailing separator.
std::string ExecutableFolder();

// True for an existing file that is not a folder (links followed).
bool FileExists(const std::string& path);
// True for an existing folder.
bool DirectoryExists(const std::string& path);
// The attributes of an existing file or folder: faDirectory for a folder, faArchive for a
// file, faReadOnly when it has no write permission bits, faHidden when its name starts with
// '.'; -1 when nothing exists at path.
int FileGetAttr(const std::string& path);

// True for '/', '\' and ':' (a drive colon ends a folder part as a separator does).
bool IsPathDelimiter(char c);
// The part after the last '\', '/' or drive colon: "C:\old\wood.bmp" gives "wood.bmp".
std::string ExtractFileName(const std::string& path);
// The part up to and including the last '\', '/' or drive colon: "C:\old\wood.bmp" gives
// "C:\old\"; "" when there is none.
std::string ExtractFilePath(const std::string& path);
// Adds the native separator unless the path ends with '/' or '\'; "" stays "".
std::string IncludeTrailingPathDelimiter(const std::string& path);
// Removes one trailing '/' or '\' unless that would leave nothing ("/" stays "/").
std::string ExcludeTrailingPathDelimiter(const std::string& path);
