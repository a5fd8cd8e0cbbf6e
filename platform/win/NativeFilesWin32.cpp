// The file calls of NativeFiles.h on Windows: the system's own ANSI calls, as the module's
// paths are bytes of the ANSI code page.
#ifdef _WIN32

#include "NativeFiles.h"

#include <windows.h>

#include <vector>

namespace {

// Lets other processes go on reading, writing, renaming and deleting while a handle opened this
// way exists.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// 100-nanosecond ticks from 1601 to 1970.
constexpr std::uint64_t TicksTo1970 = 116444736000000000ull;

HANDLE AsHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// INVALID_HANDLE_VALUE becomes -1, the same as NoHandle, so a failed open needs no translation.
std::intptr_t FromHandle(HANDLE handle)
{
    return reinterpret_cast<std::intptr_t>(handle);
}

std::uint64_t Join(DWORD high, DWORD low)
{
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // Join(1, 5) gives 4294967301.
    return static_cast<std::uint64_t>(high) << 32 | low;
}

// Owner, Group and Mode keep their zeros here; TakeOwnerAndMode does not look at them on this
// system.
std::optional<TFileInfo> InfoOfHandle(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION bhfi{};
    if (!GetFileInformationByHandle(h, &bhfi))
        return std::nullopt;
    TFileInfo info;
    info.Directory = (bhfi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Folders live on a disk as well, so the file type alone would not tell them from files.
    info.Regular = !info.Directory && GetFileType(h) == FILE_TYPE_DISK;
    info.ReadOnly = (bhfi.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.Size = Join(bhfi.nFileSizeHigh, bhfi.nFileSizeLow);
    info.LinkCount = bhfi.nNumberOfLinks;
    info.Volume = bhfi.dwVolumeSerialNumber;
    info.Index = Join(bhfi.nFileIndexHigh, bhfi.nFileIndexLow);
    const std::uint64_t ticks =
        Join(bhfi.ftLastWriteTime.dwHighDateTime, bhfi.ftLastWriteTime.dwLowDateTime);
    // Subtracted as signed numbers, so times before 1970 come out negative. One second after 1970
    // is 10000000 ticks past the offset, which gives 1000000000 ns.
    info.ModifiedNs =
        (static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(TicksTo1970)) * 100;
    return info;
}

// A handle that is closed when it goes; for the calls that only look at a file.
struct TScopedHandle {
    HANDLE Handle;
    ~TScopedHandle()
    {
        // A failed open may be held too; there is nothing to close then.
        if (Handle != INVALID_HANDLE_VALUE)
            CloseHandle(Handle);
    }
};

// Folders open only with backup semantics; an access of 0 asks for the attributes alone.
HANDLE OpenToLookAt(const std::string& path)
{
    return CreateFileA(path.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Keeps the handle only when it is a file on a disk (not a pipe, console or device).
std::intptr_t KeepDiskFile(HANDLE h)
{
    // A failed open passes through unchanged and reaches the caller as an object that is not open.
    if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK) {
        // No TNativeFile owns the handle yet, so it must be closed here or it would leak.
        CloseHandle(h);
        return FromHandle(INVALID_HANDLE_VALUE);
    }
    return FromHandle(h);
}

} // namespace

std::optional<TFileInfo> GetFileInfo(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    const TScopedHandle h{OpenToLookAt(path)};
    if (h.Handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    return InfoOfHandle(h.Handle);
}

bool MayWriteFile(const std::string& path)
{
    // Finds out by really opening the file, so rights, the read-only attribute and another
    // program's sharing mode all count. OPEN_EXISTING leaves the content alone, and a folder gives
    // false, as backup semantics are not asked for.
    const TScopedHandle h{
        CreateFileA(path.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr)};
    return h.Handle != INVALID_HANDLE_VALUE;
}

// The system resolves the links in one call on the opened file, so there is no hop count as on
// POSIX. Each failure returns path itself.
std::optional<std::string> LinkTargetPath(const std::string& path)
{
    const TScopedHandle h{OpenToLookAt(path)};
    if (h.Handle == INVALID_HANDLE_VALUE)
        return path; // nothing there (a link to nothing is left as it is)
    std::vector<char> name(MAX_PATH);
    for (;;) {
        const DWORD n =
            GetFinalPathNameByHandleA(h.Handle, name.data(), static_cast<DWORD>(name.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return path;
        // On success n is the length without the closing null; when the buffer is too small it is
        // the size needed, so n below the size means the name fitted.
        if (n < name.size()) {
            std::string final(name.data(), n);
            // "\\?\C:\..." names a drive path; the prefix only lifts the length limit.
            if (final.rfind("\\\\?\\", 0) == 0 && final.size() > 6 && final[5] == ':')
                final.erase(0, 4);
            // A network name, "\\?\UNC\...", has no colon at index 5 and keeps its prefix.
            return final;
        }
        // Asks again rather than once more only, because the name may have grown in between.
        name.resize(n + 1);
    }
}

bool ReplaceFileAtomically(const std::string& from, const std::string& to)
{
    // Copying is not allowed for, so a move to another volume fails instead of becoming a copy
    // that readers could see half done.
    return MoveFileExA(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const std::string& path)
{
    return DeleteFileA(path.c_str()) != 0;
}

std::uint32_t CurrentProcessId()
{
    return GetCurrentProcessId();
}

std::string ProcessExecutablePath()
{
    std::vector<char> name(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0)
            return {};
        // A name that does not fit is cut and n equals the buffer size, so only a smaller n is a
        // whole name. The buffer grows 260, 520, 1040 and so on.
        if (n < name.size())
            return std::string(name.data(), n);
        name.resize(name.size() * 2);
    }
}

TNativeFile TNativeFile::OpenForReading(const std::string& path)
{
    return TNativeFile(KeepDiskFile(CreateFileA(path.c_str(), GENERIC_READ, ShareAll, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

TNativeFile TNativeFile::CreateNew(const std::string& path)
{
    // Share mode 0 keeps others from opening the new file until it is closed.
    return TNativeFile(FromHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr)));
}

TNativeFile TNativeFile::OpenForWriting(const std::string& path)
{
    // Others may read meanwhile, but a second writer is refused, and this open fails while another
    // has the file open for writing.
    return TNativeFile(
        KeepDiskFile(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

std::optional<TFileInfo> TNativeFile::Info() const
{
    if (!IsOpen())
        return std::nullopt;
    return InfoOfHandle(AsHandle(Handle_));
}

std::int64_t TNativeFile::Read(char* buffer, std::size_t size)
{
    DWORD n = 0;
    // ReadFile counts in 32 bits, so a larger request is cut to 1 GiB. A short count is therefore
    // not the end of the file; only 0 is.
    const DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!ReadFile(AsHandle(Handle_), buffer, ask, &n, nullptr))
        return -1;
    return n;
}

bool TNativeFile::WriteAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD n = 0;
        const DWORD ask = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        // Success with no bytes taken is treated as failure, or the loop might never end.
        if (!WriteFile(AsHandle(Handle_), bytes.data(), ask, &n, nullptr) || n == 0)
            return false;
        bytes.remove_prefix(n);
    }
    return true;
}

bool TNativeFile::Truncate(std::uint64_t size)
{
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts at the file pointer, so the pointer must move first. It stays there, and a
    // following write continues at size.
    return SetFilePointerEx(AsHandle(Handle_), to, nullptr, FILE_BEGIN) &&
           SetEndOfFile(AsHandle(Handle_));
}

bool TNativeFile::TakeOwnerAndMode(const TFileInfo&)
{
    return true;
}

bool TNativeFile::Sync()
{
    // The system demands write access for this, so it is for files from CreateNew or
    // OpenForWriting.
    return FlushFileBuffers(AsHandle(Handle_)) != 0;
}

bool TNativeFile::Close()
{
    if (!IsOpen())
        return true;
    const bool closed = CloseHandle(AsHandle(Handle_)) != 0;
    // Cleared even after a failure, so that the destructor does not close the same value again.
    Handle_ = NoHandle;
    return closed;
}

#endif
