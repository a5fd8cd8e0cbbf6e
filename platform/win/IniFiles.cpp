#include "IniFiles.h"

#include "AsciiText.h"
#include "SysUtils.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Line end of lines the file does not have yet when it has none to copy.
const std::string_view DefaultLineEnd = "\r\n";
const std::string_view Utf8Bom = "\xEF\xBB\xBF";

// A carriage return counts as blank: a file's last line may end in a lone one, and it must not
// become part of the value (the line reads the same once a later write ends it properly).
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool HasLineBreakOrNul(std::string_view s)
{
    return s.find_first_of("\r\n", 0, 3) != s.npos;
}

// One pair of matching outer quotes is taken off a value on read.
std::string_view StripOuterQuotes(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A value that trimming or quote stripping would change on read is written inside one pair of
// quotes, so that the read gives back exactly what was written.
std::string EncodeValue(std::string_view v)
{
    const bool changedByRead =
        !v.empty() && (IsBlank(v.front()) || IsBlank(v.back()) || StripOuterQuotes(v) != v);
    if (changedByRead)
        return "\"" + std::string(v) + "\"";
    return std::string(v);
}

enum class TLineKind { Other, Section, Key };

struct TParsedLine {
    TLineKind Kind = TLineKind::Other;
    std::string_view Name;  // section or key name, trimmed
    std::string_view Value; // key value, trimmed, quotes still on
};

TParsedLine ParseLine(std::string_view text)
{
    const std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';')
        return {};
    if (t.front() == '[') {
        const std::size_t close = t.rfind(']');
        if (close == t.npos)
            return {};
        return {TLineKind::Section, Trim(t.substr(1, close - 1)), {}};
    }
    const std::size_t eq = t.find('=');
    if (eq == t.npos || Trim(t.substr(0, eq)).empty())
        return {};
    return {TLineKind::Key, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

struct TLine {
    std::string Text;
    std::string End; // "\r\n", "\n" or "" for a last line without one
};

// The file as an ordered list of lines; index ranges address sections.
class TIniDocument {
public:
    static TIniDocument Parse(std::string_view bytes)
    {
        TIniDocument doc;
        if (bytes.substr(0, Utf8Bom.size()) == Utf8Bom) {
            doc.Bom_ = Utf8Bom;
            bytes.remove_prefix(Utf8Bom.size());
        }
        while (!bytes.empty()) {
            const std::size_t nl = bytes.find('\n');
            std::string_view line = bytes.substr(0, nl);
            std::string_view end;
            if (nl == bytes.npos) {
                bytes = {};
            } else {
                bytes.remove_prefix(nl + 1);
                end = "\n";
                if (!line.empty() && line.back() == '\r') {
                    line.remove_suffix(1);
                    end = "\r\n";
                }
            }
            doc.Lines_.push_back({std::string(line), std::string(end)});
        }
        return doc;
    }

    std::string Serialize() const
    {
        std::string out = Bom_;
        for (const TLine& line : Lines_)
            out += line.Text + line.End;
        return out;
    }

    std::size_t Count() const { return Lines_.size(); }
    TParsedLine Parsed(std::size_t i) const { return ParseLine(Lines_[i].Text); }

    // Index of the first header of that section, or none.
    std::optional<std::size_t> FindSection(std::string_view name, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < Count(); ++i) {
            const TParsedLine p = Parsed(i);
            if (p.Kind == TLineKind::Section && SameTextAscii(p.Name, name))
                return i;
        }
        return std::nullopt;
    }

    // One past the last line of the section whose header is at index header.
    std::size_t SectionEnd(std::size_t header) const
    {
        std::size_t i = header + 1;
        while (i < Count() && Parsed(i).Kind != TLineKind::Section)
            ++i;
        return i;
    }

    std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const
    {
        const std::size_t end = SectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i) {
            const TParsedLine p = Parsed(i);
            if (p.Kind == TLineKind::Key && SameTextAscii(p.Name, key))
                return i;
        }
        return std::nullopt;
    }

    // Where a new key of the section goes: after its last key line, so that blank lines and
    // comments separating it from the next section stay where they are.
    std::size_t NewKeyPosition(std::size_t header) const
    {
        std::size_t pos = header + 1;
        const std::size_t end = SectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i)
            if (Parsed(i).Kind == TLineKind::Key)
                pos = i + 1;
        return pos;
    }

    void SetText(std::size_t i, std::string text) { Lines_[i].Text = std::move(text); }

    void Insert(std::size_t pos, std::string text)
    {
        // The line before the new one must end before it can be followed.
        if (pos > 0 && Lines_[pos - 1].End.empty())
            Lines_[pos - 1].End = LineEnd();
        Lines_.insert(Lines_.begin() + static_cast<std::ptrdiff_t>(pos),
                      {std::move(text), std::string(LineEnd())});
    }

    void Append(std::string text) { Insert(Count(), std::move(text)); }

    bool EndsWithBlankLine() const { return !Lines_.empty() && Trim(Lines_.back().Text).empty(); }

    void Erase(std::size_t from, std::size_t to)
    {
        Lines_.erase(Lines_.begin() + static_cast<std::ptrdiff_t>(from),
                     Lines_.begin() + static_cast<std::ptrdiff_t>(to));
    }

