#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <sys/types.h>

namespace vidmill {

// Writes the bytes to a temporary file in the target's folder and renames it over the
// target, so a crash or a full disk never leaves a truncated file behind. An existing
// target keeps its permission bits. False when any step fails (the target is then
// untouched).
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// The same for contents too large to hold at once: write receives the temporary
// file's descriptor and writes everything (WriteAllBytes); false from it leaves the
// target untouched.
bool WriteFileAtomically(const std::filesystem::path& target, const std::function<bool(int fd)>& write);

// The permission bits a newly created file gets under the process's umask.
mode_t ModeForNewFile();

// Writes every byte to the descriptor, retrying interrupted writes. False on an error.
bool WriteAllBytes(int fd, std::string_view bytes);

}  // namespace vidmill
