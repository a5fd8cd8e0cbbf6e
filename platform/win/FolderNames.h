// Folder strings as the folder and file lists give them, and how they compare.
//
// A folder string is absolute and in one normal form: parts separated by single '/', no "." or
// ".." parts, and no trailing separator except for the root "/". A relative string is taken from
// the process's current folder; ".." above the root stays at the root. The file systems here
// tell case apart, so two folder strings name the same folder exactly when their normal forms
// are equal byte for byte (file masks fold case, folder names do not). A '\' is an ordinary
// character of a name, as it is to the file system. Normalising is textual: links are not
// followed, so "link/.." is the folder holding the link.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The normal form of path; "" for "".
std::string NormalizeFolder(std::string_view path);

// True when a and b name the same folder ("" names none and equals only "").
bool SameFolder(std::string_view a, std::string_view b);

// The folders from the root down to folder (normalised first): "/home/ann" gives "/", "/home",
// "/home/ann"; "" gives nothing.
std::vector<std::string> FolderChain(std::string_view folder);

// The last part of a normalised folder string, as a folder list shows it: "ann" for
// "/home/ann", "/" for the root.
std::string FolderDisplayName(std::string_view folder);

// name inside folder: "/" and "x" give "/x", "/a" and "x" give "/a/x".
std::string FolderChild(std::string_view folder, std::string_view name);

// True when folder can be opened for listing (it exists, is a folder and may be read).
bool CanOpenFolder(const std::string& folder);

// The names of the folders inside folder, sorted as the file list sorts (ASCII case folded),
// without hidden ones (names starting with '.'); links to folders count as folders. A folder
// that cannot be read gives an empty list.
std::vector<std::string> FindSubFolders(const std::string& folder);
