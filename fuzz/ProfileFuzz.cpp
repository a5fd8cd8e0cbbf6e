// Arbitrary bytes as a settings file. Every read must succeed; writing one key must read back
// exactly and leave every other key of its section and every other section as it was.
#include "IniFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& FilePath()
{
    // TMPDIR may name a memory file system, where the settings file's sync on every write is free.
    const char* dir = std::getenv("TMPDIR");
    static const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/profile-fuzz-" +
                                    std::to_string(::getpid()) + ".ini";
    return path;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A new file put in place of the old one: the settings file's cache sees another file, where
    // an in-place rewrite of the same size within one tick of the clock would look unchanged.
    const std::string next = FilePath() + ".next";
    if (std::FILE* f = std::fopen(next.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        std::rename(next.c_str(), FilePath().c_str());
    }
    TIniFile ini(FilePath());
    const char* const sections[] = {"S", "Swatchery 4", "Sw4 Image Pages"};
    for (const char* s : sections) {
        (void)ini.ReadInteger(s, "Left", 0);
        (void)ini.ReadBool(s, "MatExplore", true);
    }
    const auto before = ini.ReadSectionValues("S");
    const auto otherBefore = ini.ReadSectionValues("Swatchery 4");
    const std::string value = " odd \"value\" ";
    Check(ini.WriteString("S", "K", value));
    Check(ini.ReadString("S", "k", "") == value);
    for (const auto& [key, old] : before) {
        if (key.size() == 1 && (key[0] == 'K' || key[0] == 'k'))
            continue;
        Check(ini.ReadString("S", key, "\x01missing") == old);
    }
    Check(ini.ReadSectionValues("Swatchery 4") == otherBefore);
    ini.EraseSection("S");
    Check(!ini.SectionExists("S"));
    Check(ini.ReadSectionValues("Swatchery 4") == otherBefore);
    return 0;
}
