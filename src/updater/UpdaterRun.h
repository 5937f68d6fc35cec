#pragma once

#include "InstallSteps.h"

#include <string>
#include <vector>

namespace vidmill {

// How the updater ended (its exit status).
enum UpdaterStatus : int {
    kUpdaterInstalled = 0,
    kUpdaterBadArguments = 1,
    kUpdaterNotInstalled = 2,  // the old version was kept and restarted
    kUpdaterNotRestarted = 3,
    kUpdaterBusy = 4,  // another updater is installing; this one did nothing
};

// The updater's whole run, given its arguments after the program name:
//   UPDATE_FOLDER PROCESS_ID PROGRAM_FOLDER PROGRAM_FILE [OPTION...]
// It takes the install lock, settles what an earlier updater left, waits for the
// process to end, assembles the new program folder in a stage beside the program
// folder and swaps it in, then starts the program with the options and waits for it to
// confirm its start. When the package cannot be staged, the swap fails or the new
// program does not start, the old folder is swapped back (or never left) and the old
// program is restarted with "-deleteupdate" alone. The old folder is removed once the
// new program has started. step is told of each point passed. Arguments longer than
// 1024 characters are refused (kUpdaterBadArguments) before anything is done.
int RunUpdater(const std::vector<std::string>& args, const InstallStepHook& step = {});

}  // namespace vidmill
