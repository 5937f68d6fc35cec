#pragma once

#include <filesystem>
#include <string>

namespace vidmill {

// Copies the program folder into a new folder `to` (which must not exist) as the base
// of a new version: everything with its links and modes, except the update folder and
// an install mark. Files the package does not carry are thus kept: the settings, the
// log, the output-folder history and anything the user added stay as they were. False
// with a message in error when something cannot be copied.
bool CopyProgramFolder(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

}  // namespace vidmill
