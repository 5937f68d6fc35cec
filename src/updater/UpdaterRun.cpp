/*
 * Runs one install from start to exit status: checks the arguments, takes the lock, waits for the
 * old process, builds the stage, exchanges it with the program folder and starts the result. The
 * exchange keeps both versions whole, so the stage path holds the old one afterwards and a second
 * exchange undoes the first. Failures before or after the swap meet in one ending that reports the
 * error and restarts the old program.
 */
#include "UpdaterRun.h"

#include "FolderExchange.h"
#include "i18n/AtomicWrite.h"
#include "ProcessWait.h"
#include "StagedInstall.h"
#include "updates/InstallFolders.h"
#include "updates/ProcessLaunch.h"
#include "updates/UpdatePaths.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace vidmill {

namespace {

namespace fs = std::filesystem;

// No argument the program gives is anywhere near this long.
constexpr size_t kMaxArgumentChars = 1024;

// Why the arguments cannot be used, or empty when they can.
std::string ArgumentsProblem(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].size() > kMaxArgumentChars) {
            return "argument " + std::to_string(i + 1) + " is longer than " + std::to_string(kMaxArgumentChars) +
                   " characters";
        }
    }
    return {};
}

// The whole text must be a positive number: "12x" stops before the end and "-5" parses but is not
// above 0, so both are refused.
bool ParseProcessId(std::string_view text, int& pid) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
    return ec == std::errc() && end == text.data() + text.size() && pid > 0;
}

// Removes the update folder, but only one that lies directly in the program folder.
void RemoveUpdateFolder(const fs::path& updateFolder, const fs::path& programFolder) {
    std::error_code ec;
    // Resolving links first makes the parent test compare real places. A lookup that fails gives
    // an empty path, which matches no program folder; the last test rules out the root, which is
    // its own parent.
    const fs::path update = fs::canonical(updateFolder, ec);
    const fs::path program = fs::canonical(programFolder, ec);
    if (!ec && update.parent_path() == program && update != program) {
        fs::remove_all(update, ec);
    }
}

// Says why on standard error and leaves it for the restarted program to report.
void Report(const std::string& programFolder, const std::string& error) {
    std::fprintf(stderr, "updater.exe: the update was not installed: %s\n", error.c_str());
    WriteFileAtomically(programFolder + kUpdateFailureName, error.substr(0, kMaxArgumentChars) + "\n");
}

void Step(const InstallStepHook& step, InstallStep point) {
    if (step) {
        step(point);
    }
}

// The program folder with its trailing '/', as the engine writes folders.
std::string AsFolder(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

}  // namespace

int RunUpdater(const std::vector<std::string>& args, const InstallStepHook& step) {
    if (const std::string problem = ArgumentsProblem(args); !problem.empty()) {
        std::fprintf(stderr, "updater.exe: %s\n", problem.c_str());
        return kUpdaterBadArguments;
    }
    int pid = 0;
    // The count comes first because the later tests index args. The program file must be a bare
    // name: "bin/app" has a parent path and is refused.
    if (args.size() < 4 || !ParseProcessId(args[1], pid) || fs::path(args[3]).has_parent_path() || args[3].empty()) {
        std::fprintf(stderr, "usage: updater.exe UPDATE_FOLDER PROCESS_ID PROGRAM_FOLDER PROGRAM_FILE [OPTION...]\n");
        return kUpdaterBadArguments;
    }
    const fs::path updateFolder = args[0];
    const std::string programFolder = AsFolder(args[2]);
    const std::string programFile = programFolder + args[3];

    // Held until this function returns, so it covers the restart and the wait for the first start
    // too.
    const InstallLock lock(programFolder);
    if (!lock.held()) {
        std::fprintf(stderr, "updater.exe: another update is being installed\n");
        return kUpdaterBusy;
    }
    Step(step, InstallStep::kLocked);
    // Settled before the stage path is used again, since BuildStage deletes whatever stands there.
    FinishInterruptedInstall(programFolder);
    WaitForProcessExit(pid);

    std::string error;
    const fs::path stage = StageFolder(programFolder);
    // Drops the trailing '/': "/opt/app/" becomes "/opt/app", the folder itself.
    const fs::path program = fs::path(programFolder).parent_path();
    bool installed = BuildStage(updateFolder / kUpdaterPackageName, programFolder, error, step);
    if (installed) {
        Step(step, InstallStep::kStaged);
        installed = ExchangeFolders(program, stage, error);
    }
    if (installed) {
        Step(step, InstallStep::kSwapped);
        std::vector<std::string> restart{programFile};
        restart.insert(restart.end(), args.begin() + 4, args.end());
        // The path is the same as before, but after the exchange it leads to the new version.
        const int started = SpawnProcess(restart, programFolder);
        Step(step, InstallStep::kStarted);
        if (started > 0 && WaitForFirstStart(started, programFolder)) {
            std::error_code ec;
            // The stage path now holds the old version, which is no longer needed once the new one
            // counts as started.
            fs::remove_all(stage, ec);
            return kUpdaterInstalled;
        }
        error = "the new version did not start";
        // The old folder comes back whole; the new one goes.
        std::string swapError;
        if (!ExchangeFolders(program, stage, swapError)) {
            // With the swap back failed, the new version still stands in the program folder, so
            // nothing is restarted.
            Report(programFolder, error + "; " + swapError);
            return kUpdaterNotRestarted;
        }
        std::error_code ec;
        fs::remove_all(stage, ec);
    }
    // Written after any swap back, so the message lands in the folder the restarted program uses
    // and not in the one just removed.
    Report(programFolder, error);
    RemoveUpdateFolder(updateFolder, programFolder);
    if (SpawnProcess({programFile, "-deleteupdate"}, programFolder) < 0) {
        std::fprintf(stderr, "updater.exe: cannot restart %s\n", programFile.c_str());
        return kUpdaterNotRestarted;
    }
    return kUpdaterNotInstalled;
}

}  // namespace vidmill
