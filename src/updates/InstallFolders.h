#pragma once

#include <filesystem>
#include <string>

namespace vidmill {

// The updater installs a package by assembling a whole new program folder beside the
// program folder P and swapping the two in one step:
//   P.update-stage   the new folder while it is assembled; after the swap, the old one,
//                    kept until the new program has started
//   P/update-unconfirmed  a mark in the new folder, removed by the new program once it
//                    has started; while it is there the old folder may still come back
// One install runs at a time: the updater holds InstallLock for its whole run.
// programFolder is the program folder with its trailing '/'.

constexpr const char* kUnconfirmedMark = "update-unconfirmed";

std::filesystem::path StageFolder(const std::string& programFolder);

// An exclusive lock on the folder that holds the program folder (no lock file is left
// behind). Taken without waiting; held until the object goes away.
class InstallLock {
public:
    explicit InstallLock(const std::string& programFolder);
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

    // False when another process holds the lock: an install is running.
    bool held() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

// The running program comes from a newly installed folder: removes the mark, so the
// updater keeps the install. Does nothing when there is no mark.
void ConfirmStartedProgram(const std::string& programFolder);

// Settles what a killed updater left, with InstallLock held by the caller, which runs
// from the program folder: a new folder still marked is confirmed (it is the one
// running), and the stage folder is removed whatever it holds (an unfinished stage,
// or the old folder after a swap). The program folder is thus entirely old or new.
void FinishInterruptedInstall(const std::string& programFolder);

}  // namespace vidmill
