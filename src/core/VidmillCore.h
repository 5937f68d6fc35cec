#pragma once

#include "app/Settings.h"
#include "catalogue/ConvertSetting.h"
#include "i18n/LangMgr.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vidmill {

// The engine core: owns the settings, the languages and the profiles for the whole
// run, and brings them up and down in a fixed order. Front ends (the window program,
// the command-line tools) create one, call Start, and call ExitInstance at the end.
// Used on one thread (the user-interface thread).
class VidmillCore {
public:
    // Shut-down work owned by layers above the core, run at its place in the order.
    struct ShutdownHooks {
        std::function<void()> removeAllTasks;
        std::function<void()> deleteTempFiles;
        std::function<void()> releaseDownload;
        std::function<void()> unloadSkin;
    };

    // Start-up work owned by layers above the core, run at its place in the order.
    struct StartupHooks {
        // Acts on update options of the command line; true when there were any.
        std::function<bool()> handleUpdateCommandLine;
        // Starts installing a downloaded update; true when the updater took over.
        std::function<bool()> applyPendingUpdate;
    };

    // A file of settings that could not be read, moved aside at start-up before
    // defaults took its place.
    struct DamagedFileKept {
        std::filesystem::path file;
        std::filesystem::path keptAs;
    };

    // Writes the log banner, prepares the C library and runs do_some_init. False when
    // start-up failed; startupError() then holds the text to show, if any.
    bool Start(const StartupHooks& hooks = {});
    bool do_some_init(const StartupHooks& hooks = {});
    // Runs the shut-down steps in order, saving the settings and emptying the task text
    // hook; the exit code (-1 when a step failed with an exception).
    int ExitInstance(const ShutdownHooks& hooks = {});

    AppSettings& settings() { return settings_; }
    UpdateSettings& updateSettings() { return update_; }
    LangMgr& languages() { return languages_; }
    const Catalogue& catalogue() const { return catalogue_; }
    // The profile new tasks receive (a copy of one catalogue entry).
    ConvertSetting& currentProfile() { return currentProfile_; }
    const std::string& iniPath() const { return iniPath_; }
    const std::string& startupError() const { return startupError_; }
    // The damaged files start-up moved aside; the front end tells the user.
    const std::vector<DamagedFileKept>& damagedFilesKept() const { return damagedFilesKept_; }
    std::string settingsPath() const;

    // Writes the settings this program changed since it loaded them.
    bool SaveSettings();

private:
    void LoadSettingsFiles();
    void KeepAside(const std::filesystem::path& file, const std::optional<std::filesystem::path>& keptAs);

    AppSettings settings_;
    UpdateSettings update_;
    LoadedSettings loaded_;
    std::vector<DamagedFileKept> damagedFilesKept_;
    LangMgr languages_;
    Catalogue catalogue_;
    ConvertSetting currentProfile_;
    std::string iniPath_;
    std::string startupError_;
};

}  // namespace vidmill
