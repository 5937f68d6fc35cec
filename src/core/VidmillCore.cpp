/*
 * Brings the engine up and down in a fixed order. Start-up loads the settings first, because they
 * choose the language, and selects the language before the catalogue, so that a failure there can
 * be reported in it. When an update takes over, Start returns false with startupError_ left empty.
 * Shutdown lets the layers above finish their work, then saves the settings and drops the
 * catalogue; hooks that are not set are skipped.
 */
#include "VidmillCore.h"

#include "app/IniFile.h"
#include "app/Log.h"
#include "app/ProcessFlags.h"
#include "app/ProcessLocale.h"
#include "app/ProgramFolder.h"
#include "catalogue/Catalogue.h"
#include "core/TaskTextHook.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <utility>

namespace vidmill {

namespace {

void WriteBanner() {
    WriteLog("//////////////////////////////////////////////////\n");
    char date[128] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    // A failed strftime leaves the buffer's contents undefined, so the date is emptied and the
    // banner is written without it.
    if (::gmtime_r(&now, &utc) == nullptr || std::strftime(date, sizeof date, "%A, %B %d, %Y", &utc) == 0) {
        date[0] = '\0';
    }
    WriteLog("// Vidmill started on %s!\n", date);
}

}  // namespace

std::string VidmillCore::settingsPath() const { return SettingsFolder() + kSettingsFileName; }

bool VidmillCore::SaveSettings() { return vidmill::SaveSettings(settingsPath(), settings_, update_, &loaded_); }

// An empty keptAs means no file was moved, so nothing is recorded for the front end to report.
void VidmillCore::KeepAside(const std::filesystem::path& file, const std::optional<std::filesystem::path>& keptAs) {
    if (keptAs) {
        damagedFilesKept_.push_back({file, *keptAs});
    }
}

// A damaged file is moved aside before the defaults are written in its place.
void VidmillCore::LoadSettingsFiles() {
    ResetSettings(settings_, update_);
    switch (LoadSettings(settingsPath(), settings_, update_, &loaded_)) {
    case SettingsFileState::kLoaded: break;
    // Once aside, a damaged file is handled as a missing one, hence the fall-through to saving.
    case SettingsFileState::kDamaged: KeepAside(settingsPath(), SetDamagedSettingsAside(settingsPath())); [[fallthrough]];
    case SettingsFileState::kMissing: SaveSettings(); break;
    }
    iniPath_ = SettingsFolder() + "Vidmill.ini";
    KeepAside(iniPath_, IniFile(iniPath_).SetAsideIfDamaged());
}

bool VidmillCore::Start(const StartupHooks& hooks) {
    WriteBanner();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    AdoptUserLocale();
    if (!do_some_init(hooks)) {
        WriteLog("do_some_init failed!\n");
        return false;
    }
    return true;
}

bool VidmillCore::do_some_init(const StartupHooks& hooks) {
    LoadSettingsFiles();
    g_background.store(settings_.background);
    languages_.ScanLanguages(DataFolder() + "lang");
    languages_.SelectLanguage(settings_.language);
    // Update options on the command line are acted on and saved; otherwise a waiting
    // update may take over, and this process ends for the updater.
    if (hooks.handleUpdateCommandLine && hooks.handleUpdateCommandLine()) {
        SaveSettings();
    } else if (hooks.applyPendingUpdate && hooks.applyPendingUpdate()) {
        return false;
    }
    LoadCatalogue(catalogue_, DataFolder() + "profiles");
    // Without a first profile in the first group there is nothing to start with.
    ConvertSetting first;
    // Read into a local so that it can serve as the fallback below when the saved selection
    // matches no profile.
    if (!GetProfile(catalogue_, 0, 0, first)) {
        startupError_ = languages_.GetText("app_load_failed");
        return false;
    }
    if (!FindProfile(catalogue_, settings_.param_sel, currentProfile_)) {
        currentProfile_ = std::move(first);
    }
    return true;
}

int VidmillCore::ExitInstance(const ShutdownHooks& hooks) {
    try {
        WriteLog("do ExitInstance!\n");
        if (hooks.removeAllTasks) {
            hooks.removeAllTasks();
        }
        WriteLog("CVideoManager remove all!\n");
        if (hooks.deleteTempFiles) {
            hooks.deleteTempFiles();
        }
        // The sink stays installed until the task hook above has run, so lines reported while
        // tasks are removed still reach it.
        SetTaskTextHook(nullptr);
        WriteLog("CVideoManager DeleteTempFiles!\n");
        SaveSettings();
        WriteLog("save_config!\n");
        if (hooks.releaseDownload) {
            hooks.releaseDownload();
        }
        WriteLog("release download!\n");
        catalogue_.clear();
        WriteLog("clear_inst_all!\n");
        if (settings_.skinstyle != "normal" && hooks.unloadSkin) {
            hooks.unloadSkin();
        }
        WriteLog("XTPSkinManager()->RemoveAll()!\n");
    } catch (const std::exception&) {
        WriteLog("occer exception!\n");
        // An exception skips the steps after the one that threw: a throw in removeAllTasks means
        // SaveSettings is not reached.
        return -1;
    }
    return 0;
}

}  // namespace vidmill
