/*
 * Runs vidmill-cli and the programs beside it with requests for help or their version, and checks
 * exit status, output and error text. The help of vidmill-cli is compared with what
 * cli::CommandHelp and cli::ProgramHelp return, while short literals pin the parts that must stay.
 * The last test reads the example commands out of the program help, points their file names at
 * generated clips in a temporary folder, runs them and probes the results.
 */
#include "CliTestSupport.h"
#include "GenerateClip.h"
#include "MediaProbe.h"
#include "TempDir.h"
#include "cli/HelpText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Splits at whitespace, so the indent vanishes and a blank line gives an empty list. Quotes have
// no meaning here: a quoted argument with a blank in it would come out as two words.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// Every command answers --help and -h (also among other arguments, and as "help
// COMMAND") with its own usage on standard output and exit status 0, and does nothing
// else.
TEST(CliHelp, EveryCommandShowsItsOwnHelp) {
    const CliProgramFolder program;
    const TempDir dir;
    // Nothing creates this file, so the commands have to answer -h without reading it.
    const std::string file = (dir / "a.mp4").string();
    for (const char* command : {"convert", "probe", "thumbnail", "profiles", "info"}) {
        // Checked as well as the equality with CommandHelp, which alone would accept any text that
        // function returns, even the usage of another command.
        const std::string usage = std::string("usage: vidmill-cli [--program-folder DIR] ") + command;
        const std::vector<std::vector<std::string>> asks = {
            {command, "--help"}, {command, "-h"}, {command, file, "-h"}, {"help", command}};
        for (const auto& args : asks) {
            const CliResult result = RunCli(program, args);
            EXPECT_EQ(result.status, 0) << command << "\n" << result.err;
            EXPECT_TRUE(result.out.starts_with(usage)) << result.out;
            EXPECT_EQ(result.out, cli::CommandHelp(command));
            EXPECT_TRUE(Contains(result.out, "-h, --help")) << command;
            EXPECT_EQ(result.err, "");
        }
    }
    EXPECT_FALSE(fs::exists(dir / "a.avi"));

    for (const char* ask : {"--help", "-h", "help"}) {
        const CliResult result = RunCli(program, {ask});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, cli::ProgramHelp());
    }
    // After "--" a -h is a file name: convert then fails on it, it does not show help.
    const CliResult fileNamed = RunCli(program, {"convert", "--output", dir.path().string(), "--", "-h"});
    EXPECT_EQ(fileNamed.status, 1) << fileNamed.out;
    EXPECT_FALSE(Contains(fileNamed.out, "usage:"));
}

// --version names the program's version and the FFmpeg libraries, in each program.
TEST(CliHelp, VersionNamesTheProgramAndTheLibraries) {
    const std::string bin = VIDMILL_PROGRAM_DIR;
    const struct {
        std::string command;
        std::string first;
    } cases[] = {
        {CliPath() + " --version", "vidmill-cli 5.6.0.0\n"},
        {bin + "/vidmill-transcode --version", "vidmill-transcode 5.6.0.0\n"},
        {bin + "/vidmill-transcode -version", "vidmill-transcode 5.6.0.0\n"},
#ifdef VIDMILL_WINDOW_PROGRAM
        // No display: the window program answers before it needs one.
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + bin + "/vidmill --version", "vidmill 5.6.0.0\n"},
#endif
    };
    for (const auto& c : cases) {
        const CliResult result = RunShell(c.command, ".");
        EXPECT_EQ(result.status, 0) << c.command << "\n" << result.err;
        EXPECT_TRUE(result.out.starts_with(c.first)) << result.out;
        // The line break ties the name to the start of a line, and the dot closes the major
        // number: "libavutil 57." accepts 57.28 but neither 58 nor 570.
        for (const char* library : {"\nlibavutil 57.", "\nlibavcodec 59.", "\nlibavformat 59.", "\nlibavfilter 8.",
                                    "\nlibswscale 6.", "\nlibswresample 4.", "\nlibavdevice 59."}) {
            EXPECT_TRUE(Contains(result.out, library)) << c.command << ": " << library << "\n" << result.out;
        }
    }
}

