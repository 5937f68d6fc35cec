#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vidmill {

// Starts args[0] with the argument vector as it stands (no shell) in the given folder,
// at normal priority, passing on no descriptor but standard input, output and error.
// The new process's id, or -1 when it could not be started.
int SpawnProcess(const std::vector<std::string>& args, const std::filesystem::path& folder);

}  // namespace vidmill
