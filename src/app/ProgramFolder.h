#pragma once

#include <filesystem>
#include <string>

namespace vidmill {

// The folder of the running executable with a trailing '/'; every file of the program
// (settings, log, lang/, profiles/) lives relative to it. Empty when it cannot be found.
std::string ProgramFolder();

// The folder of the running executable with a trailing '/', whatever ProgramFolder
// was pointed at; empty when it cannot be found.
std::string ExecutableFolder();

// Points ProgramFolder at another folder (tests, or a front end run from elsewhere).
// A trailing '/' is added when missing. Call before any other thread starts.
void SetProgramFolder(const std::filesystem::path& folder);

// Where the files the program writes live ("Vidmill.xml", "Vidmill.ini", "log.txt"):
// the program folder, unless it exists and is not writable (an installed copy under
// /usr): then "vidmill/" in the user's XDG configuration folder, created on first use.
std::string SettingsFolder();

// Where the read-only data live (lang/, profiles/, icons/, devicepic/, manual/): the
// program folder when it holds them, otherwise the installed data folder
// "../share/vidmill/" beside the executable's folder. Ends with '/'.
std::string DataFolder();

}  // namespace vidmill
