// updater.exe: installs a downloaded update package. The program starts it with
//   updater.exe UPDATE_FOLDER PROCESS_ID PROGRAM_FOLDER PROGRAM_FILE [OPTION...]
// and closes. The updater waits for that process to end, unpacks UPDATE_FOLDER/update.mar
// into PROGRAM_FOLDER, removes the update folder and restarts the program with the
// options. When the package cannot be installed, the program is restarted with
// "-deleteupdate" alone, so it keeps its version and forgets the package.
#include "PackageExtract.h"
#include "ProcessWait.h"
#include "updates/ProcessLaunch.h"
#include "updates/UpdatePaths.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum ExitStatus { kInstalled = 0, kBadArguments = 1, kNotInstalled = 2, kNotRestarted = 3 };

bool ParseProcessId(std::string_view text, int& pid) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
    return ec == std::errc() && end == text.data() + text.size() && pid > 0;
}

// Removes the update folder, but only one that lies directly in the program folder.
void RemoveUpdateFolder(const fs::path& updateFolder, const fs::path& programFolder) {
    std::error_code ec;
    const fs::path update = fs::canonical(updateFolder, ec);
    const fs::path program = fs::canonical(programFolder, ec);
    if (!ec && update.parent_path() == program && update != program) {
        fs::remove_all(update, ec);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int pid = 0;
    if (argc < 5 || !ParseProcessId(argv[2], pid) || fs::path(argv[4]).has_parent_path()) {
        std::fprintf(stderr, "usage: updater.exe UPDATE_FOLDER PROCESS_ID PROGRAM_FOLDER PROGRAM_FILE [OPTION...]\n");
        return kBadArguments;
    }
    const fs::path updateFolder = argv[1];
    const fs::path programFolder = argv[3];
    std::vector<std::string> restart{(programFolder / argv[4]).string()};

    vidmill::WaitForProcessExit(pid);

    std::string error;
    const bool installed = vidmill::ExtractPackage(updateFolder / vidmill::kUpdaterPackageName, programFolder, error);
    if (installed) {
        restart.insert(restart.end(), argv + 5, argv + argc);
    } else {
        std::fprintf(stderr, "updater.exe: the update was not installed: %s\n", error.c_str());
        restart.push_back("-deleteupdate");
    }
    RemoveUpdateFolder(updateFolder, programFolder);

    if (vidmill::SpawnProcess(restart, programFolder) < 0) {
        std::fprintf(stderr, "updater.exe: cannot restart %s\n", restart.front().c_str());
        return kNotRestarted;
    }
    return installed ? kInstalled : kNotInstalled;
}
