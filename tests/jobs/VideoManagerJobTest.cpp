#include "jobs/VideoManager.h"

#include "app/ProcessFlags.h"
#include "catalogue/OutputNames.h"

#include "JobTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// The task manager driving real conversion jobs, polled the way the task list does.
namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

ConvertSetting DivXProfile() {
    return TestProfile("DivX Movie", "avi",
                       {{"vcodec", "mpeg4"}, {"s", "0x0"}, {"vb", "300"}, {"acodec", "libmp3lame"}, {"ab", "64"}});
}

class TaskJobsTest : public JobTest {
protected:
    TaskJobsTest() : saved_limit_(g_maxTasks.load()) {}
    ~TaskJobsTest() override {
        manager_.RemoveAllTasks();
        g_maxTasks = saved_limit_;
    }

    std::vector<int> AddTasks(int count) {
        std::vector<int> ids;
        for (int i = 1; i <= count; ++i) {
            ids.push_back(manager_.AddTask("clip" + std::to_string(i) + ".mp4", Clips().clip, DivXProfile()));
        }
        return ids;
    }
    VideoTask& Task(int id) { return *manager_.FindTask(id); }
    // A 4 s source of its own for the split jobs.
    std::string FourSecondSource() const {
        ClipSpec spec;
        spec.seconds = 4.0;
        const std::string source = Path("four.mp4");
        EXPECT_TRUE(GenerateClip(source, spec));
        return source;
    }
    // Converts the source with the profile into the folder (made first); the task's id.
    int ConvertInto(const std::string& source, const ConvertSetting& profile, const fs::path& folder) {
        fs::create_directories(folder);
        const int id = manager_.AddTask("four.mp4", source, profile);
        manager_.StartTasks(folder.string(), {id});
        EXPECT_TRUE(PollUntilSettled());
        EXPECT_EQ(Task(id).state, kTaskCompleted) << Task(id).log;
        return id;
    }
    void ExpectAKilledSplitJobContinues(const std::string& source, const ConvertSetting& split);
    // Polls until every task has left the running and queued states.
    bool PollUntilSettled() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < until) {
            manager_.PollProgress();
            bool busy = false;
            for (const auto& task : manager_.tasks()) {
                busy = busy || task->state == kTaskRunning || task->state == kTaskQueued;
            }
            if (!busy) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits until the task's job has made some progress.
    void WaitUntilUnderway(int id) {
        CEncoder* encoder = registry_.FindEncoder(Task(id).jobId);
        ASSERT_NE(encoder, nullptr);
        ASSERT_TRUE(WaitForProgress(*encoder, 1.0f));
    }

    int saved_limit_;
    AppSettings settings_;
    EncoderRegistry registry_;
    CVideoManager manager_{registry_, settings_};
};

