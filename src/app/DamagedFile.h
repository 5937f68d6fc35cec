#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace vidmill {

// The names a damaged file is kept under: "<name>.damaged", or when that is taken
// "<name>.damaged.2", "<name>.damaged.3" and so on; an earlier kept file is never
// replaced.
std::filesystem::path DamagedFileName(const std::filesystem::path& file, int number);

// Moves a file the program cannot read out of the way, so the defaults written in its
// place do not destroy what it held. Runs under the file's save lock and only while
// isDamaged still holds then (another program may have just rewritten the file). Logs
// the move. The name the file was kept under, nullopt when it was not moved.
std::optional<std::filesystem::path> SetDamagedFileAside(
    const std::filesystem::path& file, const std::function<bool(const std::filesystem::path&)>& isDamaged);

}  // namespace vidmill
