// Folder listing with a file mask.
#include "FileFind.h"

#include "AsciiText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Wildcard match with one backtrack point: linear in practice and never exponential, however
// many '*' a pattern holds.
bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    size_t n = 0, p = 0;
    size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // A star first stands for nothing; its place is kept so a later mismatch can lengthen
            // it. A newer star replaces the older one, which never needs to grow again.
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            // The last star takes one more character and the rest of the pattern is tried again.
            // For "a.b.bmp" and "*.bmp" the star grows from nothing to "a", "a." and "a.b", where
            // ".bmp" fits.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars may remain: "a*" takes "a", "a?" does not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchesFileMask(std::string_view name, std::string_view mask)
{
    while (true) {
        const size_t end = mask.find(';');
        const std::string_view pattern = mask.substr(0, end);
        // Empty patterns match nothing, so a stray ';' or an empty mask adds no files.
        if (!pattern.empty() && MatchesPattern(name, pattern))
            return true;
        if (end == std::string_view::npos)
            return false;
        mask.remove_prefix(end + 1);
    }
}

bool FileNameLess(std::string_view a, std::string_view b)
{
    const auto folded = [](char x, char y) { return FoldAscii(x) < FoldAscii(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded))
        return false;
    // Reached only when the names differ at most in case: "A.bmp" goes before "a.bmp", whatever
    // order the folder lists them in.
    return a < b;
}

std::vector<std::string> FindFiles(const std::string& folder, std::string_view mask)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that cannot be opened skips the loop; an error while stepping ends it, keeping the
    // names found so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !MatchesFileMask(name, mask))
            continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return FileNameLess(a, b); });
    return names;
}
