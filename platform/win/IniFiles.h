// The settings file: a Windows-style ini file read and written key by key, as the system's
// profile-string functions do it. Every write reaches the file at once. The parsed file is kept
// while the process runs (one file: the last one used) and read again only when the file
// changed on disk: its size, modification time (to the nanosecond) or file index. A rewrite
// that keeps all three (the same size within one tick of the file system's clock, in place) is
// not seen.
//
// Rules:
// - Section and key names match regardless of ASCII letter case; names and values are trimmed of
//   blanks (space, tab); a value loses one pair of outer quotes ("..." or '...') on read.
// - The first matching section and, inside it, the first matching key win.
// - A line ends at CR LF, at a lone LF or at a lone CR.
// - The file is a lossless, ordered document: lines a write does not touch (comments, blank
//   lines, text before the first section, other keys) survive byte for byte, line ends included.
//   New lines take the line end of the file's first line.
// - A write replaces the file atomically where it can: a temporary file beside it, then a rename.
//   A symbolic link is followed and its target written (the temporary file beside the target).
//   Where no temporary file can be made beside it, or the replacement could not keep its owner
//   or its other hard links, an existing file is written in place.
// - A file that may not be written is never written: one with the read-only attribute (on POSIX
//   systems: no write permission bit at all, whoever the caller is, as the read-only attribute
//   binds administrators too), one the caller has no right to write, a folder, a pipe or a
//   device. Pipes and devices are never opened, so they never make a read or write wait; reads
//   see them as an empty file.
// - A name or value the format cannot hold is never written, not even in part; that one write
//   returns false and leaves the file as it was. A write the file system refuses throws
//   ESettingsFileError naming the file.
//
// Where it differs from the system's functions, by choice:
// - A default is returned as given, not trimmed.
// - A new section at the end of a file that does not end in a blank line gets one before it.
// - An integer value that does not parse whole reads as the default (not its leading digits).
// - The key names of a section stop at the last whole name that fits into KeyNamesBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TIniFile {
public:
    // Longest value a read returns; longer ones are cut to this length.
    static constexpr std::size_t MaxValueLength = 2047;
    // Room for the key names of one section: the names plus one terminator each.
    static constexpr std::size_t KeyNamesBytes = 16384;
    // A settings file holds a few kilobytes; a larger file is not one and is never rewritten.
    static constexpr std::size_t MaxFileBytes = 16 * 1024 * 1024;

    explicit TIniFile(std::string fileName) : FileName_(std::move(fileName)) {}

    const std::string& FileName() const { return FileName_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal, or hexadecimal after "0x"; a value that does not parse gives the default.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // An integer, nonzero meaning true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // False when the section, key or value cannot be held by the format (nothing is written).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);

    // Removes every section of that name with all its lines. False when the name cannot be held.
    bool EraseSection(std::string_view section);
    // Removes the first matching key line of the section.
    bool DeleteKey(std::string_view section, std::string_view key);

    // Key names of the section in file order, each name once (the first spelling), as many
    // whole names as fit into KeyNamesBytes.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // The section's keys (as ReadSection) with their values (as ReadString).
    std::vector<std::pair<std::string, std::string>>
    ReadSectionValues(std::string_view section) const;
    bool SectionExists(std::string_view section) const;

    // What the format can hold: no line break or NUL anywhere; a key must not be empty, start
    // with "[" or ";" or hold "=".
    static bool CanHoldSection(std::string_view section);
    static bool CanHoldKey(std::string_view key);
    static bool CanHoldValue(std::string_view value);

private:
    std::string FileName_;
};
