// vidmill: the window program.
#include "app/CVidmillApp.h"

int main(int argc, char** argv) {
    vidmill::CVidmillApp app(argc, argv);
    if (!app.InitInstance()) {
        return app.exitCode();
    }
    return app.ExitInstance(vidmill::CVidmillApp::exec());
}
