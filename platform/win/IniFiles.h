// The settings file: a Windows-style ini file read and written key by key, as the system's
// profile-string functions do it. There is no in-memory copy: every read opens the file, every
// write reaches the file at once.
//
// Rules:
// - Section and key names match regardless of ASCII letter case; names and values are trimmed of
//   blanks (space, tab); a value loses one pair of outer quotes ("..." or '...') on read.
// - The first matching section and, inside it, the first matching key win.
// - The file is a lossless, ordered document: lines a write does not touch (comments, blank
//   lines, text before the first section, other keys) survive byte for byte, line ends included.
// - Every write replaces the file atomically: a temporary file in the same folder, then rename.
// - A name or value the format cannot hold is never written, not even in part; that one write
//   returns false and leaves the file as it was. A write the file system refuses throws
//   ESettingsFileError naming the file.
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
