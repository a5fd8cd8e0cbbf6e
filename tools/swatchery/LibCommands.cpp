// swatchery lib ...: material library commands.
#include "Commands.h"

#include "SampleLibraries.h"
#include "SysUtils.h"
#include "TsChunkFile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// A tag for printing: its text, with bytes outside printable ASCII as \xNN.
std::string PrintableTag(const TTsChunkHeader& header)
{
    std::string out;
    for (char c : header.TagText()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            out += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

// swatchery lib chunks FILE: the flat walk, one line per chunk, then the count.
int ChunksCommand(const CommandArgs& args)
{
    TTsChunkFile file(args[0]);
    file.Open();
    long count = 0;
    while (!file.AtEnd()) {
        const std::int64_t offset = file.Position();
        file.ReadHeader();
        const TTsChunkHeader& h = file.Header();
        std::printf("%10lld  %-6s  word %u  version %u  id %u  parent %u  size %d\n",
                    static_cast<long long>(offset), ("\"" + PrintableTag(h) + "\"").c_str(),
                    h.HeaderWord, h.Version, h.Id, h.ParentId, h.DataSize);
        file.SkipChunk();
        ++count;
    }
    std::printf("%ld chunk%s\n", count, count == 1 ? "" : "s");
    return ExitOk;
}

// swatchery lib make-sample DIR: writes the sample libraries into DIR (created when missing).
int MakeSampleCommand(const CommandArgs& args)
{
    std::error_code error;
    std::filesystem::create_directories(args[0], error);
    if (error)
        throw EFileError(args[0] + ": cannot create folder: " + error.message());
    for (const std::string& path : WriteSampleLibraries(args[0]))
        std::printf("%s\n", path.c_str());
    return ExitOk;
}

struct LibSubcommand {
    std::string_view name;
    std::size_t argumentCount;
    int (*run)(const CommandArgs&);
};

const LibSubcommand Subcommands[] = {
    {"chunks", 1, ChunksCommand},
    {"make-sample", 1, MakeSampleCommand},
};

} // namespace

int LibCommand(const CommandArgs& args)
{
    if (args.empty())
        return UsageError();
    for (const LibSubcommand& sub : Subcommands) {
        if (sub.name != args[0])
            continue;
        if (args.size() != sub.argumentCount + 1)
            return UsageError();
        return sub.run(CommandArgs(args.begin() + 1, args.end()));
    }
    return UsageError();
}
