// Stands in for the window program in the update round trip. It starts in its own
// folder as the program does: settings, then the update hand-over (command-line
// options, or a package waiting from an earlier run), then an update check when one is
// due, answering every question with OK; it saves the settings and ends as the program
// does at exit. Each run appends its arguments and final update state to "runs.txt".
// It trusts the release key in VIDMILL_TEST_RELEASE_KEY when that is set.
#include "app/ProgramFolder.h"
#include "app/Settings.h"
#include "updates/UpdateHandOver.h"
#include "updates/UpdateManager.h"

#include "QueueUpdateHost.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace vidmill;
    SetProgramFolder(std::filesystem::read_symlink("/proc/self/exe").parent_path());
    const std::string folder = ProgramFolder();
    const std::string settingsFile = folder + kSettingsFileName;
    AppSettings app;
    UpdateSettings update;
    ResetSettings(app, update);
    if (LoadSettings(settingsFile, app, update) != SettingsFileState::kLoaded) {
        SaveSettings(settingsFile, app, update);
    }
    test::QueueUpdateHost host;
    host.acceptOffer = true;
    host.acceptInstall = true;
    const char* testKey = std::getenv("VIDMILL_TEST_RELEASE_KEY");
    const std::string releaseKey = testKey != nullptr ? testKey : kReleasePublicKey;
    int state = kUpdateIdle;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (HandleUpdateCommandLine(update, folder, args)) {
        SaveSettings(settingsFile, app, update);
    } else if (ApplyPendingUpdate(update, folder, host, releaseKey)) {
        return 0;
    } else if (IsUpdateCheckDue(update, std::time(nullptr))) {
        UpdateManager manager(update, folder, host, releaseKey);
        manager.StartUpdateCheck();
        host.RunUntilSettled(manager);
        state = manager.state();
    }
    SaveSettings(settingsFile, app, update);

    std::string line;
    for (const std::string& arg : args) {
        line += arg + " ";
    }
    std::ofstream(folder + "runs.txt", std::ios::app) << line << "state " << state << "\n";
    return 0;
}
