// The operating system's file calls, behind one small interface: everything else in
// platform/win is portable C++. NativeFilesPosix.cpp holds the forms for Linux and the other
// POSIX systems, NativeFilesWin32.cpp the Windows calls; each compiles to nothing on the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// What the system tells of an existing file or folder.
struct TFileInfo {
    bool Directory = false;
    bool Regular = false;  // a plain file: neither folder, pipe nor device
    bool ReadOnly = false; // the read-only attribute; on POSIX: no write permission bit at all
    std::uint64_t Size = 0;
    std::uint64_t LinkCount = 1; // names the file has (hard links)
    // Together these tell whether the file changed since it was last seen: a rewrite changes
    // the size or the modification time, a replace also the file index.
    std::uint64_t Volume = 0, Index = 0;
    std::int64_t ModifiedNs = 0;
    // POSIX only: what a replacement must carry over to stand for the file.
    std::uint32_t Owner = 0, Group = 0, Mode = 0;
};

// The file or folder at path, links followed; nothing when there is none (or it cannot be
// reached).
std::optional<TFileInfo> GetFileInfo(const std::string& path);

// True when the calling process may open the existing file at path for writing.
bool MayWriteFile(const std::string& path);

// The path with the symbolic links of its last name followed to the name they finally stand
// for (which need not exist yet); path itself when it is no link; nothing when the links loop.
std::optional<std::string> LinkTargetPath(const std::string& path);

// Replaces `to` by `from` in one step (both in one folder): a reader sees one or the other.
bool ReplaceFileAtomically(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

// A number that no other running process has, for names of temporary files.
std::uint32_t CurrentProcessId();

// Full path of the running process's executable; empty when the system cannot tell.
std::string ProcessExecutablePath();

// An open file, closed when the object goes.
class TNativeFile {
public:
    // An existing regular file for reading; never waits on a pipe or device, which is not opened.
    static TNativeFile OpenForReading(const std::string& path);
    // A new file for writing; fails when the name exists.
    static TNativeFile CreateNew(const std::string& path);
    // An existing regular file for writing in place, its content kept until written over.
    static TNativeFile OpenForWriting(const std::string& path);

    TNativeFile() = default;
    TNativeFile(TNativeFile&& other) noexcept : Handle_(std::exchange(other.Handle_, NoHandle)) {}
    TNativeFile& operator=(TNativeFile&& other) noexcept
    {
        if (this != &other) {
            Close();
            Handle_ = std::exchange(other.Handle_, NoHandle);
        }
        return *this;
    }
    TNativeFile(const TNativeFile&) = delete;
    TNativeFile& operator=(const TNativeFile&) = delete;
    ~TNativeFile() { Close(); }

    bool IsOpen() const { return Handle_ != NoHandle; }
    std::optional<TFileInfo> Info() const;
    // Bytes read into buffer, 0 at the end, -1 on an error.
    std::int64_t Read(char* buffer, std::size_t size);
    bool WriteAll(std::string_view bytes);
    // Cuts the file to size bytes.
    bool Truncate(std::uint64_t size);
    // Gives the file the owner, group and mode of another (POSIX; true on Windows, where a new
    // file takes its rights from its folder). False when the system refuses.
    bool TakeOwnerAndMode(const TFileInfo& from);
    // Flushes the written bytes to the disk.
    bool Sync();
    // Closes the file; false when the last writes failed.
    bool Close();

private:
    explicit TNativeFile(std::intptr_t handle) : Handle_(handle) {}
    static constexpr std::intptr_t NoHandle = -1;
    std::intptr_t Handle_ = NoHandle; // a file descriptor or a Windows HANDLE
};
