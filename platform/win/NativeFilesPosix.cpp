// The file calls of NativeFiles.h on Linux and the other POSIX systems.
#ifndef _WIN32

#include "NativeFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Serves both GetFileInfo and TNativeFile::Info, so what is learned from a path and from an open
// descriptor can be compared field by field.
TFileInfo InfoFromStat(const struct stat& st)
{
    TFileInfo info;
    info.Directory = S_ISDIR(st.st_mode);
    info.Regular = S_ISREG(st.st_mode);
    // One write bit of any class is enough to make this false: mode 0444 gives true, 0464 false.
    // It tells nothing of this process's own rights, which MayWriteFile asks for.
    info.ReadOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    info.Size = static_cast<std::uint64_t>(st.st_size);
    info.LinkCount = static_cast<std::uint64_t>(st.st_nlink);
    info.Volume = static_cast<std::uint64_t>(st.st_dev);
    info.Index = static_cast<std::uint64_t>(st.st_ino);
    // Widened before the multiplication; 2 seconds and 5 nanoseconds give 2000000005.
    info.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                      static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    info.Owner = st.st_uid;
    info.Group = st.st_gid;
    // Drops the file type bits and keeps the permission, set-id and sticky bits, so 0100644
    // becomes 0644 and fchmod can take the value as it stands.
    info.Mode = st.st_mode & 07777;
    return info;
}

int Descriptor(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

// Opens with O_NONBLOCK, so that a pipe or device never makes the open wait, and keeps only a
// regular file.
std::intptr_t OpenRegular(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // The open descriptor is examined, not the path, so the file checked is the file kept even if
    // the name is replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

std::optional<TFileInfo> GetFileInfo(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to nothing gives nothing here.
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return InfoFromStat(st);
}

bool MayWriteFile(const std::string& path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

std::optional<std::string> LinkTargetPath(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path current = path;
    // Each pass follows one link. With a -> b -> c and c a plain file, the third pass fails to
    // read c as a link and returns it; a loop uses up the passes and ends in nothing.
    for (int hop = 0; hop < 40; ++hop) { // the system's own limit on links in a row
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error) // no link (any more), or nothing there: the name the links end at
            return current.string();
        // A relative target counts from the folder of the link, not from the working folder:
        // /a/link to ../b/f becomes /a/../b/f.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return std::nullopt;
}

bool ReplaceFileAtomically(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path)
{
    // Removes the name only: a link goes without its target, and other hard links keep the
    // content.
    return ::unlink(path.c_str()) == 0;
}

std::uint32_t CurrentProcessId()
{
    return static_cast<std::uint32_t>(::getpid());
}

std::string ProcessExecutablePath()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

TNativeFile TNativeFile::OpenForReading(const std::string& path)
{
    // A failed open gives -1, which equals NoHandle, so the caller learns of it through IsOpen.
    return TNativeFile(OpenRegular(path, O_RDONLY));
}

TNativeFile TNativeFile::CreateNew(const std::string& path)
{
    // 0666 less the umask, as any newly created file gets.
    return TNativeFile(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

TNativeFile TNativeFile::OpenForWriting(const std::string& path)
{
    // There is no O_TRUNC: when the new content is shorter, the old tail stays until Truncate cuts
    // it.
    return TNativeFile(OpenRegular(path, O_WRONLY));
}

std::optional<TFileInfo> TNativeFile::Info() const
{
    struct stat st {};
    if (!IsOpen() || ::fstat(Descriptor(Handle_), &st) != 0)
        return std::nullopt;
    return InfoFromStat(st);
}

std::int64_t TNativeFile::Read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(Descriptor(Handle_), buffer, size);
        // Only a read interrupted by a signal is repeated. A count below size is handed on as it
        // is, so callers must read until 0.
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool TNativeFile::WriteAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(Descriptor(Handle_), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since repeating a write that makes no progress could loop
        // forever.
        if (n <= 0)
            return false;
        // The system may take only part: after 4 of 10 bytes the next pass offers the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool TNativeFile::Truncate(std::uint64_t size)
{
    // off_t is signed, so a size above the signed range is refused before the cast could make it
    // negative.
    return size <= static_cast<std::uint64_t>(LLONG_MAX) &&
           ::ftruncate(Descriptor(Handle_), static_cast<off_t>(size)) == 0;
}

bool TNativeFile::TakeOwnerAndMode(const TFileInfo& from)
{
    // The present owner is read so that fchown, which an ordinary user may be refused, runs only
    // when owner or group differs.
    const std::optional<TFileInfo> now = Info();
    if (!now)
        return false;
    // The owner first: changing it may clear the set-id bits the mode then sets again.
    if ((now->Owner != from.Owner || now->Group != from.Group) &&
        ::fchown(Descriptor(Handle_), from.Owner, from.Group) != 0)
        return false;
    // Unlike the mode given to open in CreateNew, this one is not reduced by the umask.
    return ::fchmod(Descriptor(Handle_), from.Mode) == 0;
}

bool TNativeFile::Sync()
{
    return ::fsync(Descriptor(Handle_)) == 0;
}

bool TNativeFile::Close()
{
    if (!IsOpen())
        return true;
    const bool closed = ::close(Descriptor(Handle_)) == 0;
    // Forgotten even when close fails: the number may soon belong to another file, which a second
    // close would hit.
    Handle_ = NoHandle;
    return closed;
}

#endif
