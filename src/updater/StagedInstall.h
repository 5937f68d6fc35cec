#pragma once

#include "InstallSteps.h"

#include <filesystem>
#include <string>

namespace vidmill {

// Assembles the new program folder in the stage folder beside the program folder: a
// copy of the program folder with the package unpacked over it and checked, marked
// unconfirmed and written to the disk. A stage left from before is removed first; on
// failure the stage is removed again and error says why. programFolder ends with '/'.
bool BuildStage(const std::filesystem::path& package, const std::string& programFolder, std::string& error,
                const InstallStepHook& step);

// Waits for the program started from a newly swapped-in folder to confirm its start
// (by removing the mark). False when it ended without confirming. A program that is
// still running at the time limit counts as started: its folder is not taken away
// under it, and its next start settles the install.
bool WaitForFirstStart(int pid, const std::string& programFolder);

}  // namespace vidmill
