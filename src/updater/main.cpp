// updater.exe: installs a downloaded update package (see UpdaterRun.h). The program
// starts it with
//   updater.exe UPDATE_FOLDER PROCESS_ID PROGRAM_FOLDER PROGRAM_FILE [OPTION...]
// and closes.
#include "UpdaterRun.h"

#include <string>
#include <vector>

int main(int argc, char** argv) { return vidmill::RunUpdater(std::vector<std::string>(argv + 1, argv + argc)); }
