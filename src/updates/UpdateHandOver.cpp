/*
 * Carries a downloaded package over to the process that installs it, and picks up again when the
 * program is restarted. ApplyPendingUpdate checks the remembered package against its signed
 * description, then hands a .zip to the updater or runs an .exe setup. The options given to the
 * updater are the ones HandleUpdateCommandLine understands. The remembered file and version live
 * in UpdateSettings, the package itself in the update folder, and a failed hand-over drops both.
 */
#include "UpdateHandOver.h"

#include "InstallFolders.h"
#include "ProcessLaunch.h"
#include "SignedDescription.h"
#include "StreamDigest.h"
#include "UpdateDescription.h"
#include "UpdateHost.h"
#include "UpdatePaths.h"
#include "app/FileUtils.h"
#include "app/Log.h"
#include "i18n/AsciiCase.h"

#include <unistd.h>

#include <fstream>
#include <string_view>
#include <system_error>

namespace vidmill {

namespace {

constexpr std::string_view kSetVersion = "setver";

std::string WithoutTrailingSlash(std::string path) {
    // Stops at one character, so the root "/" stays as it is.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The value of a "setver" argument: leading blanks, tabs, '=' and ':' removed, then
// white space trimmed at both ends.
std::string SetVersionValue(std::string_view rest) {
    const size_t start = rest.find_first_not_of(" \t=:");
    if (start == std::string_view::npos) {
        return {};
    }
    rest = rest.substr(start);
    return std::string(rest.substr(0, rest.find_last_not_of(" \t\r\n\v\f") + 1));
}

// Clears the settings and deletes the folder together, so the settings do not go on naming a
// package that is gone.
void ForgetPendingPackage(UpdateSettings& settings, const std::string& programFolder) {
    settings.updatefile.clear();
    settings.updatever.clear();
    DeletePathSilently(UpdateFolder(programFolder));
}

// Logs why the updater did not install its package, when it left that behind, and
// removes its note. At most one line of printable text is taken from it.
void ReportUpdaterFailure(const std::string& programFolder) {
    const std::filesystem::path note = programFolder + kUpdateFailureName;
    std::ifstream in(note, std::ios::binary);
    if (!in) {
        return;
    }
    std::string reason(1024, '\0');
    in.read(reason.data(), static_cast<std::streamsize>(reason.size()));
    reason.resize(static_cast<size_t>(in.gcount()));
    // Without a line break, find gives npos and the whole text is kept, at most the 1024 bytes
    // read.
    reason = reason.substr(0, reason.find('\n'));
    for (char& c : reason) {
        // Control characters become blanks, so the note cannot break up the log line. Bytes from
        // 0x80 up are kept, which needs the cast, as a plain char may be negative.
        c = static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
    }
    WriteLog("Update: the last update was not installed: %s\n", reason.c_str());
    std::error_code ec;
    std::filesystem::remove(note, ec);
}

// Starts the process in the program folder. If that fails, the package is forgotten, so the next
// start does not try the same one again.
bool Launched(UpdateSettings& settings, const std::string& programFolder, const std::vector<std::string>& args) {
    if (SpawnProcess(args, programFolder) > 0) {
        return true;
    }
    ForgetPendingPackage(settings, programFolder);
    return false;
}

// The remembered package is still the one the stored, signed description names. The
// description's expiry counts when it is fetched, not when a package accepted then is
// installed.
bool PendingPackageVerified(const UpdateSettings& settings, const std::string& updateFolder,
                            const std::filesystem::path& package, const std::string& releaseKey) {
    UpdateOffer offer;
    std::string reason;
    // The -1 is what turns the expiry check off. Anything but kDescriptionUpdate fails, so a
    // package for the version already running is turned down too.
    if (ReadSignedDescription(updateFolder + kDescriptionName, releaseKey, settings.curversion, -1, offer,
                              reason) != kDescriptionUpdate ||
        offer.packageUri != settings.updatefile || offer.LatestVersion != settings.updatever) {
        return false;
    }
    return DigestsMatch(FileDigests(package), offer.packageSize, offer.packageSha256, offer.packageMd5);
}

}  // namespace

bool HandleUpdateCommandLine(UpdateSettings& settings, const std::string& programFolder,
                             const std::vector<std::string>& args) {
    // The updater restarts the program with options; having come this far it has started.
    ConfirmStartedProgram(programFolder);
    bool any = false;
    for (const std::string& arg : args) {
        if (arg.empty() || arg.front() != '-') {
            continue;
        }
        // Set for unknown options as well: the result says that some argument began with '-', not
        // that one was understood.
        any = true;
        const std::string_view option = std::string_view(arg).substr(1);
        if (EqualsIgnoreCase(option, "deleteupdate")) {
            ReportUpdaterFailure(programFolder);
            ForgetPendingPackage(settings, programFolder);
        } else if (option.size() >= kSetVersion.size() && EqualsIgnoreCase(option.substr(0, kSetVersion.size()), kSetVersion)) {
            const std::string version = SetVersionValue(option.substr(kSetVersion.size()));
            // An ill-formed version leaves curversion unchanged, which matters because later
            // descriptions are compared with it.
            if (IsVersionText(version)) {
                settings.curversion = version;
            } else {
                WriteLog("Update: ignored the version \"%s\", not a version number\n", version.c_str());
            }
        }
    }
    return any;
}

bool StartUpdater(UpdateSettings& settings, const std::string& programFolder, const std::filesystem::path& package,
                  std::string version) {
    const std::string updateFolder = UpdateFolder(programFolder);
    std::error_code ec;
    // The package gets the fixed name kUpdaterPackageName, so the arguments below need only name
    // the folder. From here on the old path is no longer valid.
    std::filesystem::rename(package, updateFolder + kUpdaterPackageName, ec);
    std::filesystem::path running;
    if (!ec) {
        // The link gives the real path of the running program, whatever name it was started under.
        // The step is skipped after a failed rename, so ec still holds that error for the check
        // below.
        running = std::filesystem::read_symlink("/proc/self/exe", ec);
    }
    if (ec) {
        ForgetPendingPackage(settings, programFolder);
        return false;
    }
    // After the updater's path come the update folder, this process's id, and the folder and name
    // of the running program. The last two arguments are options for HandleUpdateCommandLine: one
    // forgets the package, the other records the new version as curversion.
    return Launched(settings, programFolder,
                    {programFolder + kUpdaterName, WithoutTrailingSlash(updateFolder), std::to_string(getpid()),
                     running.parent_path().string(), running.filename().string(), "-deleteupdate",
                     "-setver=" + version});
}

bool StartFullSetup(UpdateSettings& settings, const std::string& programFolder, const std::filesystem::path& package) {
    // A downloaded file carries no execute permission; the package has been verified.
    std::error_code ec;
    // perm_options::add keeps the other permission bits. The error is not looked at here, because
    // a package that cannot be executed makes the launch fail, and Launched deals with that.
    std::filesystem::permissions(package, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add, ec);
    return Launched(settings, programFolder, {package.string()});
}

// Returns true when an updater or setup was started, or when another install holds the lock. In
// the latter case the settings are left untouched, since the pending package may be the one being
// installed.
bool ApplyPendingUpdate(UpdateSettings& settings, const std::string& programFolder, IUpdateHost& host,
                        const std::string& releaseKey) {
    {
        const InstallLock lock(programFolder);
        if (!lock.held()) {
            WriteLog("An update is being installed; the updater starts the program when it is done.\n");
            return true;
        }
        // Needs the lock, because it deletes the stage folder, which a running install would still
        // be filling.
        FinishInterruptedInstall(programFolder);
    }
    const std::string updateFolder = UpdateFolder(programFolder);
    // Copied because the settings' own version is cleared below, and also by a failed launch.
    const std::string version = settings.updatever;
    bool started = false;
    const auto package = LocalPackagePath(updateFolder, settings.updatefile);
    if (package && IsRegularFile(*package) && !version.empty()) {
        // Verified at the moment of use, as the files may have changed on disk since the download.
        if (!PendingPackageVerified(settings, updateFolder, *package, releaseKey)) {
            DeletePathSilently(updateFolder);
        } else if (EndsWithIgnoreCase(settings.updatefile, ".zip")) {
            started = StartUpdater(settings, programFolder, *package, version);
        } else if (EndsWithIgnoreCase(settings.updatefile, ".exe") && host.AskOkCancel("update_full")) {
            started = StartFullSetup(settings, programFolder, *package);
        }
    }
    // Reached on every path past the lock, so a pending package is tried once, whatever came of
    // it.
    settings.updatefile.clear();
    settings.updatever.clear();
    // A newer updater is moved into place only when nothing was started, so the program just
    // launched does not have its file replaced. The rename swaps it in one step, and if it fails
    // the present updater stays.
    if (!started && IsRegularFile(programFolder + kNewerUpdaterName)) {
        std::error_code ec;
        std::filesystem::rename(programFolder + kNewerUpdaterName, programFolder + kUpdaterName, ec);
    }
    return started;
}

}  // namespace vidmill
