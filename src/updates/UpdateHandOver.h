#pragma once

#include "ReleaseKey.h"
#include "app/Settings.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vidmill {

class IUpdateHost;

// Start-up side of an update: the options the updater restarts the program with, a
// package waiting to be installed, and starting the updater or a setup program. Every
// function runs on the user-interface thread; programFolder ends with '/'.

// Confirms the start of a newly installed program folder (see InstallFolders.h), then
// acts on the command-line arguments after the program name: "-deleteupdate" forgets
// the pending package and deletes the update folder, "-setver=VERSION" (also ":", any
// case) sets curversion. True when any argument began with '-'; the caller then saves
// the settings.
bool HandleUpdateCommandLine(UpdateSettings& settings, const std::string& programFolder,
                             const std::vector<std::string>& args);

// First settles an install: while an updater is installing, returns true at once (the
// updater starts the program when it is done); what a killed updater left is finished
// or rolled back. Then hands a package remembered from an earlier run to the updater (a ".zip" package) or,
// after asking "update_full", runs it as a setup program (".exe"). The package must
// still carry a valid signature from the stored description. Forgets the package in
// any case; when nothing was started, a waiting "updater-newer.ex1" replaces the
// updater. True when an updater or setup program was started: the caller must stop.
bool ApplyPendingUpdate(UpdateSettings& settings, const std::string& programFolder, IUpdateHost& host,
                        const std::string& releaseKey = kReleasePublicKey);

// Moves the package to "update.mar" and starts the updater with the update folder, this
// process's id, the running program's folder and name, "-deleteupdate" and
// "-setver=version". On failure forgets the pending package, deletes the update folder
// and gives false.
bool StartUpdater(UpdateSettings& settings, const std::string& programFolder, const std::filesystem::path& package,
                  std::string version);

// Starts the package itself as a setup program; failure handling as StartUpdater.
bool StartFullSetup(UpdateSettings& settings, const std::string& programFolder, const std::filesystem::path& package);

}  // namespace vidmill
