/*
 * Holds the manual pages and the bash completion to the options that the help texts list.
 * HelpOptions and ManOptions each cut their format down to option specs and pass them to
 * AddOptions, so both end as sets of bare names that can be compared whatever their order. The
 * completion tests write a small bash script that calls the completion function as the shell
 * would, and read its offers back as a set.
 */
#include "CliTestSupport.h"
#include "TempDir.h"
#include "cli/HelpText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

// The options an option line names: "-h, --help  show this help" gives -h and --help.
void AddOptions(const std::string& spec, std::set<std::string>& options) {
    // Each piece between commas gives at most one name, which ends at the first blank: "-x, --long
    // ARG" gives -x and --long. Pieces that do not start with a dash are dropped. Where no blank
    // follows, the length passed to substr is larger than the rest, and substr stops at the end.
    std::istringstream stream(spec);
    for (std::string part; std::getline(stream, part, ',');) {
        const size_t start = part.find_first_not_of(' ');
        if (start != std::string::npos && part[start] == '-') {
            options.insert(part.substr(start, part.find(' ', start) - start));
        }
    }
}

// The options of a help text: its lines that start (after the indent) with "-".
std::set<std::string> HelpOptions(const std::string& help) {
    std::set<std::string> options;
    std::istringstream stream(help);
    for (std::string line; std::getline(stream, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line[start] == '-') {
            // The spec ends at the first double blank, which keeps the description and its commas
            // away from AddOptions: "-h, --help  show this help" is cut to "-h, --help". A line
            // without a double blank is passed on whole.
            AddOptions(line.substr(start, line.find("  ", start) - start), options);
        }
    }
    return options;
}

// The options of a manual page: its tagged paragraphs (".B -x, --long ARG").
std::set<std::string> ManOptions(const std::string& page) {
    std::set<std::string> options;
    std::istringstream stream(page);
    for (std::string line; std::getline(stream, line);) {
        if (line.starts_with(".B ")) {
            std::string text;
            // Starts behind ".B " and leaves out each backslash that stands before a hyphen, so
            // "\-\-long ARG" becomes "--long ARG". Other backslashes stay.
            for (size_t i = 3; i < line.size(); ++i) {
                if (line.compare(i, 2, "\\-") != 0) {
                    text += line[i];
                }
            }
            // Bold lines that name no option add nothing, since AddOptions skips text without a
            // leading dash.
            AddOptions(text, options);
        }
    }
    return options;
}

// Each manual page lists the options its program's --help lists, no more and no fewer,
// and says where the settings and the log are.
TEST(ManPages, ListTheOptionsOfTheirProgramsHelp) {
    std::vector<std::string> programs = {"vidmill-cli", "vidmill-transcode", "vidmill-worker"};
#ifdef VIDMILL_WINDOW_PROGRAM
    programs.push_back("vidmill");
#endif
    for (const std::string& program : programs) {
        const std::string page = ReadFileBytes(fs::path(VIDMILL_MAN_DIR) / (program + ".1"));
        ASSERT_FALSE(page.empty()) << program;
        const CliResult help = RunShell("env -u DISPLAY " + std::string(VIDMILL_PROGRAM_DIR) + "/" + program + " --help", ".");
        ASSERT_EQ(help.status, 0) << program;
        const std::set<std::string> options = HelpOptions(help.out);
        // Two empty sets would compare equal below, so a minimum shows that the help was really
        // parsed.
        EXPECT_GE(options.size(), 3u) << program;
        EXPECT_EQ(ManOptions(page), options) << program;
        EXPECT_TRUE(page.starts_with(".TH ")) << program;
        // The first seven characters are "vidmill" for each program in the list.
        EXPECT_NE(page.find("\n.SH NAME\n" + program.substr(0, 7)), std::string::npos) << program;
        EXPECT_NE(page.find("log.txt"), std::string::npos) << program;
    }
    // The commands of vidmill-cli are subsections with their options.
    const std::string cli = ReadFileBytes(fs::path(VIDMILL_MAN_DIR) / "vidmill-cli.1");
    for (const char* command : {"\n.SS convert ", "\n.SS probe ", "\n.SS thumbnail ", "\n.SS profiles", "\n.SS info"}) {
        EXPECT_NE(cli.find(command), std::string::npos) << command;
    }
    EXPECT_NE(cli.find("\n.B \\-\\-profile NAME\n"), std::string::npos);
}

