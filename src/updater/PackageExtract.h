#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vidmill {

// Unpacks an update package (a zip or tar archive, compressed or not, of paths
// relative to the program folder) into the folder. Every entry is checked first: one
// that would land outside the folder (an absolute path, "..", a link pointing out, a
// path through a link of the package or of the folder) or that is not a file, folder
// or link refuses the whole package, and nothing is written. Each file is written
// under a temporary name and renamed into place, so a running program keeps its old
// file; at the end every entry is checked to stand as packaged. afterEntry runs after
// each entry written; a package with an entry named (in any case) as one of reserved,
// or lying under one, is refused. False with a message in error on failure; what was
// written by then stays, so the updater unpacks into a stage folder, never into the
// program folder.
bool ExtractPackage(const std::filesystem::path& archive, const std::filesystem::path& folder, std::string& error,
                    const std::function<void()>& afterEntry = {}, const std::vector<std::string>& reserved = {});

}  // namespace vidmill
