// Listing a folder's files by a file mask, as the system's file list control does it: a mask is
// one or more patterns separated by ';' ("*.BMP;*.JPG"), with '*' for any run of characters and
// '?' for one character, matched without regard to ASCII case. Hidden files (names starting
// with '.') and anything that is not a regular file are left out; the names come sorted without
// regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when name matches one of the mask's patterns.
bool MatchesFileMask(std::string_view name, std::string_view mask);

// The names (without folder) of the files in folder that match mask. A folder that cannot be
// read gives an empty list.
std::vector<std::string> FindFiles(const std::string& folder, std::string_view mask);

// Orders two names as the file list does: ASCII case folded, ties broken by the bytes.
bool FileNameLess(std::string_view a, std::string_view b);
