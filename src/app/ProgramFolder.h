#pragma once

#include <filesystem>
#include <string>

namespace vidmill {

// The folder of the running executable with a trailing '/'; every file of the program
// (settings, log, lang/, profiles/) lives relative to it. Empty when it cannot be found.
std::string ProgramFolder();

// Points ProgramFolder at another folder (tests, or a front end run from elsewhere).
// A trailing '/' is added when missing. Call before any other thread starts.
void SetProgramFolder(const std::filesystem::path& folder);

}  // namespace vidmill
