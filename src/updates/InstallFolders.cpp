/*
 * Names the stage folder, guards installs with a lock, and settles what an earlier install left.
 * The lock is a flock on the parent folder, tied to the descriptor that InstallLock keeps open.
 */
#include "InstallFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>

namespace vidmill {

namespace {

std::filesystem::path WithoutTrailingSlash(const std::string& folder) {
    std::filesystem::path path(folder);
    // A path ending in '/' has no file name: "/opt/app/" becomes "/opt/app", so the stage is the
    // sibling "/opt/app.update-stage" and not a folder inside.
    return path.has_filename() ? path : path.parent_path();
}

}  // namespace

std::filesystem::path StageFolder(const std::string& programFolder) {
    std::filesystem::path stage = WithoutTrailingSlash(programFolder);
    stage += ".update-stage";
    return stage;
}

InstallLock::InstallLock(const std::string& programFolder) {
    const std::filesystem::path parent = WithoutTrailingSlash(programFolder).parent_path();
    // Without O_CLOEXEC a started program would inherit the descriptor and keep the lock after
    // this object is gone.
    const int descriptor = open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return;
    }
    descriptor_ = descriptor;
}

InstallLock::~InstallLock() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

void ConfirmStartedProgram(const std::string& programFolder) {
    std::error_code ec;
    std::filesystem::remove(programFolder + kUnconfirmedMark, ec);
}

void FinishInterruptedInstall(const std::string& programFolder) {
    // The mark goes first, since the stage may hold the old folder that the mark still allows to
    // return.
    ConfirmStartedProgram(programFolder);
    std::error_code ec;
    std::filesystem::remove_all(StageFolder(programFolder), ec);
}

}  // namespace vidmill
