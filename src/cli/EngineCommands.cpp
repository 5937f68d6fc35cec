// The commands that report what the engine found: info and profiles.
#include "app/ProgramFolder.h"
#include "cli/Commands.h"
#include "cli/TerminalText.h"

#include <algorithm>
#include <cstdio>

namespace vidmill::cli {

// Prints one labelled line per fact and returns 0, also when the catalogue is empty.
int RunInfo(VidmillCore& core) {
    std::printf("program folder: %s\n", ProgramFolder().c_str());
    std::printf("settings file:  %s\n", core.settingsPath().c_str());
    std::printf("language:       %s\n", core.settings().language.c_str());
    std::printf("output folder:  %s\n", core.settings().output_path.c_str());
    // The label has no line end: the loop adds the names in quotes to the same line, which is
    // closed after it.
    std::printf("languages:     ");
    for (const auto& info : core.languages().languages()) {
        std::printf(" \"%s\"", info.name.c_str());
    }
    std::printf("\n");
    // Adds up the profiles of the groups; groups of 3 and 4 profiles print as "7 in 2 groups".
    size_t count = 0;
    for (const auto& group : core.catalogue()) {
        count += group.profiles.size();
    }
    std::printf("profiles:       %zu in %zu groups, current \"%s\"\n", count, core.catalogue().size(),
                core.currentProfile().name.c_str());
    return 0;
}

int RunProfiles(VidmillCore& core, bool names_only) {
    if (names_only) {
        for (const auto& group : core.catalogue()) {
            for (const auto& profile : group.profiles) {
                const std::string display = DisplayText(core.languages(), profile.name);
                std::printf("%s\n", profile.name.c_str());
                // A profile whose display text equals its key is listed once instead of twice.
                if (display != profile.name) {
                    std::printf("%s\n", display.c_str());
                }
            }
        }
        return 0;
    }
    // The widths are measured over the whole catalogue before the first line is printed, so the
    // columns line up across groups and not just inside one. Measuring and padding must use the
    // same texts.
    int display_width = 0;
    int key_width = 0;
    for (const auto& group : core.catalogue()) {
        for (const auto& profile : group.profiles) {
            display_width = std::max(display_width, DisplayWidth(DisplayText(core.languages(), profile.name)));
            key_width = std::max(key_width, DisplayWidth(profile.name));
        }
    }
    for (const auto& group : core.catalogue()) {
        std::printf("%s\n", DisplayText(core.languages(), group.name).c_str());
        for (const auto& profile : group.profiles) {
            std::printf("  %s  %s  .%s\n", PadRight(DisplayText(core.languages(), profile.name), display_width).c_str(),
                        PadRight(profile.name, key_width).c_str(), profile.extname.c_str());
        }
    }
    return 0;
}

}  // namespace vidmill::cli