class Completion : public ::testing::Test {
protected:
    // What the completion of vidmill-cli offers for the words (the last is completed).
    std::set<std::string> Complete(const std::vector<std::string>& words) {
        // The words are put in single quotes, so bash keeps blanks and backslashes as given, but a
        // word must not contain a single quote itself.
        std::string array = "'" + CliPath() + "' --program-folder '" + program_.path() + "'";
        for (const std::string& word : words) {
            array += " '" + word + "'";
        }
        // Sets the variables bash fills in before it calls a completion function, with COMP_CWORD
        // as the last index. For convert, --quality and h the array has six entries, the first
        // three being the program and its folder option, so COMP_CWORD is 5. With no offers printf
        // still prints one empty line, which the loop below drops.
        const std::string script = "source '" + std::string(VIDMILL_SOURCE_DIR) +
                                   "/packaging/completion/vidmill-cli'; COMP_WORDS=(" + array +
                                   "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vidmill_cli; "
                                   "printf '%s\\n' \"${COMPREPLY[@]}\"";
        WriteFileBytes(scriptDir_ / "complete.sh", script);
        const CliResult result = RunShell("bash complete.sh", scriptDir_.path().string());
        std::set<std::string> offered;
        std::istringstream stream(result.out);
        for (std::string line; std::getline(stream, line);) {
            if (!line.empty()) {
                offered.insert(line);
            }
        }
        return offered;
    }

    // Complete names this folder in each command line, so it has to live as long as the fixture.
    CliProgramFolder program_;
    TempDir scriptDir_;
};

TEST_F(Completion, OffersCommandsAndTheOptionsOfEachCommandsHelp) {
    const std::set<std::string> commands = Complete({""});
    for (const char* command : {"convert", "probe", "thumbnail", "profiles", "info", "help"}) {
        EXPECT_TRUE(commands.contains(command)) << command;
    }
    // The comparison is exact, so a new option ahead of the command has to be added here too.
    EXPECT_EQ(Complete({"--"}), (std::set<std::string>{"--program-folder", "--help", "--version"}));
    for (const char* command : {"convert", "probe", "thumbnail", "profiles", "info"}) {
        // A single dash matches each option, so the offer has to equal the full set parsed from
        // that command's help.
        EXPECT_EQ(Complete({command, "-"}), HelpOptions(cli::CommandHelp(command))) << command;
    }
    EXPECT_EQ(Complete({"convert", "--quality", "h"}), (std::set<std::string>{"highest", "higher"}));
}

TEST_F(Completion, OffersProfilesByKeyAndDisplayNameAndFiles) {
    EXPECT_EQ(Complete({"convert", "--profile", "prof_mp3"}), (std::set<std::string>{"prof_mp3"}));
    // A display name is offered quoted for the shell, in any case.
    EXPECT_EQ(Complete({"convert", "--profile", "mp3\\ a"}), (std::set<std::string>{"MP3\\ Audio"}));
    EXPECT_TRUE(Complete({"convert", "--profile", "DivX"}).contains("DivX\\ Movie"));
    // A lower bound rather than an exact count, so that profiles can be added without a change
    // here.
    EXPECT_GT(Complete({"convert", "--profile", ""}).size(), 50u);

    const TempDir dir;
    WriteFileBytes(dir / "clip one.mp4", "x");
    WriteFileBytes(dir / "other.srt", "x");
    // Both files lie in the same folder, so the exact set also shows that names with another
    // beginning are left out. The blank in the path comes back without a backslash, unlike in a
    // display name.
    EXPECT_EQ(Complete({"convert", (dir / "clip").string()}), (std::set<std::string>{(dir / "clip one.mp4").string()}));
    EXPECT_EQ(Complete({"probe", "--json", (dir / "c").string()}),
              (std::set<std::string>{(dir / "clip one.mp4").string()}));
    EXPECT_EQ(Complete({"convert", "--subtitle", (dir / "o").string()}),
              (std::set<std::string>{(dir / "other.srt").string()}));
}

}  // namespace
}  // namespace vidmill::test
