// vidmill-cli: the headless front end on the engine. It brings the engine up in the
// program folder as the window program does (settings, log, languages, profiles) and
// converts, probes and lists from the command line.
#include "app/ProgramFolder.h"
#include "av/AvLibrary.h"
#include "cli/Commands.h"
#include "cli/ConvertOptions.h"
#include "core/VidmillCore.h"

#include <clocale>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <span>
#include <string>

namespace {

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: vidmill-cli [--program-folder DIR] COMMAND [ARGUMENTS]\n"
        "\n"
        "commands:\n"
        "  convert [OPTIONS] FILE|FOLDER...\n"
        "      converts the files (folders with every file below them) with a profile,\n"
        "      showing each task's progress, then a table of the results\n"
        "      --profile NAME      key name (prof_mp3) or display name (MP3 Audio), any case;\n"
        "                          default: the profile chosen last in the window program\n"
        "      --output DIR        where the outputs go (made when missing); default: the\n"
        "                          output folder of the settings\n"
        "      --size WxH|auto     frame size (auto keeps the source's); also names like hd720\n"
        "      --quality LEVEL     highest, higher, normal, lower or lowest\n"
        "      --split-size MB     cut the output into pieces of this many megabytes\n"
        "      --split-time MIN    cut the output into pieces of this many minutes\n"
        "      --subtitle auto|none|FILE   burn in SRT subtitles (auto: found beside the source)\n"
        "      --stretch           fill the frame size instead of keeping the picture's shape\n"
        "      --deinterlace auto|on|off   deinterlace the pictures (auto: of sources that say\n"
        "                          they are interlaced; --set deinterlace=1 or 0 says the same)\n"
        "      --set KEY=VALUE     set a parameter of the profile (repeatable), e.g. vb=900\n"
        "      --max-tasks N       convert N files at a time; default: the settings' max_tasks\n"
        "      exit status: 0 when every file was converted, 1 when any failed or was refused\n"
        "      (files inside folders that are no media, and sub-folders that cannot be read,\n"
        "      are skipped and do not count),\n"
        "      2 for a usage error, 128+signal when stopped by Ctrl+C or SIGTERM\n"
        "  probe [--json] FILE...   prints what the probe finds in each file\n"
        "  thumbnail FILE OUT.bmp   writes the first picture of the file as a BMP file\n"
        "  profiles                 lists the profiles: display name, key name, extension\n"
        "  info                     prints the program folder, settings and languages found\n",
        out);
}

int RunEngineCommand(const std::string& command, std::span<char* const> args) {
    vidmill::cli::ConvertOptions options;
    if (command == "convert") {
        std::string error;
        if (!vidmill::cli::ParseConvertOptions(args, options, error)) {
            std::fprintf(stderr, "vidmill-cli: %s (vidmill-cli --help shows the options)\n", error.c_str());
            return vidmill::cli::kExitUsage;
        }
    } else if (!args.empty()) {
        std::fprintf(stderr, "vidmill-cli: %s takes no arguments\n", command.c_str());
        return vidmill::cli::kExitUsage;
    }
    vidmill::VidmillCore core;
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
        status = command == "info" ? vidmill::cli::RunInfo(core) : vidmill::cli::RunProfiles(core);
    }
    core.ExitInstance();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--program-folder") == 0) {
        vidmill::SetProgramFolder(argv[arg + 1]);
        arg += 2;
    }
    const std::string command = arg < argc ? argv[arg] : "";
    const std::span<char* const> args(argv + std::min(arg + 1, argc), argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
        PrintUsage(stdout);
        return 0;
    }
    if (command == "probe" || command == "thumbnail") {
        vidmill::av::InitAvLibraries();
        vidmill::av::SetLogLevel(vidmill::av::kLogError);
        return command == "probe" ? vidmill::cli::RunProbe(args) : vidmill::cli::RunThumbnail(args);
    }
    if (command == "convert" || command == "profiles" || command == "info") {
        return RunEngineCommand(command, args);
    }
    PrintUsage(stderr);
    return vidmill::cli::kExitUsage;
}