private:
    // New lines copy the line end the file already uses.
    std::string_view LineEnd() const
    {
        for (const TLine& line : Lines_)
            if (!line.End.empty())
                return line.End;
        return DefaultLineEnd;
    }

    std::string Bom_;
    std::vector<TLine> Lines_;
};

[[noreturn]] void ThrowWriteError(const std::string& fileName)
{
    throw ESettingsFileError("Unable to write to " + fileName);
}

// The file's bytes; nullopt when it does not exist. Throws when it exists but cannot be read or
// is too large, so that a write never replaces a file whose content it could not see.
std::optional<std::string> ReadFileBytes(const std::string& fileName)
{
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) {
        if (errno == ENOENT)
            return std::nullopt;
        ThrowWriteError(fileName);
    }
    std::string bytes;
    char buffer[8192];
    bool failed = false;
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        bytes.append(buffer, n);
        if (bytes.size() > TIniFile::MaxFileBytes) {
            failed = true;
            break;
        }
        if (n < sizeof buffer) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    if (failed)
        ThrowWriteError(fileName);
    return bytes;
}

// Reads see an unreadable file as an empty one: every key reads as its default.
TIniDocument LoadForRead(const std::string& fileName)
{
    try {
        return TIniDocument::Parse(ReadFileBytes(fileName).value_or(std::string()));
    } catch (const ESettingsFileError&) {
        return {};
    }
}

TIniDocument LoadForWrite(const std::string& fileName)
{
    return TIniDocument::Parse(ReadFileBytes(fileName).value_or(std::string()));
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes the whole document to a temporary file beside the target, then renames it over the
// target: a reader or a crash sees the old file or the new one, never a part.
void SaveAtomically(const std::string& fileName, const TIniDocument& doc)
{
    static std::atomic<unsigned> serial{0};
    const std::string tempName =
        fileName + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    // 0666 less the umask, as a newly created settings file would get.
    const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        ThrowWriteError(fileName);
    struct stat old {};
    if (::stat(fileName.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAll(fd, doc.Serialize());
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tempName.c_str(), fileName.c_str()) != 0) {
        ::unlink(tempName.c_str());
        ThrowWriteError(fileName);
    }
}

std::string_view CutToMaxValue(std::string_view v)
{
    return v.substr(0, std::min(v.size(), TIniFile::MaxValueLength));
}

std::optional<std::int32_t> ParseInteger(std::string_view s)
{
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        // Up to eight hex digits: the whole 32-bit range, "0xFFFFFFFF" being -1.
        std::uint32_t u = 0;
        const std::string_view digits = s.substr(2);
        if (digits.size() > 8)
            return std::nullopt;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), u, 16);
        if (ec != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        return static_cast<std::int32_t>(u);
    }
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

} // namespace

bool TIniFile::CanHoldSection(std::string_view section)
{
    return !HasLineBreakOrNul(section);
}

bool TIniFile::CanHoldKey(std::string_view key)
{
    const std::string_view k = Trim(key);
    return !HasLineBreakOrNul(key) && !k.empty() && k.front() != '[' && k.front() != ';' &&
           k.find('=') == k.npos;
}

