#include "IniFiles.h"

#include "AsciiText.h"
#include "NativeFiles.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace {

// Line end of lines the file does not have yet when it has none to copy.
const std::string_view DefaultLineEnd = "\r\n";
const std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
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

// The end of the line that starts bytes: CR LF, a lone LF or a lone CR (as some editors write
// them); none on a last line without one.
std::string_view LineEndAt(std::string_view bytes, std::size_t at)
{
    if (at >= bytes.size())
        return {};
    if (bytes[at] == '\r')
        return bytes.substr(at + 1, 1) == "\n" ? "\r\n" : "\r";
    return "\n";
}

struct TLine {
    std::string Text;
    std::string_view End; // "\r\n", "\n", "\r" or "" (static text)
};

// The file as an ordered list of lines; index ranges address sections. The header lines are
// indexed, so that a lookup walks the sections, not every line of the file.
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
            const std::size_t at = std::min(bytes.find_first_of("\r\n"), bytes.size());
            const std::string_view end = LineEndAt(bytes, at);
            if (ParseLine(bytes.substr(0, at)).Kind == TLineKind::Section)
                doc.Headers_.push_back(doc.Lines_.size());
            doc.Lines_.push_back({std::string(bytes.substr(0, at)), end});
            bytes.remove_prefix(at + end.size());
        }
        return doc;
    }

    std::string Serialize() const
    {
        std::size_t size = Bom_.size();
        for (const TLine& line : Lines_)
            size += line.Text.size() + line.End.size();
        std::string out;
        out.reserve(size);
        out += Bom_;
        for (const TLine& line : Lines_)
            out.append(line.Text).append(line.End);
        return out;
    }

    std::size_t Count() const { return Lines_.size(); }
    TParsedLine Parsed(std::size_t i) const { return ParseLine(Lines_[i].Text); }

    // Index of the first header of that section, or none.
    std::optional<std::size_t> FindSection(std::string_view name) const
    {
        for (const std::size_t header : Headers_)
            if (SameTextAscii(Parsed(header).Name, name))
                return header;
        return std::nullopt;
    }

    // One past the last line of the section whose header is at index header.
    std::size_t SectionEnd(std::size_t header) const
    {
        const auto next = std::upper_bound(Headers_.begin(), Headers_.end(), header);
        return next == Headers_.end() ? Count() : *next;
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

    // Replaces the text of a key line by another key line.
    void SetKeyText(std::size_t i, std::string text) { Lines_[i].Text = std::move(text); }

    void Insert(std::size_t pos, std::string text)
    {
        // The line before the new one must end before it can be followed.
        if (pos > 0 && Lines_[pos - 1].End.empty())
            Lines_[pos - 1].End = LineEnd();
        const auto later = std::lower_bound(Headers_.begin(), Headers_.end(), pos);
        for (auto it = later; it != Headers_.end(); ++it)
            ++*it;
        if (ParseLine(text).Kind == TLineKind::Section)
            Headers_.insert(later, pos);
        Lines_.insert(Lines_.begin() + static_cast<std::ptrdiff_t>(pos),
                      {std::move(text), LineEnd()});
    }

    void Append(std::string text) { Insert(Count(), std::move(text)); }

    bool EndsWithBlankLine() const { return !Lines_.empty() && Trim(Lines_.back().Text).empty(); }

    void Erase(std::size_t from, std::size_t to)
    {
        const auto first = std::lower_bound(Headers_.begin(), Headers_.end(), from);
        const auto last = std::lower_bound(first, Headers_.end(), to);
        for (auto it = last; it != Headers_.end(); ++it)
            *it -= to - from;
        Headers_.erase(first, last);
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
    std::vector<std::size_t> Headers_; // indexes of the section header lines, ascending
};

[[noreturn]] void ThrowWriteError(const std::string& fileName)
{
    throw ESettingsFileError("Unable to write to " + fileName);
}

// ---- Reading --------------------------------------------------------------------------------

// The document as read from the file, and what the file looked like then.
struct TLoaded {
    TIniDocument Doc;
    std::optional<TFileInfo> Seen; // none: there was no file
};

bool SameVersion(const std::optional<TFileInfo>& a, const std::optional<TFileInfo>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->Volume == b->Volume && a->Index == b->Index && a->Size == b->Size &&
           a->ModifiedNs == b->ModifiedNs;
}

// Reads and parses the file. Throws when it exists but cannot be read, is no regular file or is
// too large, so that a write never replaces a file whose content it could not see.
TLoaded Load(const std::string& fileName, const std::optional<TFileInfo>& info)
{
    if (!info)
        return {};
    TNativeFile file = TNativeFile::OpenForReading(fileName); // pipes and devices are not opened
    const std::optional<TFileInfo> opened = file.Info();
    if (!opened || opened->Size > TIniFile::MaxFileBytes)
        ThrowWriteError(fileName);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(opened->Size));
    char buffer[65536];
    for (;;) {
        const std::int64_t n = file.Read(buffer, sizeof buffer);
        if (n < 0)
            ThrowWriteError(fileName);
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > TIniFile::MaxFileBytes) // it grew while being read
            ThrowWriteError(fileName);
    }
    return {TIniDocument::Parse(bytes), opened};
}