TEST_F(TaskJobsTest, APausedJobResumesWhereItWasAndWritesOneFile) {
    Slowly slowly;
    g_maxTasks = 2;
    AddTasks(3);
    manager_.StartTasks(dir_.folder(), {1, 2, 3});
    WaitUntilUnderway(1);
    const int job = Task(1).jobId;
    manager_.PauseTasks({1});
    EXPECT_EQ(Task(1).state, kTaskPaused);
    EXPECT_EQ(Task(3).state, kTaskRunning);
    // The pass under way ends, however long that takes; then nothing moves.
    float paused_at = 0.0f;
    ASSERT_TRUE(WaitForProgressToHold(*registry_.FindEncoder(job), paused_at));
    EXPECT_LT(paused_at, 100.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(registry_.FindEncoder(job)->GetProgress(), paused_at);

    manager_.StartTasks(dir_.folder(), {1});
    ASSERT_TRUE(PollUntilSettled());
    for (const int id : {1, 2, 3}) {
        EXPECT_EQ(Task(id).state, kTaskCompleted) << Task(id).log;
        const ProbeResult output = Probe(Path("clip" + std::to_string(id) + ".avi"));
        ASSERT_TRUE(output.opened) << id;
        ASSERT_NE(output.Find(AVMEDIA_TYPE_VIDEO), nullptr);
        EXPECT_NEAR(output.Find(AVMEDIA_TYPE_VIDEO)->duration, 2.5, 0.1) << id;
    }
    EXPECT_EQ(Task(1).jobId, job);
    EXPECT_FALSE(fs::exists(Path("clip1 (1).avi")));
    // The job's own lines reached its task.
    manager_.AppendTaskText(job, "end\n");
    EXPECT_TRUE(Task(1).log.ends_with("end\n"));
}

TEST_F(TaskJobsTest, UnfinishedOutputGoesOnStopOnlyWhenTheSettingsAskForIt) {
    Slowly slowly;
    g_maxTasks = 2;
    AddTasks(2);
    manager_.StartTasks(dir_.folder(), {1, 2});
    WaitUntilUnderway(1);
    WaitUntilUnderway(2);

    // Unfinished output is never under the final name: kept, it stays under its partial
    // name.
    EXPECT_FALSE(fs::exists(Path("clip1.avi")));
    settings_.del_uncompleted = false;
    ASSERT_TRUE(manager_.RemoveTask(1));
    EXPECT_FALSE(fs::exists(Path("clip1.avi")));
    ASSERT_TRUE(fs::exists(Path(".clip1.partial.avi")));
    EXPECT_GT(fs::file_size(Path(".clip1.partial.avi")), 0u);

    settings_.del_uncompleted = true;
    manager_.StopTasks({2});
    EXPECT_EQ(Task(2).state, kTaskStopped);
    EXPECT_FALSE(fs::exists(Path("clip2.avi")));
    EXPECT_FALSE(fs::exists(Path(".clip2.partial.avi")));
}

// A job that ends tells its owner at once, on its own thread; polling only then (no
// timer at all) runs a batch through one slot to its end in the list's order.
TEST_F(TaskJobsTest, EveryJobEndIsNoticedSoTheNextTaskStartsWithoutATimer) {
    g_maxTasks = 1;
    std::mutex mutex;
    std::condition_variable ended;
    int notices = 0;
    manager_.SetJobEndNotice([&] {
        std::lock_guard lock(mutex);
        ++notices;
        ended.notify_one();
    });
    AddTasks(3);
    manager_.StartTasks(dir_.folder(), {1, 2, 3});
    std::vector<int> started{1};
    for (int seen = 0; seen < 3;) {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(ended.wait_for(lock, std::chrono::seconds(120), [&] { return notices > seen; }));
        seen = notices;
        lock.unlock();
        manager_.PollProgress();
        for (const int id : {1, 2, 3}) {
            if (Task(id).state == kTaskRunning && std::find(started.begin(), started.end(), id) == started.end()) {
                started.push_back(id);
            }
        }
    }
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
    for (const int id : {1, 2, 3}) {
        EXPECT_EQ(Task(id).state, kTaskCompleted) << Task(id).log;
    }
    manager_.SetJobEndNotice({});
}

// The names in the folder, sorted.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Stop, Remove and exit at several moments of a split job, in a folder that already
// holds files with names the job could have chosen: the job's files go only while it is
// unfinished, and then exactly those; a job that completed keeps its pieces (and Stop
// leaves its task completed); the user's files are never touched.
TEST_F(TaskJobsTest, StopRemoveAndExitDeleteOnlyWhatTheJobMade) {
    Slowly slowly;
    g_maxTasks = 1;
    enum Action { kStop, kRemove, kExit };
    enum Moment { kFirstPiece, kSecondPiece, kCompleted };
    const std::vector<std::string> userFiles{"long - 02.avi", "long - 03.avi", ".long (1).partial.avi"};
    const std::vector<std::string> pieces{"long (2) - 01.avi", "long (2) - 02.avi", "long (2) - 03.avi"};
    int run = 0;
    for (const Action action : {kStop, kRemove, kExit}) {
        for (const Moment moment : {kFirstPiece, kSecondPiece, kCompleted}) {
            SCOPED_TRACE("action " + std::to_string(action) + ", moment " + std::to_string(moment));
            const fs::path folder = dir_ / ("run" + std::to_string(++run));
            fs::create_directories(folder);
            for (const std::string& name : userFiles) {
                WriteFileBytes(folder / name, "the user's " + name);
            }
            const ConvertSetting profile = TestProfile(
                "DivX Movie", "avi", {{"vcodec", "mpeg4"}, {"vb", "300"}, {"t", "1"}, {"acodec", "libmp3lame"}});
            const int id = manager_.AddTask("long.mp4", Clips().clip, profile);
            manager_.StartTasks(folder.string(), {id});
            ASSERT_EQ(Task(id).state, kTaskRunning) << Task(id).log;
            CEncoder& encoder = *registry_.FindEncoder(Task(id).jobId);
            if (moment == kCompleted) {
                ASSERT_TRUE(WaitForEnd(encoder));
            } else {
                const size_t done = moment == kFirstPiece ? 0 : 1;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (encoder.Files().outputs.size() < done && std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                ASSERT_TRUE(WaitForProgress(encoder, 1.0f));
                // Held where it is, so that a busy machine cannot let it finish first; the
                // piece it holds in may be the next one by then.
                encoder.Pause();
                ASSERT_GE(encoder.Files().outputs.size(), done);
                ASSERT_LT(encoder.Files().outputs.size(), pieces.size());
            }
            if (action == kStop) {
                manager_.StopTasks({id});
                EXPECT_EQ(Task(id).state, moment == kCompleted ? kTaskCompleted : kTaskStopped);
                if (moment == kCompleted) {
                    EXPECT_EQ(Task(id).outputFiles.size(), pieces.size());
                }
                manager_.RemoveAllTasks();  // the task's job is gone already: nothing more is deleted
            } else if (action == kRemove) {
                ASSERT_TRUE(manager_.RemoveTask(id));
            } else {
                manager_.RemoveAllTasks();
            }
            std::vector<std::string> expected = userFiles;
            if (moment == kCompleted) {
                expected.insert(expected.end(), pieces.begin(), pieces.end());
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(NamesIn(folder), expected);
            for (const std::string& name : userFiles) {
                EXPECT_EQ(ReadFileBytes(folder / name), "the user's " + name);
            }
        }
    }
}

ConvertSetting WithParameter(ConvertSetting profile, const std::string& key, const std::string& value) {
    SubParameters parameter;
    parameter.name = parameter.key = key;
    parameter.value = value;
    profile.parameters.push_back(parameter);
    return profile;
}

int64_t FramesOf(const std::vector<std::string>& files) {
    int64_t frames = 0;
    for (const std::string& file : files) {
        const ProbeResult probe = Probe(file);
        const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
        EXPECT_NE(video, nullptr) << file;
        frames += video != nullptr ? video->packets : 0;
    }
    return frames;
}

// Converts the source whole with the split profile (four pieces), then makes what a run
// killed in the third piece leaves: the first two pieces, the third half written, the
// reservation. Restored and started, the task continues with the third piece under the
// same name and keeps the first two byte for byte: the four pieces hold every picture
// of the source once. A piece holds the same pictures however it was made: the third
// and fourth made again come out as they did the first time.
void TaskJobsTest::ExpectAKilledSplitJobContinues(const std::string& source, const ConvertSetting& split) {
    const int64_t sourceFrames = Probe(source).Find(AVMEDIA_TYPE_VIDEO)->packets;
    const fs::path out = dir_.path() / "out";
    const int first = ConvertInto(source, split, out);
    ASSERT_EQ(Task(first).state, kTaskCompleted);
    const std::vector<std::string> pieces = Task(first).outputFiles;
    ASSERT_EQ(pieces.size(), 4u);
    ASSERT_EQ(FramesOf(pieces), sourceFrames);

    const std::string thirdBytes = ReadFileBytes(pieces[2]);
    const std::string fourthBytes = ReadFileBytes(pieces[3]);
    VideoTask killed = Task(first);
    killed.state = kTaskRunning;
    killed.outputFiles.clear();
    fs::remove(pieces[2]);
    fs::remove(pieces[3]);
    WriteFileBytes(PartialOutputName(pieces[2]), "half a piece");
    WriteFileBytes(PartialOutputName(killed.job.outputPath), "");
    const std::string firstBytes = ReadFileBytes(pieces[0]);
    const std::string secondBytes = ReadFileBytes(pieces[1]);
    manager_.RemoveAllTasks();

    const int again = manager_.RestoreTask(killed);
    manager_.StartTasks(out.string(), {again});
    ASSERT_EQ(Task(again).job.firstPiece, 3);
    ASSERT_TRUE(PollUntilSettled());
    ASSERT_EQ(Task(again).state, kTaskCompleted) << Task(again).log;
    EXPECT_EQ(Task(again).outputFiles, pieces);
    EXPECT_EQ(ReadFileBytes(pieces[0]), firstBytes);
    EXPECT_EQ(ReadFileBytes(pieces[1]), secondBytes);
    EXPECT_TRUE(ReadFileBytes(pieces[2]) == thirdBytes);
    EXPECT_TRUE(ReadFileBytes(pieces[3]) == fourthBytes);
    EXPECT_EQ(FramesOf(pieces), sourceFrames);
    for (const auto& entry : fs::directory_iterator(out)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
    }
}

TEST_F(TaskJobsTest, AnInterruptedSplitByTimeJobContinuesWithItsFirstIncompletePiece) {
    ExpectAKilledSplitJobContinues(FourSecondSource(), WithParameter(DivXProfile(), "t", "1"));
}

// Pieces cut by size end where their size was reached: the continued job starts where
// the kept pieces were probed to end.
TEST_F(TaskJobsTest, AnInterruptedSplitBySizeJobContinuesWithItsFirstIncompletePiece) {
    const std::string source = FourSecondSource();
    // The size that cuts the source into four pieces, found by trying from a quarter of
    // the whole output up: every piece starts with a key frame, so four pieces hold more
    // than the whole output does.
    const fs::path trial = dir_.path() / "trial";
    const auto outputsOf = [&](const ConvertSetting& profile) {
        fs::remove_all(trial);
        const std::vector<std::string> outputs = Task(ConvertInto(source, profile, trial)).outputFiles;
        manager_.RemoveAllTasks();
        return outputs;
    };
    const std::vector<std::string> whole = outputsOf(DivXProfile());
    ASSERT_EQ(whole.size(), 1u);
    const uintmax_t wholeBytes = fs::file_size(whole[0]);
    uintmax_t bytes = wholeBytes / 4;
    for (; bytes < wholeBytes && outputsOf(WithParameter(DivXProfile(), "fs", std::to_string(bytes))).size() > 4;
         bytes += bytes / 10) {
    }
    fs::remove_all(trial);
    ExpectAKilledSplitJobContinues(source, WithParameter(DivXProfile(), "fs", std::to_string(bytes)));
}

}  // namespace
}  // namespace vidmill::test