bool TIniFile::CanHoldValue(std::string_view value)
{
    return !HasLineBreakOrNul(value);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const
{
    const TIniDocument doc = LoadForRead(FileName_);
    if (const auto header = doc.FindSection(Trim(section)))
        if (const auto line = doc.FindKey(*header, Trim(key)))
            return std::string(CutToMaxValue(StripOuterQuotes(doc.Parsed(*line).Value)));
    return std::string(CutToMaxValue(defaultValue));
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) const
{
    return ParseInteger(ReadString(section, key, "")).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (!CanHoldSection(section) || !CanHoldKey(key) || !CanHoldValue(value))
        return false;
    const std::string_view s = Trim(section);
    const std::string_view k = Trim(key);
    TIniDocument doc = LoadForWrite(FileName_);
    const std::string encoded = EncodeValue(value);
    if (const auto header = doc.FindSection(s)) {
        if (const auto line = doc.FindKey(*header, k)) {
            // The key keeps the spelling the file already has.
            doc.SetText(*line, std::string(doc.Parsed(*line).Name) + "=" + encoded);
        } else {
            doc.Insert(doc.NewKeyPosition(*header), std::string(k) + "=" + encoded);
        }
    } else {
        if (doc.Count() > 0 && !doc.EndsWithBlankLine())
            doc.Append("");
        doc.Append("[" + std::string(s) + "]");
        doc.Append(std::string(k) + "=" + encoded);
    }
    SaveAtomically(FileName_, doc);
    return true;
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::EraseSection(std::string_view section)
{
    if (!CanHoldSection(section))
        return false;
    TIniDocument doc = LoadForWrite(FileName_);
    bool changed = false;
    while (const auto header = doc.FindSection(Trim(section))) {
        doc.Erase(*header, doc.SectionEnd(*header));
        changed = true;
    }
    if (changed)
        SaveAtomically(FileName_, doc);
    return true;
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    if (!CanHoldSection(section) || HasLineBreakOrNul(key))
        return false;
    TIniDocument doc = LoadForWrite(FileName_);
    if (const auto header = doc.FindSection(Trim(section))) {
        if (const auto line = doc.FindKey(*header, Trim(key))) {
            doc.Erase(*line, *line + 1);
            SaveAtomically(FileName_, doc);
        }
    }
    return true;
}

namespace {

// Key lines of the section that ReadSection reports: the first line of each name, as many whole
// names as fit.
std::vector<std::size_t> SectionKeyLines(const TIniDocument& doc, std::string_view section)
{
    std::vector<std::size_t> lines;
    const auto header = doc.FindSection(Trim(section));
    if (!header)
        return lines;
    std::vector<std::string_view> names; // lent by doc
    std::size_t used = 1;                // the terminator of the whole list
    const std::size_t end = doc.SectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const TParsedLine p = doc.Parsed(i);
        if (p.Kind != TLineKind::Key)
            continue;
        bool seen = false;
        for (const std::string_view n : names)
            seen = seen || SameTextAscii(n, p.Name);
        if (seen)
            continue;
        // Only whole names: a name cut at the buffer's end would name a key that is not there.
        if (used + p.Name.size() + 1 > TIniFile::KeyNamesBytes)
            break;
        used += p.Name.size() + 1;
        names.push_back(p.Name);
        lines.push_back(i);
    }
    return lines;
}

} // namespace

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const
{
    const TIniDocument doc = LoadForRead(FileName_);
    std::vector<std::string> names;
    for (const std::size_t line : SectionKeyLines(doc, section))
        names.emplace_back(doc.Parsed(line).Name);
    return names;
}

std::vector<std::pair<std::string, std::string>>
TIniFile::ReadSectionValues(std::string_view section) const
{
    const TIniDocument doc = LoadForRead(FileName_);
    std::vector<std::pair<std::string, std::string>> values;
    for (const std::size_t line : SectionKeyLines(doc, section)) {
        const TParsedLine p = doc.Parsed(line);
        values.emplace_back(std::string(p.Name),
                            std::string(CutToMaxValue(StripOuterQuotes(p.Value))));
    }
    return values;
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return LoadForRead(FileName_).FindSection(Trim(section)).has_value();
}
