#include "CliTestSupport.h"
#include "GenerateClip.h"
#include "TempDir.h"
#include "media/ProbeMediaInfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

// The README's command for many machines, run with GNU parallel on this machine: once
// with two local slots, once through a stand-in for ssh that plays a second machine
// (files sent, results returned and cleaned up, as over ssh).
namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

// The README command after its list of machines.
const std::string kCommand =
    "--transferfile {} --cleanup --return converted/{.}.mp4 --joblog vidmill-jobs.log "
    "vidmill-cli convert --profile prof_mp4_h264 --max-tasks 1 --output converted/{//} {}";

// The README's text with its line continuations joined.
std::string Readme() {
    std::string text = ReadFileBytes(std::string(VIDMILL_SOURCE_DIR) + "/README.md");
    return std::regex_replace(text, std::regex(" *\\\\\n *"), " ");
}

void WriteScript(const fs::path& path, const std::string& text) {
    WriteFileBytes(path, text);
    chmod(path.c_str(), 0755);
}

class ParallelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunShell("command -v parallel && command -v rsync", ".").status, 0)
            << "GNU parallel and rsync are installed by scripts/install-deps.sh";
        // vidmill-cli on the PATH, with its program folder in the test folder.
        fs::create_directories(tools_ / "home" / ".parallel");
        WriteFileBytes(tools_ / "home" / ".parallel" / "will-cite", "");
        WriteScript(tools_ / "vidmill-cli",
                    "#!/bin/sh\nexec '" + CliPath() + "' --program-folder '" + program_.path() + "' \"$@\"\n");
        // Plays ssh: drops the machine's name and runs the command in the home folder, with
        // SHELL set as a login on the other machine sets it (parallel's remote side needs it).
        WriteScript(tools_ / "fake-ssh", "#!/bin/sh\nshift\n[ \"$1\" = \"--\" ] && shift\n"
                                         "cd \"$HOME\" && SHELL=/bin/sh exec /bin/sh -c \"$*\"\n");
        fs::create_directories(videos_ / "holiday");
        ClipSpec spec;
        spec.seconds = 1.0;
        ASSERT_TRUE(GenerateClip(videos_ / "beach day.mp4", spec));
        ASSERT_TRUE(GenerateClip(videos_ / "holiday" / "l'\xC3\xA9t\xC3\xA9 1.mkv", spec));
        ASSERT_TRUE(GenerateClip(videos_ / "holiday" / "night.avi", spec));
        WriteFileBytes(videos_ / "holiday" / "broken.mp4", std::string(2048, 'q'));
    }

    // Runs the README command with the machines given; parallel's exit status.
    int RunParallel(const std::string& machines) {
        const std::string command = "export PATH='" + tools_.path().string() + "':\"$PATH\" HOME='" +
                                    (tools_ / "home").string() + "' RSYNC_OLD_ARGS=1; find . -type f -printf '%P\\0' | parallel --null " +
                                    machines + " " + kCommand;
        const CliResult result = RunShell(command, videos_.path().string());
        output_ = result.out + result.err;
        return result.status;
    }

    void ExpectConverted() {
        for (const char* name : {"converted/beach day.mp4", "converted/holiday/l'\xC3\xA9t\xC3\xA9 1.mp4",
                                 "converted/holiday/night.mp4"}) {
            MediaInfo info;
            EXPECT_EQ(ProbeMediaInfo((videos_ / name).string(), info), 0) << name << "\n" << output_;
            EXPECT_EQ(info.videoCodec, "h264") << name;
        }
        // The job log has one line per file; only the broken file's job failed.
        const std::string log = ReadFileBytes(videos_ / "vidmill-jobs.log");
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << log;
        EXPECT_TRUE(std::regex_search(log, std::regex("\t1\t0\t[^\n]*broken\\.mp4"))) << log;
        EXPECT_FALSE(fs::exists(videos_ / "converted" / "holiday" / "broken.mp4"));
    }

    CliProgramFolder program_;
    TempDir tools_;
    TempDir videos_;
    std::string output_;
};

TEST_F(ParallelTest, TheReadmeCommandIsTheOneTested) {
    const std::string readme = Readme();
    EXPECT_NE(readme.find("parallel --null --sshlogin 2/render1,2/render2,2/: " + kCommand), std::string::npos);
    EXPECT_NE(readme.find("export RSYNC_OLD_ARGS=1\n"), std::string::npos);
}

TEST_F(ParallelTest, TwoLocalSlotsConvertEveryFileAndReportTheFailedOne) {
    EXPECT_EQ(RunParallel("-j2 --sshlogin 2/:"), 1) << output_;
    ExpectConverted();
}

TEST_F(ParallelTest, ASecondMachineGetsTheFilesAndSendsTheResultsBack) {
    EXPECT_EQ(RunParallel("--ssh '" + (tools_ / "fake-ssh").string() + "' --sshlogin 2/other-machine"), 1)
        << output_;
    ExpectConverted();
    // Nothing is left behind on the other machine.
    EXPECT_FALSE(fs::exists(tools_ / "home" / "beach day.mp4"));
    EXPECT_FALSE(fs::exists(tools_ / "home" / "converted" / "beach day.mp4"));
    EXPECT_FALSE(fs::exists(tools_ / "home" / "holiday" / "night.avi"));
}

}  // namespace
}  // namespace vidmill::test
