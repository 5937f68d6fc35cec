/*
 * Builds a new program folder next to the running one and later judges whether the program started
 * from it came up. The two halves meet in the mark file: it is written into the stage last,
 * travels with the folder when the caller swaps it in, and its disappearance is what the wait
 * looks for.
 */
#include "StagedInstall.h"

#include "FolderExchange.h"
#include "PackageExtract.h"
#include "ProgramCopy.h"
#include "app/Settings.h"
#include "updates/InstallFolders.h"
#include "updates/UpdatePaths.h"

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>

namespace vidmill {

namespace {

constexpr auto kFirstStartLimit = std::chrono::seconds(60);
constexpr auto kFirstStartPoll = std::chrono::milliseconds(50);

// What a package may not carry: the user's files (settings, output-folder history,
// log), the update's own workings, and the updater itself, which a package replaces
// only through kNewerUpdaterName.
const std::vector<std::string> kReservedNames{kSettingsFileName, "Vidmill.ini",     "log.txt",         kUpdaterName,
                                              kUpdateFolderName, kUnconfirmedMark, kUpdateFailureName};

bool WriteMark(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    out << "installed, not yet started\n";
    // The flush brings out a write error, such as a full disk, that buffering would hide until the
    // file closes.
    return static_cast<bool>(out.flush());
}

bool Assemble(const std::filesystem::path& package, const std::string& programFolder,
              const std::filesystem::path& stage, std::string& error, const InstallStepHook& step) {
    const auto afterEntry = [&step] {
        if (step) {
            step(InstallStep::kEntryWritten);
        }
    };
    // The order matters: the copy needs a stage that does not exist yet, and the package must come
    // second so that its files replace the copied ones.
    if (!CopyProgramFolder(programFolder, stage, error) || !ExtractPackage(package, stage, error, afterEntry, kReservedNames)) {
        return false;
    }
    if (!WriteMark(stage / kUnconfirmedMark)) {
        error = "cannot mark " + stage.string();
        return false;
    }
    SyncFileSystem(stage);
    return true;
}

}  // namespace

bool BuildStage(const std::filesystem::path& package, const std::string& programFolder, std::string& error,
                const InstallStepHook& step) {
    const std::filesystem::path stage = StageFolder(programFolder);
    std::error_code ec;
    // CopyProgramFolder refuses an existing folder, so a leftover stage would fail the build.
    std::filesystem::remove_all(stage, ec);
    if (Assemble(package, programFolder, stage, error, step)) {
        return true;
    }
    std::filesystem::remove_all(stage, ec);
    return false;
}

bool WaitForFirstStart(int pid, const std::string& programFolder) {
    const std::filesystem::path mark = programFolder + kUnconfirmedMark;
    const auto deadline = std::chrono::steady_clock::now() + kFirstStartLimit;
    for (;;) {
        std::error_code ec;
        if (!std::filesystem::exists(mark, ec)) {
            return true;
        }
        int status = 0;
        // 0 means the child still runs. The mark is looked up again because the program may have
        // removed it and ended between the check above and this call.
        if (waitpid(pid, &status, WNOHANG) != 0) {
            // Ended (or not ours to wait for): it counts only when it confirmed first.
            return !std::filesystem::exists(mark, ec);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return true;
        }
        std::this_thread::sleep_for(kFirstStartPoll);
    }
}

}  // namespace vidmill
