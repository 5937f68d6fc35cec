// vidmill-cli: the headless front end on the engine. It brings the engine up in the
// program folder exactly as the window program does (settings, log, languages) and
// reports what it found.
#include "app/ProgramFolder.h"
#include "catalogue/CommandComposition.h"
#include "core/VidmillCore.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: vidmill-cli [--program-folder DIR] info|profiles\n"
                 "  info      start the engine and print the program folder, settings and languages\n"
                 "  profiles  list every output profile with its transcoder options\n");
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
    size_t count = 0;
    for (const auto& group : core.catalogue()) {
        count += group.profiles.size();
    }
    std::printf("profiles:       %zu in %zu groups, current \"%s\"\n", count, core.catalogue().size(),
                core.currentProfile().name.c_str());
    return 0;
}

int Profiles(vidmill::VidmillCore& core) {
    for (const auto& group : core.catalogue()) {
        std::printf("%s\n", vidmill::DisplayText(core.languages(), group.name).c_str());
        for (const auto& profile : group.profiles) {
            std::printf("  %-28s .%-5s %s\n", vidmill::DisplayText(core.languages(), profile.name).c_str(), profile.extname.c_str(),
                        vidmill::ComposeOptions(profile).c_str());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--program-folder") == 0) {
        vidmill::SetProgramFolder(argv[arg + 1]);
        arg += 2;
    }
    const std::string command = arg < argc ? argv[arg] : "";
    if (command != "info" && command != "profiles") {
        PrintUsage();
        return 1;
    }
    vidmill::VidmillCore core;
    if (!core.Start()) {
        std::fprintf(stderr, "%s\n", core.startupError().empty() ? "start-up failed" : core.startupError().c_str());
        return 2;
    }
    const int status = command == "info" ? Info(core) : Profiles(core);
    core.ExitInstance();
    return status;
}
