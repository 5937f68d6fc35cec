// vidmill-cli: the headless front end on the engine. It brings the engine up in the
// program folder as the window program does (settings, log, languages, profiles) and
// converts, probes and lists from the command line.
#include "app/ProgramFolder.h"
#include "app/Settings.h"
#include "av/AvLibrary.h"
#include "av/LibraryVersions.h"
#include "cli/Commands.h"
#include "cli/ConvertOptions.h"
#include "cli/HelpText.h"
#include "core/VidmillCore.h"

#include <clocale>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <span>
#include <string>

namespace {

// Checks the arguments before the engine is brought up, so a usage error returns without loading
// or saving settings. After a successful Start the command runs, and ExitInstance then saves the
// settings.
int RunEngineCommand(const std::string& command, std::span<char* const> args) {
    vidmill::cli::ConvertOptions options;
    bool names_only = false;
    if (command == "convert") {
        std::string error;
        if (!vidmill::cli::ParseConvertOptions(args, options, error)) {
            std::fprintf(stderr, "vidmill-cli: %s (vidmill-cli convert --help shows the options)\n", error.c_str());
            return vidmill::cli::kExitUsage;
        }
    } else if (command == "profiles" && args.size() == 1 && std::strcmp(args[0], "--names") == 0) {
        names_only = true;
    } else if (!args.empty()) {
        std::fprintf(stderr, "vidmill-cli: %s takes no arguments\n", command.c_str());
        return vidmill::cli::kExitUsage;
    }
    vidmill::VidmillCore core;
    // Start is called without hooks, so its update steps are skipped in this tool.
    if (!core.Start()) {
        std::fprintf(stderr, "vidmill-cli: %s\n",
                     core.startupError().empty() ? "start-up failed" : core.startupError().c_str());
        return vidmill::cli::kExitFailed;
    }
    for (const auto& damaged : core.damagedFilesKept()) {
        std::fprintf(stderr, "vidmill-cli: %s could not be read; defaults are used and the old file was kept as %s\n",
                     damaged.file.c_str(), damaged.keptAs.c_str());
    }
    int status = 0;
    if (command == "convert") {
        status = vidmill::cli::RunConvert(core, options);
    } else {
        status = command == "info" ? vidmill::cli::RunInfo(core) : vidmill::cli::RunProfiles(core, names_only);
    }
    // Reached whatever status the command gave, so settings are saved after a failed conversion
    // too; the exit code stays the command's.
    core.ExitInstance();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Takes the locale from the environment before anything is printed; nl_langinfo and wcwidth in
    // the terminal code depend on it.
    std::setlocale(LC_ALL, "");
    int arg = 1;
    // Recognised just as the first argument and with a value after it. For "--program-folder
    // /opt/v info" arg moves from 1 to 3, so command is "info" and args is empty.
    if (arg + 1 < argc && std::strcmp(argv[arg], "--program-folder") == 0) {
        vidmill::SetProgramFolder(argv[arg + 1]);
        arg += 2;
    }
    const std::string command = arg < argc ? argv[arg] : "";
    // The min keeps the start inside argv when no command was given: with argc 1 and arg 1 it
    // yields 1, an empty span, instead of 2, past the end.
    const std::span<char* const> args(argv + std::min(arg + 1, argc), argv + argc);
    if (command == "--help" || command == "-h" || (command == "help" && args.empty())) {
        std::fputs(vidmill::cli::ProgramHelp().c_str(), stdout);
        return 0;
    }
    if (command == "--version") {
        std::fputs(vidmill::av::VersionText("vidmill-cli", vidmill::kProgramVersion).c_str(), stdout);
        return 0;
    }
    // "help COMMAND" and "COMMAND --help" print that command's help.
    const std::string help = vidmill::cli::CommandHelp(command == "help" && !args.empty() ? args[0] : command);
    if (!help.empty() && (command == "help" || vidmill::cli::AsksForHelp(static_cast<int>(args.size()), args.data()))) {
        std::fputs(help.c_str(), stdout);
        return 0;
    }
    // These two need the media libraries but no VidmillCore, so they run without bringing the
    // engine up.
    if (command == "probe" || command == "thumbnail") {
        vidmill::av::InitAvLibraries();
        vidmill::av::SetLogLevel(vidmill::av::kLogError);
        return command == "probe" ? vidmill::cli::RunProbe(args) : vidmill::cli::RunThumbnail(args);
    }
    if (command == "convert" || command == "profiles" || command == "info") {
        return RunEngineCommand(command, args);
    }
    // Without a command the help goes to standard error with the usage exit code, whereas --help
    // prints it to standard output and returns 0.
    if (command.empty()) {
        std::fputs(vidmill::cli::ProgramHelp().c_str(), stderr);
    } else {
        std::fprintf(stderr, "vidmill-cli: unknown command \"%s\" (vidmill-cli --help lists them)\n", command.c_str());
    }
    return vidmill::cli::kExitUsage;
}
