#include "CliTestSupport.h"
#include "GenerateClip.h"
#include "MediaProbe.h"
#include "Processes.h"
#include "TempDir.h"
#include "app/FileInUse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

// True once both jobs are writing their outputs.
bool Writing(const fs::path& out) {
    for (const char* partial : {".a.partial.avi", ".b.partial.avi"}) {
        std::error_code error;
        const auto size = fs::file_size(out / partial, error);
        if (error || size == 0) {
            return false;
        }
    }
    return true;
}

// The tool killed while its workers convert takes them with it, and no file under a
// final output name is incomplete: a name there is a whole conversion or nothing.
TEST(WorkerProcesses, AKilledToolTakesItsWorkersWithIt) {
    const CliProgramFolder program;
    const TempDir work;
    ClipSpec spec;
    spec.width = 640;
    spec.height = 480;
    // Long enough that the first job is still converting when the second one starts
    // writing, however fast the machine is.
    spec.seconds = 60.0;
    ASSERT_TRUE(GenerateClip(work / "a.mp4", spec));
    fs::copy_file(work / "a.mp4", work / "b.mp4");
    std::vector<pid_t> workers;
    bool heldInUse = false;
    const std::vector<std::string> convert = {"convert", "--max-tasks", "2", "--skip-existing", "--output",
                                              (work / "out").string(), (work / "a.mp4").string(),
                                              (work / "b.mp4").string()};
    const CliResult result = RunCli(program, convert, [&](const std::string&, int pid) {
        if (workers.size() >= 3 || !Writing(work / "out")) {
            return;
        }
        // The launcher and the two jobs' workers it forked.
        workers = DescendantProcesses(pid, "vidmill-worker");
        if (workers.size() >= 3) {
            // The jobs hold their partial files in use while they write them.
            heldInUse = FileHeldInUse((work / "out" / ".a.partial.avi").string()) &&
                        FileHeldInUse((work / "out" / ".b.partial.avi").string());
            kill(pid, SIGKILL);
        }
    });
    ASSERT_GE(workers.size(), 3u) << result.out << result.err;
    EXPECT_TRUE(heldInUse);
    EXPECT_EQ(result.status, 128 + SIGKILL);
    // Gone at once, long before either conversion could have ended on its own.
    EXPECT_TRUE(WaitUntilGone(workers, std::chrono::seconds(2)));
    for (const auto& entry : fs::directory_iterator(work / "out")) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.') {
            continue;  // a partial file, which no player mistakes for the output
        }
        const ProbeResult probe = Probe(entry.path().string());
        ASSERT_TRUE(probe.opened) << name;
        ASSERT_NE(probe.Find(AVMEDIA_TYPE_VIDEO), nullptr) << name;
        EXPECT_NEAR(probe.Find(AVMEDIA_TYPE_VIDEO)->duration, 60.0, 0.2) << name;
    }
    // Run again a while later, the killed run's partial files are its leftovers: held
    // in use by no one, they give their names back, and the outputs take them.
    for (const char* partial : {".a.partial.avi", ".b.partial.avi"}) {
        // Free once the killed workers are gone, which a loaded machine may take a while to show.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (FileHeldInUse((work / "out" / partial).string()) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(FileHeldInUse((work / "out" / partial).string())) << partial;
        fs::last_write_time(work / "out" / partial, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    }
    const CliResult again = RunCli(program, convert);
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work / "out")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.avi", "b.avi"}));
}

}  // namespace
}  // namespace vidmill::test
