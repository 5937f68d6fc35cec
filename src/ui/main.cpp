// vidmill: the window program.
#include "app/CVidmillApp.h"
#include "app/Settings.h"
#include "av/LibraryVersions.h"
#include "updates/UpdateService.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kHelp =
    "usage: vidmill [OPTIONS] [FILE|FOLDER...]\n"
    "opens the window of the batch video converter; the files (folders with every file\n"
    "below them) are added to its task list, or handed to the window already open\n"
    "\n"
    "options:\n"
    "  -h, --help             show this help\n"
    "  --version              show the version and the FFmpeg library versions\n"
    "\n"
    "the terminal front end is vidmill-cli (vidmill-cli --help)\n";

// --help and --version are answered before the window system is reached, so they work
// without a display.
bool AnswersAtOnce(int argc, char** argv) {
    // Only a lone option is answered here; with a second argument, --help goes on to the window
    // program like the rest.
    if (argc != 2) {
        return false;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kHelp, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs(vidmill::av::VersionText("vidmill", vidmill::kProgramVersion).c_str(), stdout);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswersAtOnce(argc, argv)) {
        return 0;
    }
    vidmill::CVidmillApp app(argc, argv);
    // Made after app and therefore destroyed before it, while the core it was given still exists.
    vidmill::UpdateService updates(app.Core(), vidmill::CVidmillApp::arguments());
    // The hooks are in place before InitInstance runs, so that start-up can already find them.
    updates.InstallHooks(app.Updates());
    // On false the event loop is never entered, and the exit code is the one the application
    // holds. Otherwise the loop's result passes through ExitInstance, which has the last word on
    // the exit code.
    if (!app.InitInstance()) {
        return app.exitCode();
    }
    return app.ExitInstance(vidmill::CVidmillApp::exec());
}
