#pragma once

#include <filesystem>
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
// path; empty when that fails.
std::string MakeTempFile();

// The first free name among path, "base (1).ext", "base (2).ext"... (split at the last
// '.' of the file name). The chosen file is created empty at once so the name stays
// taken. Returns the chosen path, or an empty string when a name cannot be checked or
// created (a folder that cannot be entered, a name too long for the file system...);
// *error then says why.
std::string MakeUniqueFileName(const std::string& path, std::error_code* error = nullptr);

// Deletes a file or a folder with its contents, permanently and without asking. One
// trailing '/' is ignored. Always 0.
int DeletePathSilently(const std::string& path);

}  // namespace vidmill