// The last file read or written, parsed; it is read again only when the file changed on disk.
struct TCache {
    std::string Name; // the file Loaded is of; empty: none
    TLoaded Loaded;

    // Brings the document up to the file as it is now. Throws as Load; the cache then holds
    // nothing.
    void Refresh(const std::string& fileName)
    {
        const std::optional<TFileInfo> now = GetFileInfo(fileName);
        if (Name != fileName || !SameVersion(Loaded.Seen, now)) {
            Name.clear();
            Loaded = Load(fileName, now);
            Name = fileName;
        }
    }
};

// The cache the module's uses share. A module being unloaded saves its settings while its
// statics are destroyed, maybe after this one: then, as before its construction, every use
// gets a cache of its own.
struct TSharedCache : TCache {
    std::mutex Lock;
    static inline bool Alive = false; // set for exactly the shared cache's lifetime
    TSharedCache() { Alive = true; }
    ~TSharedCache() { Alive = false; }
};
TSharedCache SharedCache;

template <class Use> auto WithCache(Use use)
{
    if (!TSharedCache::Alive) {
        TCache own;
        return use(own);
    }
    const std::lock_guard<std::mutex> lock(SharedCache.Lock);
    return use(static_cast<TCache&>(SharedCache));
}

// ---- Writing --------------------------------------------------------------------------------

// Writes the bytes to a temporary file beside the target and renames it over the target: a
// reader or a crash sees the old file or the new one, never a part. Nothing when no temporary
// file can be made there or it could not stand for the old file (its owner cannot be kept, or
// the old file has other names that a replace would part from it); throws when writing fails.
std::optional<TFileInfo> ReplaceAtomically(const std::string& target,
                                           const std::optional<TFileInfo>& old,
                                           std::string_view bytes, const std::string& fileName)
{
    if (old && old->LinkCount > 1)
        return std::nullopt;
    static std::atomic<unsigned> serial{0};
    const std::string tempName = target + ".tmp" + std::to_string(CurrentProcessId()) + "-" +
                                 std::to_string(serial.fetch_add(1));
    TNativeFile temp = TNativeFile::CreateNew(tempName);
    if (!temp.IsOpen())
        return std::nullopt;
    if (old && !temp.TakeOwnerAndMode(*old)) {
        temp.Close();
        RemoveFile(tempName);
        return std::nullopt;
    }
    bool ok = temp.WriteAll(bytes) && temp.Sync();
    const std::optional<TFileInfo> written = temp.Info();
    ok = temp.Close() && ok && written;
    if (!ok || !ReplaceFileAtomically(tempName, target)) {
        RemoveFile(tempName);
        ThrowWriteError(fileName);
    }
    return written;
}

// Writes the bytes over the existing file: its content first, then its length.
std::optional<TFileInfo> WriteInPlace(const std::string& target, std::string_view bytes)
{
    TNativeFile file = TNativeFile::OpenForWriting(target);
    if (!file.IsOpen() || !file.WriteAll(bytes) || !file.Truncate(bytes.size()) || !file.Sync())
        return std::nullopt;
    std::optional<TFileInfo> written = file.Info();
    if (!file.Close())
        return std::nullopt;
    return written;
}

// Saves the document as the system's profile functions would: through a symbolic link to its
// target, never over a file that may not be written. Returns the written file's state.
std::optional<TFileInfo> Save(const std::string& fileName, const TIniDocument& doc)
{
    const std::optional<std::string> target = LinkTargetPath(fileName);
    if (!target)
        ThrowWriteError(fileName);
    const std::optional<TFileInfo> old = GetFileInfo(*target);
    if (old && (!old->Regular || old->ReadOnly || !MayWriteFile(*target)))
        ThrowWriteError(fileName);
    const std::string bytes = doc.Serialize();
    std::optional<TFileInfo> written = ReplaceAtomically(*target, old, bytes, fileName);
    if (!written && old)
        written = WriteInPlace(*target, bytes);
    if (!written)
        ThrowWriteError(fileName);
    return written;
}

