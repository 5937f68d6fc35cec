// vidmill-cli: the headless front end on the engine. It brings the engine up in the
// program folder exactly as the window program does (settings, log, languages) and
// reports what it found.
#include "core/VidmillCore.h"
#include "app/ProgramFolder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: vidmill-cli [--program-folder DIR] info\n"
                 "  info   start the engine and print the program folder, settings and languages\n");
}

int Info(vidmill::VidmillCore& core) {
    std::printf("program folder: %s\n", vidmill::ProgramFolder().c_str());
    std::printf("settings file:  %s\n", core.settingsPath().c_str());
    std::printf("language:       %s\n", core.settings().language.c_str());
    std::printf("output folder:  %s\n", core.settings().output_path.c_str());
    std::printf("languages:     ");
    for (const auto& info : core.languages().languages()) {
        std::printf(" \"%s\"", info.name.c_str());
    }
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--program-folder") == 0) {
        vidmill::SetProgramFolder(argv[arg + 1]);
        arg += 2;
    }
    if (arg >= argc || std::strcmp(argv[arg], "info") != 0) {
        PrintUsage();
        return 1;
    }
    vidmill::VidmillCore core;
    if (!core.Start()) {
        std::fprintf(stderr, "%s\n", core.startupError().empty() ? "start-up failed" : core.startupError().c_str());
        return 2;
    }
    const int status = Info(core);
    core.ExitInstance();
    return status;
}
