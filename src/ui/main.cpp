// vidmill: the window program.
#include "app/CVidmillApp.h"
#include "updates/UpdateService.h"

int main(int argc, char** argv) {
    vidmill::CVidmillApp app(argc, argv);
    vidmill::UpdateService updates(app.Core(), vidmill::CVidmillApp::arguments());
    updates.InstallHooks(app.Updates());
    if (!app.InitInstance()) {
        return app.exitCode();
    }
    return app.ExitInstance(vidmill::CVidmillApp::exec());
}
