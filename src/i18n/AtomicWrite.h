#pragma once

#include <filesystem>
#include <string_view>

namespace vidmill {

// Writes the bytes to a temporary file in the target's folder and renames it over the
// target, so a crash or a full disk never leaves a truncated file behind. An existing
// target keeps its permission bits. False when any step fails (the target is then
// untouched).
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace vidmill