TEST(CliHelp, TheOtherProgramsShowTheirHelp) {
    const std::string bin = VIDMILL_PROGRAM_DIR;
    // The parts may occur in any order. Those that begin with a line break and two blanks match an
    // option only where it opens its own line, not where running text mentions it.
    const struct {
        std::string command;
        std::vector<std::string> parts;
    } cases[] = {
        {bin + "/vidmill-transcode -h", {"usage: vidmill-transcode ", "\n  -i filename ", "\n  -vcodec codec "}},
        {bin + "/vidmill-transcode --help", {"usage: vidmill-transcode ", "\n  -y "}},
#ifdef VIDMILL_WINDOW_PROGRAM
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + bin + "/vidmill --help",
         {"usage: vidmill [OPTIONS] [FILE|FOLDER...]\n", "\n  --version "}},
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + bin + "/vidmill -h", {"usage: vidmill "}},
#endif
    };
    for (const auto& c : cases) {
        const CliResult result = RunShell(c.command, ".");
        EXPECT_EQ(result.status, 0) << c.command << "\n" << result.err;
        for (const std::string& part : c.parts) {
            EXPECT_TRUE(Contains(result.out, part)) << c.command << ": " << part << "\n" << result.out;
        }
    }
}

// Each example of the help runs as written on generated sources of those names (with an
// output folder of the test's when the example names none) and converts its file.
TEST(CliHelp, EveryExampleOfTheHelpWorks) {
    const CliProgramFolder program;
    const TempDir dir;
    ClipSpec song;
    song.video_codec = "";
    song.audio_codec = "pcm_s16le";
    song.seconds = 1.0;
    ASSERT_TRUE(GenerateClip(dir / "song.wav", song));
    ClipSpec clip;
    clip.seconds = 1.0;
    ASSERT_TRUE(GenerateClip(dir / "clip.mov", clip));

    std::vector<std::vector<std::string>> examples;
    std::istringstream help(cli::ProgramHelp());
    for (std::string line; std::getline(help, line);) {
        const std::vector<std::string> words = Words(line);
        // An example is a line indented by at least eight blanks, with the program as its first
        // word and something after it. The program name is dropped because RunCli takes only the
        // arguments: "vidmill-cli convert song.wav" becomes convert and song.wav.
        if (words.size() > 1 && words[0] == "vidmill-cli" && line.starts_with("        ")) {
            examples.emplace_back(words.begin() + 1, words.end());
        }
    }
    // Without this count a changed help layout could leave the list empty, and the loop below
    // would pass having run nothing. An added example needs a new count, and a new source if it
    // names another file.
    ASSERT_EQ(examples.size(), 3u);
    int run = 0;
    for (std::vector<std::string> args : examples) {
        // Each run gets its own folder, out1 to out3, so that results of earlier runs do not
        // disturb the check for a single file.
        const fs::path output = dir / ("out" + std::to_string(++run));
        bool hasOutput = false;
        for (std::string& arg : args) {
            if (arg == "out") {
                arg = output.string();
                hasOutput = true;
            } else if (arg == "song.wav" || arg == "clip.mov") {
                arg = (dir / arg).string();
            }
        }
        if (!hasOutput) {
            // Goes in right behind the command, so convert song.wav becomes convert --output DIR
            // song.wav.
            args.insert(args.begin() + 1, {"--output", output.string()});
        }
        const CliResult result = RunCli(program, args);
        EXPECT_EQ(result.status, 0) << args[2] << "\n" << result.out << result.err;
        EXPECT_TRUE(Contains(result.out, "1 completed")) << result.out;
        ASSERT_TRUE(fs::is_directory(output));
        // Has to end the test on failure: the next line dereferences the first entry, which an
        // empty folder does not have.
        ASSERT_EQ(std::distance(fs::directory_iterator(output), fs::directory_iterator()), 1);
        const fs::path made = fs::directory_iterator(output)->path();
        const ProbeResult probed = Probe(made.string());
        EXPECT_TRUE(probed.opened) << made;
        if (made.extension() == ".avi") {
            const StreamInfo* video = probed.Find(AVMEDIA_TYPE_VIDEO);
            ASSERT_NE(video, nullptr);
            EXPECT_EQ(video->width, 320);
            EXPECT_EQ(video->height, 240);
        }
    }
}

}  // namespace
}  // namespace vidmill::test