// Runs an edit of the file's document and saves the document when the edit changed it.
template <class Edit> void ChangeFile(const std::string& fileName, Edit edit)
{
    WithCache([&](TCache& cache) {
        try {
            cache.Refresh(fileName);
            if (edit(cache.Loaded.Doc))
                cache.Loaded.Seen = Save(fileName, cache.Loaded.Doc);
        } catch (...) {
            cache = {}; // the document may hold a change the file does not
            throw;
        }
    });
}

// Runs a query on the file's document. Reads see a file that cannot be read as an empty one:
// every key reads as its default.
template <class Query> auto QueryFile(const std::string& fileName, Query query)
{
    return WithCache([&](TCache& cache) {
        const TIniDocument empty;
        try {
            cache.Refresh(fileName);
        } catch (const ESettingsFileError&) {
            return query(empty);
        }
        return query(cache.Loaded.Doc);
    });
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
    return QueryFile(FileName_, [&](const TIniDocument& doc) {
        if (const auto header = doc.FindSection(Trim(section)))
            if (const auto line = doc.FindKey(*header, Trim(key)))
                return std::string(CutToMaxValue(StripOuterQuotes(doc.Parsed(*line).Value)));
        return std::string(CutToMaxValue(defaultValue));
    });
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
    const std::string encoded = EncodeValue(value);
    ChangeFile(FileName_, [&](TIniDocument& doc) {
        if (const auto header = doc.FindSection(s)) {
            if (const auto line = doc.FindKey(*header, k)) {
                // The key keeps the spelling the file already has.
                doc.SetKeyText(*line, std::string(doc.Parsed(*line).Name) + "=" + encoded);
            } else {
                doc.Insert(doc.NewKeyPosition(*header), std::string(k) + "=" + encoded);
            }
        } else {
            if (doc.Count() > 0 && !doc.EndsWithBlankLine())
                doc.Append("");
            doc.Append("[" + std::string(s) + "]");
            doc.Append(std::string(k) + "=" + encoded);
        }
        return true;
    });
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
    ChangeFile(FileName_, [&](TIniDocument& doc) {
        bool changed = false;
        while (const auto header = doc.FindSection(Trim(section))) {
            doc.Erase(*header, doc.SectionEnd(*header));
            changed = true;
        }
        return changed;
    });
    return true;
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    if (!CanHoldSection(section) || HasLineBreakOrNul(key))
        return false;
    ChangeFile(FileName_, [&](TIniDocument& doc) {
        if (const auto header = doc.FindSection(Trim(section))) {
            if (const auto line = doc.FindKey(*header, Trim(key))) {
                doc.Erase(*line, *line + 1);
                return true;
            }
        }
        return false;
    });
    return true;
}

namespace {

std::string FoldedAscii(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = FoldAscii(c);
    return folded;
}

// Key lines of the section that ReadSection reports: the first line of each name, as many whole
// names as fit.
std::vector<std::size_t> SectionKeyLines(const TIniDocument& doc, std::string_view section)
{
    std::vector<std::size_t> lines;
    const auto header = doc.FindSection(Trim(section));
    if (!header)
        return lines;
    std::unordered_set<std::string> seen; // names taken, case folded
    std::size_t used = 1;                 // the terminator of the whole list
    const std::size_t end = doc.SectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const TParsedLine p = doc.Parsed(i);
        if (p.Kind != TLineKind::Key || !seen.insert(FoldedAscii(p.Name)).second)
            continue;
        // Only whole names: a name cut at the buffer's end would name a key that is not there.
        if (used + p.Name.size() + 1 > TIniFile::KeyNamesBytes)
            break;
        used += p.Name.size() + 1;
        lines.push_back(i);
    }
    return lines;
}

} // namespace

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const
{
    return QueryFile(FileName_, [&](const TIniDocument& doc) {
        std::vector<std::string> names;
        for (const std::size_t line : SectionKeyLines(doc, section))
            names.emplace_back(doc.Parsed(line).Name);
        return names;
    });
}

std::vector<std::pair<std::string, std::string>>
TIniFile::ReadSectionValues(std::string_view section) const
{
    return QueryFile(FileName_, [&](const TIniDocument& doc) {
        std::vector<std::pair<std::string, std::string>> values;
        for (const std::size_t line : SectionKeyLines(doc, section)) {
            const TParsedLine p = doc.Parsed(line);
            values.emplace_back(std::string(p.Name),
                                std::string(CutToMaxValue(StripOuterQuotes(p.Value))));
        }
        return values;
    });
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return QueryFile(FileName_, [&](const TIniDocument& doc) {
        return doc.FindSection(Trim(section)).has_value();
    });
}
