#include "jobs/ProbeQueue.h"

#include "app/FileUtils.h"

#include "HeldPipe.h"
#include "JobTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

constexpr auto kLimit = std::chrono::seconds(60);

// Counts the queue's notices; TakeAll waits on them.
struct Notices {
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;

    std::function<void()> Callback() {
        return [this] {
            std::lock_guard lock(mutex);
            ++count;
            arrived.notify_all();
        };
    }
    int Count() {
        std::lock_guard lock(mutex);
        return count;
    }
};

// Takes results as the notices come until the queue finished (or the limit passed).
std::vector<ProbedSource> TakeAll(ProbeQueue& queue, Notices& notices) {
    std::vector<ProbedSource> all;
    const auto end = std::chrono::steady_clock::now() + kLimit;
    for (;;) {
        int seen = notices.Count();
        ProbeProgress progress;
        for (ProbedSource& source : queue.TakeReady(&progress)) {
            all.push_back(std::move(source));
        }
        if (progress.finished) {
            return all;
        }
        std::unique_lock lock(notices.mutex);
        if (!notices.arrived.wait_until(lock, end, [&] { return notices.count != seen; })) {
            ADD_FAILURE() << "the queue did not finish";
            return all;
        }
    }
}

std::vector<std::string> PathsOf(const std::vector<ProbedSource>& sources) {
    std::vector<std::string> paths;
    for (const ProbedSource& source : sources) {
        paths.push_back(source.path);
    }
    return paths;
}

std::string MakeClip(const fs::path& path) {
    fs::create_directories(path.parent_path());
    ClipSpec spec;
    spec.seconds = 0.5;
    EXPECT_TRUE(GenerateClip(path, spec)) << path;
    return path.string();
}

TEST(ProbeQueue, ResultsComeInTheOrderGivenWithFoldersExpandedWhereTheyStand) {
    TempDir dir;
    const std::string first = MakeClip(dir / "a.mp4");
    const fs::path folder = dir / "folder";
    MakeClip(folder / "b.mp4");
    MakeClip(folder / "sub" / "c.mp4");
    WriteFileBytes(folder / "notes.txt", "not a video");
    const std::string missing = (dir / "gone.mp4").string();
    const std::string last = MakeClip(dir / "d.mp4");
    std::vector<std::string> expected = {first};
    CollectFiles(folder, expected);
    expected.push_back(missing);
    expected.push_back(last);

    Notices notices;
    ProbeQueue queue(2, notices.Callback());
    queue.Add({first, folder.string()});
    queue.Add({missing, last});
    const std::vector<ProbedSource> results = TakeAll(queue, notices);
    EXPECT_EQ(PathsOf(results), expected);
    for (const ProbedSource& source : results) {
        const bool media = source.path.ends_with(".mp4") && source.path != missing;
        EXPECT_EQ(source.probed, media) << source.path;
        EXPECT_EQ(source.reason.empty(), media) << source.path;
        if (media) {
            EXPECT_EQ(source.media.hasVideo, 1) << source.path;
            EXPECT_EQ(source.stamp.size, static_cast<std::int64_t>(fs::file_size(source.path))) << source.path;
        }
    }
    EXPECT_TRUE(queue.TakeReady().empty());
}

// The reader waits on the pipe on a probe thread of the queue, not on the test's.
TEST(ProbeQueue, AFileThatHoldsUpItsProbeHoldsUpTheResultsAfterIt) {
    TempDir dir;
    HeldPipe pipe(dir / "slow.ts", StreamClipBytes(dir / "stream-source.ts"));
    const std::string after = MakeClip(dir / "after.mp4");
    Notices notices;
    ProbeQueue queue(2, notices.Callback());
    queue.Add({pipe.path().string(), after});
    ASSERT_TRUE(pipe.WaitForReader());
    // The second path is expanded by the other thread, maybe after the first one's
    // probe has begun; its result, whenever it comes, waits for the first's.
    ProbeProgress progress;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        EXPECT_TRUE(queue.TakeReady(&progress).empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (progress.files < 2 && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(progress.files, 2);
    EXPECT_EQ(progress.taken, 0);
    EXPECT_EQ(progress.next, pipe.path().string());
    EXPECT_FALSE(progress.finished);
    pipe.Release();
    const std::vector<ProbedSource> results = TakeAll(queue, notices);
    EXPECT_EQ(PathsOf(results), (std::vector<std::string>{pipe.path().string(), after}));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].probed) << results[0].reason;
    EXPECT_TRUE(results[1].probed) << results[1].reason;
    EXPECT_FALSE(pipe.TimedOut());
}

// Cancelling, then going, while a probe waits on its file returns at once: the probe is
// left to its thread, its result and notice are dropped, and nothing after it is taken.
TEST(ProbeQueue, CancelDoesNotWaitForAProbeThatWaitsOnItsFile) {
    TempDir dir;
    HeldPipe pipe(dir / "stalled.ts", StreamClipBytes(dir / "stream-source.ts"));
    const std::string after = MakeClip(dir / "after.mp4");
    Notices notices;
    auto queue = std::make_unique<ProbeQueue>(2, notices.Callback());
    queue->Add({pipe.path().string(), after});
    ASSERT_TRUE(pipe.WaitForReader());
    queue->Cancel();
    EXPECT_TRUE(queue->TakeReady().empty());
    queue.reset();
    // Had the queue waited for the probe, the pipe would have been written on its own.
    EXPECT_FALSE(pipe.TimedOut());
    const int before = notices.Count();
    pipe.Release();
    // The probe now ends (or gives up) on its own thread; no notice may come from it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(notices.Count(), before);
}

}  // namespace
}  // namespace vidmill::test
