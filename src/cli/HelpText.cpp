/*
 * Holds the help texts as constants and puts them together on request. The table of commands feeds
 * both the full help and the help of a single command, so a change to an entry shows in both.
 * AsksForHelp only looks through the arguments and builds no text; choosing between the texts is
 * left to the caller.
 */
#include "cli/HelpText.h"

#include <array>
#include <cstring>

namespace vidmill::cli {
namespace {

// Ends with a newline, as the other text blocks do; ProgramHelp adds one more to get a blank line
// between blocks.
constexpr const char* kUsage =
    "usage: vidmill-cli [--program-folder DIR] COMMAND [ARGUMENTS]\n"
    "converts video and audio files with the output profiles of the window program\n"
    "(their settings and log too), probes media files and lists the profiles\n";

// The synopsis has no indent and no newline, because ProgramHelp and CommandHelp put different
// text before it and add the line end themselves. The body brings its own indent and final
// newline.
struct CommandText {
    const char* name;
    const char* synopsis;  // the command's line in the usage
    const char* body;      // what it does and its options, indented by 6
};

// The table's order is the order in the full help. The size has to match the number of entries:
// too many do not compile, but too few leave entries of null pointers, which the loops below would
// read as text. The options under convert are written out by hand, so a change in
// ParseConvertOptions or ApplyOption has to be repeated here.
constexpr std::array<CommandText, 5> kCommands{{
    {"convert", "convert [OPTIONS] FILE|FOLDER...",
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
     "      --copy, --no-copy   copy the streams that already fit the profile instead of\n"
     "                          encoding them, or encode every stream; default: the\n"
     "                          settings' copy_streams (on unless turned off)\n"
     "      --set NAME=VALUE    set a parameter of the profile by its name (vb) or its\n"
     "                          transcoder key (crf, ab); repeatable\n"
     "      --max-tasks N       convert N files at a time; default: the settings' max_tasks\n"
     "      --skip-existing     skip a file whose output (every piece of a split one) is\n"
     "                          already complete in the output folder under its name;\n"
     "                          listed as skipped (run again after a crash or a Ctrl+C)\n"
     "      -h, --help          show this help\n"
     "      exit status: 0 when every file was converted, 1 when any failed or was refused\n"
     "      (files inside folders that are no media, and sub-folders that cannot be read,\n"
     "      are skipped and do not count),\n"
     "      2 for a usage error, 128+signal when stopped by Ctrl+C or SIGTERM\n"
     "      examples:\n"
     "        vidmill-cli convert --profile prof_mp3 --set ab=128 song.wav\n"
     "        vidmill-cli convert --profile prof_xvid --set vb=3 --size 320x240 clip.mov\n"
     "        vidmill-cli convert --profile prof_mp4_h264 --set crf=20 --output out clip.mov\n"},
    {"probe", "probe [--json] FILE...",
     "      prints what the probe finds in each file\n"
     "      --json              one JSON array with an object per file\n"
     "      -h, --help          show this help\n"},
    {"thumbnail", "thumbnail FILE OUT.bmp",
     "      writes the first picture of the file as a BMP file\n"
     "      -h, --help          show this help\n"},
    {"profiles", "profiles [--names]",
     "      lists the profiles: display name, key name, extension\n"
     "      --names             only the key names and display names, one a line\n"
     "      -h, --help          show this help\n"},
    {"info", "info",
     "      prints the program folder, settings and languages found\n"
     "      -h, --help          show this help\n"},
}};

// These options stand before the command, while those in the table's bodies follow it.
constexpr const char* kProgramOptions =
    "options:\n"
    "  --program-folder DIR   use the settings, log and data of this folder\n"
    "  -h, --help             show this help (COMMAND --help: that command's)\n"
    "  --version              show the version and the FFmpeg library versions\n";

}  // namespace

std::string ProgramHelp() {
    std::string text = std::string(kUsage) + "\n" + kProgramOptions + "\ncommands:\n";
    for (const CommandText& command : kCommands) {
        // The std::string at the front is needed, since two plain literals or pointers cannot be
        // joined with +.
        text += std::string("  ") + command.synopsis + "\n" + command.body;
    }
    return text;
}

// The name has to match exactly, including case, so "Convert" gets the empty text. The first line
// repeats the start of kUsage with the synopsis in place of COMMAND, so the two have to be changed
// together.
std::string CommandHelp(std::string_view name) {
    for (const CommandText& command : kCommands) {
        // Comparing through the string_view compares the characters; two char pointers would
        // compare addresses.
        if (name == command.name) {
            return std::string("usage: vidmill-cli [--program-folder DIR] ") + command.synopsis + "\n" + command.body;
        }
    }
    return {};
}

// Has to be asked before ParseConvertOptions runs, which has no branch for help: it would report
// --help as unknown and take -h for an input. The scan begins at index 0, so argv has to point at
// the first argument to examine. Only whole arguments count, so "--help=x" does not match.
bool AsksForHelp(int argc, char* const* argv) {
    for (int i = 0; i < argc; ++i) {
        // What follows "--" is a file name, so "convert -- --help" means a file called --help,
        // while "convert a.wav --help" asks for help.
        if (std::strcmp(argv[i], "--") == 0) {
            return false;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace vidmill::cli
