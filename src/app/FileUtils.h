#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace vidmill {

// False only when nothing exists at the path (or a folder on the way is missing);
// unreadable paths count as existing.
bool FileExists(const std::filesystem::path& path);

// Appends the paths of every file under the folder (depth first, sub-folders and
// hidden entries descended into, hidden files skipped) to files. Returns how many paths
// were appended, -1 for an empty folder path, -2 when the folder cannot be listed.
int CollectFiles(const std::filesystem::path& folder, std::vector<std::string>& files);

// Creates the folder and its missing ancestors. Ancestor failures count only when
// strict is set. True only when the folder itself was created (an existing folder
// gives false); a path without '/' creates nothing and gives false.
bool CreateDirectoryPath(const std::string& path, bool strict);

// Creates an empty, unique "sqv<hex>.tmp" file in the temporary folder and returns its
// path; empty when that fails. The process keeps the list of those it made.
std::string MakeTempFile();

// Deletes the files MakeTempFile made in this process, and no other: another running
// copy's temporary files are its own.
void DeleteOwnTempFiles();

// Offers claim the names path, "base (1).ext", "base (2).ext"... (split at the last
// '.' of the file name) until it answers 1 (claimed) and returns that name; 0 means
// taken, -1 an error (in errno) that ends the search with an empty result and *error.
std::string FirstFreeName(const std::string& path, const std::function<int(const std::string&)>& claim,
                          std::error_code* error = nullptr);

// The first free name among path, "base (1).ext", "base (2).ext"... (split at the last
// '.' of the file name). The chosen file is created empty at once so the name stays
// taken. Returns the chosen path, or an empty string when a name cannot be checked or
// created (a folder that cannot be entered, a name too long for the file system...);
// *error then says why.
std::string MakeUniqueFileName(const std::string& path, std::error_code* error = nullptr);

// Creates the file empty when nothing has its name yet: true when it did; otherwise
// *error says why (file_exists when the name is taken).
bool CreateFileExclusively(const std::string& path, std::error_code* error = nullptr);

// Renames from to to when nothing has the name to; a file that appeared there is never
// replaced (*error then says file_exists). False, with *error, when it cannot be done.
bool MoveWithoutReplacing(const std::string& from, const std::string& to, std::error_code* error = nullptr);

// Deletes a file or a folder with its contents, permanently and without asking. One
// trailing '/' is ignored. Always 0.
int DeletePathSilently(const std::string& path);

}  // namespace vidmill
