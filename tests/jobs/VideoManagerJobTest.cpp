#include "jobs/VideoManager.h"

#include "app/ProcessFlags.h"

#include "JobTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the pass under way ends
    const float paused_at = registry_.FindEncoder(job)->GetProgress();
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

    settings_.del_uncompleted = false;
    ASSERT_TRUE(manager_.RemoveTask(1));
    ASSERT_TRUE(fs::exists(Path("clip1.avi")));
    EXPECT_GT(fs::file_size(Path("clip1.avi")), 0u);

    settings_.del_uncompleted = true;
    manager_.StopTasks({2});
    EXPECT_EQ(Task(2).state, kTaskStopped);
    EXPECT_FALSE(fs::exists(Path("clip2.avi")));
}

}  // namespace
}  // namespace vidmill::test
