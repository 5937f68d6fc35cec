/*
 * Drives CVideoManager through its task list with scripted encoders in place of real conversions,
 * and checks task states, job ids, output names and the files left on disk. The fixture's factory
 * hands the registry a ScriptedEncoder for an FFmpeg job; a test sets the outcome with Finish, and
 * the manager learns of it at the next PollProgress or StopTasks call, when a freed slot can go to
 * a queued task. The tests share the global g_maxTasks, which TaskLimit sets and puts back, while
 * settings_.del_uncompleted is read when a job is stopped. A few tests call the helpers for
 * threads, job preparation, logs and remaining time directly.
 */
#include "jobs/VideoManager.h"

#include "app/ProcessFlags.h"
#include "catalogue/OutputNames.h"
#include "catalogue/Parameters.h"
#include "jobs/CodecThreads.h"
#include "jobs/PrepareJob.h"
#include "jobs/TaskLog.h"

#include "JobTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

// An encoder that converts nothing: the test ends it and sees its pauses.
class ScriptedEncoder : public CEncoder {
public:
    // Records what the manager asked for and reports running at once, without writing output.
    // PrepareJob has already put the partial file on disk by now; here it only joins the encoder's
    // list of unfinished files.
    int Start(const EncoderJob& job) override {
        output = job.outputPath;
        files_.AddUnfinished(PartialOutputName(output));  // the reservation, as real jobs do
        codecThreads = job.codecThreads;
        state_ = kEncoderRunning;
        return 0;
    }
    // The state becomes stopped even for a job that had completed, so after a stop only the
    // progress value still tells a completed job from an interrupted one.
    void Stop() override {
        state_ = kEncoderStopped;
        if (progress_ <= 100.0f) {
            progress_ = kProgressNotCompleted;  // a completed job stays completed
        }
    }
    // Pause and Resume each act only from the opposite state and return 0 regardless, so pausing a
    // job that has ended does not bring it back to life.
    int Pause() override {
        if (state_ == kEncoderRunning) {
            state_ = kEncoderPaused;
        }
        return 0;
    }
    int Resume() override {
        if (state_ == kEncoderPaused) {
            state_ = kEncoderRunning;
        }
        return 0;
    }
    // Writes a piece (0: the whole output) as a job does: under its partial name, then
    // (when complete) renamed to its final name.
    void WritePiece(int piece, const std::string& bytes, bool complete) {
        const std::string name = piece == 0 ? output : PieceOutputName(output, piece);
        WriteFileBytes(PartialOutputName(name), bytes);
        files_.AddUnfinished(PartialOutputName(name));
        if (complete) {
            // A failed assertion here returns from WritePiece only; the calling test goes on.
            ASSERT_TRUE(files_.Complete(PartialOutputName(name), name, nullptr));
        }
    }
    // Changes only the encoder. The task still reads as running until the manager looks at the job
    // again, and several tests use that gap to stop a job that has already ended.
    void Finish(bool completed) {
        progress_ = completed ? kProgressCompleted : kProgressNotCompleted;
        state_ = completed ? kEncoderCompleted : kEncoderEnded;
    }

    std::string output;
    // Stays -1 until Start, so a job that was never started cannot be mistaken for one given 0
    // threads.
    int codecThreads = -1;
};

// The limit of running tasks for one test.
class TaskLimit {
public:
    // Takes the old limit before setting the new one. The destructor puts it back even when an
    // assertion leaves the test early, and also after a test has assigned g_maxTasks itself.
    explicit TaskLimit(int limit) : saved_(g_maxTasks.load()) { g_maxTasks = limit; }
    ~TaskLimit() { g_maxTasks = saved_; }
    // A copy would write the saved limit back a second time, possibly in the middle of another
    // test.
    TaskLimit(const TaskLimit&) = delete;
    TaskLimit& operator=(const TaskLimit&) = delete;

private:
    int saved_;
};

ConvertSetting AviProfile(const std::string& extname = "avi") {
    return TestProfile("test", extname, {{"vcodec", "mpeg4"}, {"s", "0x0"}, {"acodec", "libmp3lame"}});
}

// Tasks whose jobs are scripted encoders: every job the manager starts is recorded
// by its id.
class TaskManagerTest : public JobTest {
protected:
    // The registry gets an encoder for kFFmpeg alone. For other kinds the factory returns null,
    // which is how a test gets a job that cannot start.
    TaskManagerTest()
        : registry_([this](EncoderKind kind) -> std::unique_ptr<CEncoder> {
              if (kind != EncoderKind::kFFmpeg) {
                  return nullptr;
              }
              auto encoder = std::make_unique<ScriptedEncoder>();
              // The raw pointer is noted before ownership passes to the registry.
              created_.push_back(encoder.get());
              return encoder;
          }),
          manager_(registry_, settings_) {}

    // Jobs are stopped while the settings, the registry and the base class's folder still exist,
    // as stopping may delete files.
    ~TaskManagerTest() override { manager_.RemoveAllTasks(); }

    // The tasks share one source clip and differ in name, from which the output name is made.
    // Numbering restarts at clip1 on each call, so names and ids can part: a single task added
    // after one other has id 2 but is named clip1.mp4.
    std::vector<int> AddTasks(int count, const ConvertSetting& profile = AviProfile()) {
        std::vector<int> ids;
        for (int i = 1; i <= count; ++i) {
            ids.push_back(manager_.AddTask("clip" + std::to_string(i) + ".mp4", Clips().clip, profile));
        }
        return ids;
    }
    // The id must be in the list, because the result of FindTask is dereferenced unchecked.
    VideoTask& Task(int id) { return *manager_.FindTask(id); }
    int State(int id) { return Task(id).state; }
    // Lists states in list order, which is no longer id order once tasks have been reordered or
    // removed.
    std::vector<int> States() {
        std::vector<int> states;
        for (const auto& task : manager_.tasks()) {
            states.push_back(task->state);
        }
        return states;
    }
    // Valid only while the task has a job in the registry: before a start, or after a stop has
    // released the job, there is no encoder to refer to. The cast holds because the factory makes
    // no other type.
    ScriptedEncoder& EncoderOf(int id) {
        return *static_cast<ScriptedEncoder*>(registry_.FindEncoder(Task(id).jobId));
    }

    // Declaration order matters: the manager is built from the settings and the registry, so it
    // comes last and is destroyed first.
    AppSettings settings_;
    // Keeps a pointer for each encoder ever made, including released ones, so its size may be used
    // but its entries may dangle.
    std::vector<ScriptedEncoder*> created_;
    EncoderRegistry registry_;
    CVideoManager manager_;
};

// One letter per state lets an expected list read as a row, one entry per task in list order.
constexpr int R = kTaskRunning, Q = kTaskQueued, P = kTaskPaused, C = kTaskCompleted, F = kTaskFailed,
              S = kTaskStopped, N = kTaskReady;

TEST_F(TaskManagerTest, AddTaskProbesTheFileAndNumbersTasksFromOne) {
    EXPECT_EQ(AddTasks(2), (std::vector<int>{1, 2}));
    std::string reason;
    EXPECT_EQ(manager_.AddTask("missing.mp4", Path("missing.mp4"), AviProfile(), &reason), 0);
    EXPECT_EQ(reason, "No such file or directory");
    // The id is 3 and not 4, since the file that could not be probed used up no number.
    EXPECT_EQ(manager_.AddTask("clip3.mp4", Clips().clip, AviProfile()), 3);
    const VideoTask& task = Task(3);
    EXPECT_EQ(task.name, "clip3.mp4");
    EXPECT_EQ(task.path, Clips().clip);
    EXPECT_EQ(task.job.sourcePath, Clips().clip);
    EXPECT_EQ(task.durationText, "00:00:02");
    EXPECT_EQ(task.media.width, 160);
    EXPECT_EQ(task.state, kTaskReady);
    EXPECT_EQ(task.jobId, -1);
    EXPECT_EQ(task.profile.extname, "avi");
    // Positions count from zero while ids count from one; an unknown id gives -1.
    EXPECT_EQ(manager_.IndexOfTask(3), 2);
    EXPECT_EQ(manager_.IndexOfTask(4), -1);
}

// A file that probes but has nothing to convert gives the front ends no task.
TEST_F(TaskManagerTest, AConvertibleTaskNeedsAudioOrVideo) {
    ClipSpec spec;
    // With both codecs cleared the clip holds subtitle text alone, so it can be opened but offers
    // nothing to convert.
    spec.video_codec.clear();
    spec.audio_codec.clear();
    spec.subtitle_text = "only words";
    const std::string words = Path("words.mkv");
    ASSERT_TRUE(GenerateClip(words, spec));
    std::string reason;
    EXPECT_EQ(manager_.AddConvertibleTask("words.mkv", words, AviProfile(), &reason), 0);
    EXPECT_EQ(reason, "no audio or video stream");
    EXPECT_TRUE(manager_.tasks().empty());
    // The refused file took no id.
    EXPECT_EQ(manager_.AddConvertibleTask("clip.mp4", Clips().clip, AviProfile(), &reason), 1);
    EXPECT_EQ(manager_.tasks().size(), 1U);
}

TEST_F(TaskManagerTest, TwoOfFiveRunAndACompletedTaskHandsItsSlotToTheNextInTheSamePoll) {
    TaskLimit limit(2);
    const std::vector<int> ids = AddTasks(5);
    EXPECT_EQ(manager_.StartTasks(dir_.folder(), ids), 0);
    EXPECT_EQ(States(), (std::vector<int>{R, R, Q, Q, Q}));
    EXPECT_EQ(Task(1).outputFolder, dir_.folder());
    EXPECT_EQ(Task(1).jobId, EncoderRegistry::kFirstJobId);
    EXPECT_EQ(EncoderOf(1).output, Path("clip1.avi"));

    // A poll in which no job has ended must leave the queue as it is.
    manager_.PollProgress();
    EXPECT_EQ(States(), (std::vector<int>{R, R, Q, Q, Q}));
    EncoderOf(2).Finish(true);
    manager_.PollProgress();
    EXPECT_EQ(States(), (std::vector<int>{R, C, R, Q, Q}));
    EXPECT_FLOAT_EQ(Task(2).progress, kProgressCompleted);
    // An unfinished end frees the slot just as a completed one does: task 1 fails and task 4
    // starts in the same poll.
    EncoderOf(1).Finish(false);
    manager_.PollProgress();
    EXPECT_EQ(States(), (std::vector<int>{F, C, R, R, Q}));
    EXPECT_EQ(manager_.CountRunning(), 2);
    EXPECT_FALSE(manager_.AllIdleOrComplete());
}

// For jobs of like size the share is cores divided by the limit, rounded down and at least 1: 8
// cores for 3 jobs give 2, and 2 cores for 4 jobs give 1. The result is 0, no fixed share, when
// the job has no others beside it, when the limit is 1, or when its work far outlasts theirs, as
// 100 against 1 and 2.
TEST(CodecThreadsForJob, JobsTogetherShareTheCoresUnlessOneWouldEndUpAlone) {
    struct Case {
        const char* label;
        double work;
        std::vector<double> others;
        int limit, cores, threads;
    };
    const Case cases[] = {
        {"alone in the batch", 5, {}, 2, 8, 0},
        {"one at a time", 5, {5, 5}, 1, 8, 0},
        {"two of ten equal jobs on two cores", 5, {5, 5, 5, 5, 5, 5, 5, 5, 5}, 2, 2, 1},
        {"two of ten on eight cores", 5, {5, 5, 5, 5, 5, 5, 5, 5, 5}, 2, 8, 4},
        {"three at once on eight cores", 5, {5, 5, 5}, 3, 8, 2},
        {"more jobs than cores", 5, {5, 5, 5}, 4, 2, 1},
        {"the last of a batch, the other half done", 5, {2.5}, 2, 2, 0},
        {"a long film after short clips", 100, {1, 2}, 2, 2, 0},
        {"a short clip beside a long film", 1, {100}, 2, 2, 1},
        {"no cores known", 5, {5, 5}, 2, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodecThreadsForJob(c.work, c.others, c.limit, c.cores), c.threads) << c.label;
    }
    MediaInfo film;
    film.hasVideo = 1;
    film.width = 1920;
    film.height = 1080;
    // Durations are in microseconds, so this is two seconds. Work is seconds times pixels for a
    // picture and plain seconds for sound alone, which makes a film weigh far more than a song of
    // the same length.
    film.duration = 2000000.0;
    MediaInfo sound;
    sound.duration = 2000000.0;
    EXPECT_DOUBLE_EQ(ConversionWork(film), 2.0 * 1920 * 1080);
    EXPECT_DOUBLE_EQ(ConversionWork(sound), 2.0);
}

// Jobs get their threads from the work of the tasks beside them when they start.
TEST_F(TaskManagerTest, JobsStartedTogetherShareTheCoresAndALoneJobDoesNot) {
    TaskLimit limit(2);
    const std::vector<int> ids = AddTasks(3);
    // Two jobs at once share this machine's cores: one thread each on 2 or 3 cores, 4 on
    // 8, never fewer than one.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown, which also gives 1 here. An odd
    // count rounds down: 5 cores give 2 threads each.
    const int shared = cores >= 4 ? cores / 2 : 1;
    manager_.StartTasks(dir_.folder(), ids);
    EXPECT_EQ(EncoderOf(1).codecThreads, shared);
    EXPECT_EQ(EncoderOf(2).codecThreads, shared);
    // The third starts beside a job that has only just begun: as much work is left.
    EncoderOf(1).Finish(true);
    manager_.PollProgress();
    EXPECT_EQ(EncoderOf(3).codecThreads, shared);

    // Added but not yet started, so it takes no slot when the two remaining jobs end. By the time
    // it starts, nothing else runs or waits, and it gets 0.
    const int alone = AddTasks(1).front();
    EncoderOf(2).Finish(true);
    EncoderOf(3).Finish(true);
    manager_.PollProgress();
    manager_.StartTasks(dir_.folder(), {alone});
    EXPECT_EQ(EncoderOf(alone).codecThreads, 0);
}

// The order of the ids passed in decides who gets a slot: 4, 5 and 1 fill the three, 2 waits, and
// 3 stays ready because it was not asked for.
TEST_F(TaskManagerTest, StartingFromTheMiddleWrapsAroundToEarlierTasks) {
    TaskLimit limit(3);
    AddTasks(5);
    manager_.StartTasks(dir_.folder(), {4, 5, 1, 2});
    EXPECT_EQ(States(), (std::vector<int>{R, Q, N, R, R}));
    EXPECT_EQ(manager_.ScheduleFrom(0), -1);  // the limit is reached
    EXPECT_EQ(manager_.ScheduleFrom(5), -1);
}

TEST_F(TaskManagerTest, PausingLetsAQueuedTaskRunAndStartingAgainResumesTheSameJob) {
    TaskLimit limit(2);
    AddTasks(3);
    manager_.StartTasks(dir_.folder(), {1, 2, 3});
    const int job = Task(1).jobId;
    // The slot of the paused task goes to task 3 within this same call, without a poll.
    EXPECT_EQ(manager_.PauseTasks({1}), 0);
    EXPECT_EQ(States(), (std::vector<int>{P, R, R}));
    EXPECT_EQ(EncoderOf(1).State(), kEncoderPaused);

    // Started again, it waits for a slot (keeping its folder) and then resumes.
    manager_.StartTasks(Path("elsewhere"), {1});
    EXPECT_EQ(States(), (std::vector<int>{Q, R, R}));
    EncoderOf(3).Finish(true);
    manager_.PollProgress();
    EXPECT_EQ(States(), (std::vector<int>{R, R, C}));
    EXPECT_EQ(Task(1).jobId, job);
    EXPECT_EQ(EncoderOf(1).State(), kEncoderRunning);
    EXPECT_EQ(Task(1).outputFolder, dir_.folder());
    // Still three encoders for three tasks, so resuming made no new job, and the next check shows
    // that it reserved no second output name either.
    EXPECT_EQ(created_.size(), 3u);
    EXPECT_FALSE(fs::exists(Path("clip1 (1).avi")));
    EXPECT_EQ(manager_.PauseTasks({}), -1);
}

TEST_F(TaskManagerTest, LoweringTheLimitPausesTheLaterRunningTasksForGood) {
    TaskLimit limit(3);
    AddTasks(3);
    manager_.StartTasks(dir_.folder(), {1, 2, 3});
    // Changing the limit does nothing by itself; ApplyTaskLimit acts on it. It returns false here,
    // where running tasks had to be paused, and true below, where they fit.
    g_maxTasks = 1;
    EXPECT_FALSE(manager_.ApplyTaskLimit());
    EXPECT_EQ(States(), (std::vector<int>{R, P, P}));
    EncoderOf(1).Finish(true);
    manager_.PollProgress();
    // The slot freed by task 1 stays empty, because paused tasks are not queued ones and have to
    // be started again.
    EXPECT_EQ(States(), (std::vector<int>{C, P, P}));
    g_maxTasks = 3;
    EXPECT_TRUE(manager_.ApplyTaskLimit());
}

TEST_F(TaskManagerTest, StopTouchesNoFileOfAQueuedTaskAndDeletesARunningOnesWhenAsked) {
    TaskLimit limit(2);
    AddTasks(4);
    manager_.StartTasks(dir_.folder(), {1, 2, 3, 4});
    ASSERT_TRUE(fs::exists(Path(".clip1.partial.avi")));
    ASSERT_TRUE(fs::exists(Path(".clip2.partial.avi")));

    // Must be set before StopTasks, which decides there and then what happens to the partial
    // files.
    settings_.del_uncompleted = false;
    manager_.StopTasks({1, 4});
    // Stopping task 1 frees a slot, and task 3 takes it since task 4 is stopped in the same call.
    EXPECT_EQ(States(), (std::vector<int>{S, R, R, S}));
    EXPECT_TRUE(fs::exists(Path(".clip1.partial.avi")));
    // A queued task has no file yet: the partial file is created when its job is prepared, not
    // when it joins the queue.
    EXPECT_FALSE(fs::exists(Path(".clip4.partial.avi")));
    EXPECT_EQ(registry_.FindEncoder(Task(1).jobId), nullptr);

    settings_.del_uncompleted = true;
    // Pausing first shows that a paused job's partial file is deleted on stop as well.
    manager_.PauseTasks({3});
    manager_.StopTasks({2, 3});
    EXPECT_EQ(States(), (std::vector<int>{S, S, S, S}));
    EXPECT_FALSE(fs::exists(Path(".clip2.partial.avi")));
    EXPECT_FALSE(fs::exists(Path(".clip3.partial.avi")));
    EXPECT_EQ(manager_.StopTasks({}), -1);
    // Stopped tasks count neither as idle nor as complete, though nothing is running.
    EXPECT_FALSE(manager_.AllIdleOrComplete());
}

// A job that completed since the last poll is not stopped: its task is completed and
// its output stays, whatever the settings say of unfinished output.
TEST_F(TaskManagerTest, StopRightAfterCompletionKeepsTheOutput) {
    AddTasks(1);
    manager_.StartTasks(dir_.folder(), {1});
    EncoderOf(1).WritePiece(0, "whole", true);
    // There is deliberately no poll between this and StopTasks, so the task still reads as running
    // when the stop arrives.
    EncoderOf(1).Finish(true);
    settings_.del_uncompleted = true;
    manager_.StopTasks({1});
    EXPECT_EQ(State(1), C);
    EXPECT_EQ(ReadFileBytes(Path("clip1.avi")), "whole");
    EXPECT_EQ(Task(1).outputFiles, std::vector<std::string>{Path("clip1.avi")});
    // Removing the task must spare the finished file too, with the deletion of unfinished output
    // still switched on.
    manager_.RemoveAllTasks();
    EXPECT_EQ(ReadFileBytes(Path("clip1.avi")), "whole");
}

// Likewise a job that ended unfinished on its own since the last poll: Stop interrupts
// nothing, so the pieces it completed stay.
TEST_F(TaskManagerTest, StopRightAfterAnUnfinishedEndDeletesNothing) {
    AddTasks(1);
    manager_.StartTasks(dir_.folder(), {1});
    EncoderOf(1).WritePiece(1, "first", true);
    EncoderOf(1).Finish(false);
    settings_.del_uncompleted = true;
    manager_.StopTasks({1});
    // The task ends up stopped, not failed as it would after a poll, because the user's stop was
    // what noticed the end.
    EXPECT_EQ(State(1), S);
    EXPECT_EQ(ReadFileBytes(Path("clip1 - 01.avi")), "first");
    EXPECT_EQ(Task(1).outputFiles, std::vector<std::string>{Path("clip1 - 01.avi")});
}

TEST_F(TaskManagerTest, ACompletedTaskStartedAgainGetsANewOutputNameAndJob) {
    AddTasks(1);
    manager_.StartTasks(dir_.folder(), {1});
    const int first = Task(1).jobId;
    EncoderOf(1).Finish(true);
    manager_.PollProgress();
    EXPECT_TRUE(manager_.AllIdleOrComplete());
    manager_.StartTasks(dir_.folder(), {1});
    EXPECT_EQ(State(1), R);
    EXPECT_NE(Task(1).jobId, first);
    EXPECT_EQ(registry_.FindEncoder(first), nullptr);  // the ended job is released
    // The scripted encoder wrote no clip1.avi, yet the second run still does not take that name.
    EXPECT_EQ(EncoderOf(1).output, Path("clip1 (1).avi"));
}

// A split job writes numbered pieces: its name passes over the pieces of an earlier
// split job, and stopping it deletes its own pieces and partial file, not a file that
// appeared under the name of a piece it had not made.
TEST_F(TaskManagerTest, ASplitJobLeavesEarlierPiecesAloneAndLosesItsOwnOnStop) {
    ConvertSetting split = AviProfile();
    SubParameters limit;
    // A value for t is what makes this a split job, so its output name is checked against numbered
    // pieces as well.
    limit.name = limit.key = "t";
    limit.value = "60";
    split.parameters.push_back(limit);
    AddTasks(1, split);
    WriteFileBytes(Path("clip1 - 01.avi"), "earlier piece");
    manager_.StartTasks(dir_.folder(), {1});
    ASSERT_EQ(State(1), R);
    // The name clip1.avi itself is free, but clip1 - 01.avi exists and the new job's first piece
    // would have landed on it.
    EXPECT_EQ(EncoderOf(1).output, Path("clip1 (1).avi"));
    EXPECT_FALSE(fs::exists(Path("clip1.avi")));
    EncoderOf(1).WritePiece(1, "piece", true);
    EncoderOf(1).WritePiece(2, "cut short", false);
    WriteFileBytes(Path("clip1 (1) - 03.avi"), "someone else's");

    settings_.del_uncompleted = true;
    manager_.StopTasks({1});
    EXPECT_EQ(State(1), S);
    // Piece 1 was complete, yet it goes because the stop interrupted its job. Had the job ended on
    // its own first, the piece would have stayed.
    EXPECT_FALSE(fs::exists(Path("clip1 (1) - 01.avi")));
    EXPECT_FALSE(fs::exists(Path(".clip1 (1) - 02.partial.avi")));
    EXPECT_EQ(ReadFileBytes(Path("clip1 - 01.avi")), "earlier piece");
    EXPECT_EQ(ReadFileBytes(Path("clip1 (1) - 03.avi")), "someone else's");
}

TEST_F(TaskManagerTest, AJobThatCannotStartFailsItsTaskAndTheNextQueuedOneRuns) {
    TaskLimit limit(1);
    // The extension rm leads to a job the registry has no encoder for, so this task fails as soon
    // as it is started and leaves the only slot to task 2.
    manager_.AddTask("song.mp4", Clips().clip, AviProfile("rm"));
    AddTasks(1);
    manager_.AddTask("clip9.mp4", Clips().clip, AviProfile());
    manager_.StartTasks(dir_.folder(), {1, 2});
    WriteFileBytes(Path("a-file"), "not a folder");
    // The path runs through a plain file, so no folder can be made there. Queueing does not
    // notice: task 3 fails only when task 2 ends and its turn comes.
    manager_.StartTasks(Path("a-file") + "/output", {3});
    EXPECT_EQ(States(), (std::vector<int>{F, R, Q}));
    EXPECT_EQ(Task(1).jobId, -1);
    EXPECT_NE(Task(1).log.find("could not be started"), std::string::npos);
    EncoderOf(2).Finish(true);
    manager_.PollProgress();
    EXPECT_EQ(States(), (std::vector<int>{F, C, F}));
    // The log names the file and the real reason, not only the folder.
    EXPECT_NE(Task(3).log.find("Cannot create the output file '" + Path("a-file") + "/output/clip9.avi': Not a directory"),
              std::string::npos)
        << Task(3).log;
}

TEST_F(TaskManagerTest, RemovingTasksStopsTheirJobsAndFillsTheFreedSlot) {
    TaskLimit limit(1);
    AddTasks(3);
    manager_.StartTasks(dir_.folder(), {1, 2, 3});
    settings_.del_uncompleted = false;
    const int job = Task(1).jobId;
    // Task 2 starts within this call. Task 1 is gone from the list, so a second removal finds
    // nothing and returns false.
    EXPECT_TRUE(manager_.RemoveTask(1));
    EXPECT_FALSE(manager_.RemoveTask(1));
    EXPECT_EQ(registry_.FindEncoder(job), nullptr);
    EXPECT_TRUE(fs::exists(Path(".clip1.partial.avi")));
    EXPECT_EQ(States(), (std::vector<int>{R, Q}));
    settings_.del_uncompleted = true;
    manager_.RemoveAllTasks();
    EXPECT_TRUE(manager_.tasks().empty());
    EXPECT_FALSE(fs::exists(Path(".clip2.partial.avi")));
    EXPECT_TRUE(manager_.AllIdleOrComplete());
}

TEST_F(TaskManagerTest, ReorderingChangesTheScheduleOrder) {
    TaskLimit limit(1);
    AddTasks(3);
    // The new order must name the whole list; two ids out of three are refused.
    EXPECT_FALSE(manager_.ReorderTasks({3, 1}));
    EXPECT_TRUE(manager_.ReorderTasks({3, 1, 2}));
    EXPECT_EQ(manager_.IndexOfTask(3), 0);
    EXPECT_EQ(manager_.IndexOfTask(2), 2);
    manager_.StartTasks(dir_.folder(), {3, 1, 2});
    EXPECT_EQ(States(), (std::vector<int>{R, Q, Q}));
    EncoderOf(3).Finish(true);
    manager_.PollProgress();
    // After task 3 the slot goes to task 1, the next in the list, although it is shown second here
    // and not first.
    EXPECT_EQ(States(), (std::vector<int>{C, R, Q}));
}

TEST_F(TaskManagerTest, JobTextReachesItsTasksBoundedLog) {
    AddTasks(2);
    manager_.StartTasks(dir_.folder(), {2});
    const int job = Task(2).jobId;
    // Text is matched by job id, not by task id, and text for a job without a task is reported as
    // not taken.
    EXPECT_FALSE(manager_.AppendTaskText(job + 1, "nobody\n"));
    const std::string line(999, 'x');
    for (int i = 0; i < 1500; ++i) {
        // Each line is 1001 bytes: one digit, 999 letters and the newline. The 1500 lines come to
        // 1501500 bytes, and the oldest are dropped whole to stay within the limit.
        EXPECT_TRUE(manager_.AppendTaskText(job, std::to_string(i % 10) + line + "\n"));
    }
    const std::string& log = Task(2).log;
    EXPECT_LE(log.size(), kTaskLogLimit);
    EXPECT_GT(log.size(), kTaskLogLimit - 1001);
    EXPECT_EQ(log.size() % 1001, 0u);  // whole lines only
    // The last i is 1499, so the newest line begins with 9 and must have survived.
    EXPECT_EQ(log.substr(log.size() - 1001), "9" + line + "\n");
    EXPECT_TRUE(Task(1).log.empty());
}

// The text is three characters of two bytes each. Its last 5 bytes would begin in the middle of
// the first character, so only 4 bytes are kept, and the old line goes entirely.
TEST(AppendToTaskLog, ALineLongerThanTheLimitKeepsItsEndOnACharacterBoundary) {
    std::string log = "old\n";
    AppendToTaskLog(log, "\xC3\xA9\xC3\xA9\xC3\xA9", 5);
    EXPECT_EQ(log, "\xC3\xA9\xC3\xA9");
}

TEST_F(TaskManagerTest, SnapshotsAreNamedAfterTheSourceAndCounted) {
    AddTasks(1);
    std::vector<std::string> requested;
    const SnapshotRequest player = [&](const std::string& path) {
        requested.push_back(path);
        return 0;
    };
    EXPECT_TRUE(manager_.SaveSnapshot("/snaps", 1, player));
    EXPECT_TRUE(manager_.SaveSnapshot("/snaps/", 1, player));
    EXPECT_FALSE(manager_.SaveSnapshot("/snaps", 1, nullptr));
    EXPECT_FALSE(manager_.SaveSnapshot("/snaps", 1, [](const std::string&) { return -1; }));
    EXPECT_TRUE(manager_.SaveSnapshot("/snaps", 1, player));
    EXPECT_FALSE(manager_.SaveSnapshot("/snaps", 7, player));
    // The number counts attempts, not successes: the call without a player used 3 and the one
    // whose player returned -1 used 4, so the next file is number 5. A trailing slash on the
    // folder is not doubled.
    EXPECT_EQ(requested, (std::vector<std::string>{"/snaps/clip1.mp4 (1).bmp", "/snaps/clip1.mp4 (2).bmp",
                                                   "/snaps/clip1.mp4 (5).bmp"}));
}

// The thumbnails live in the temporary folder, which is this test's own folder here.
TEST_F(TaskManagerTest, ThumbnailsAreMadeOnceAndDeletedWithTheTemporaryFiles) {
    const char* saved = std::getenv("TMPDIR");
    // Copied because setenv may overwrite or free the text that getenv pointed to; afterwards only
    // whether the pointer was null is used.
    const std::string saved_value = saved != nullptr ? saved : "";
    setenv("TMPDIR", dir_.path().c_str(), 1);
    AddTasks(1);
    const std::string thumbnail = manager_.GetThumbnailPath(1);
    EXPECT_EQ(fs::path(thumbnail).parent_path(), dir_.path());
    EXPECT_TRUE(fs::path(thumbnail).filename().string().starts_with("sqv"));
    // More than 57600 bytes, the size of 160 by 120 pixels at three bytes each, so the picture is
    // stored whole and not as an empty file.
    EXPECT_GT(fs::file_size(thumbnail), 160u * 120u * 3u);
    EXPECT_EQ(manager_.GetThumbnailPath(1), thumbnail);
    EXPECT_EQ(manager_.GetThumbnailPath(2), "");
    WriteFileBytes(dir_ / "sqvABC.tmp", "");
    WriteFileBytes(dir_ / "keep.tmp", "");
    CVideoManager::DeleteTempFiles();
    EXPECT_FALSE(fs::exists(thumbnail));
    // Another running copy's thumbnail is its own.
    EXPECT_TRUE(fs::exists(dir_ / "sqvABC.tmp"));
    EXPECT_TRUE(fs::exists(dir_ / "keep.tmp"));
    if (saved != nullptr) {
        setenv("TMPDIR", saved_value.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

TEST_F(TaskManagerTest, PrepareJobLetterboxesThePictureAsDisplayedAndKeepsDoubleQuotesOutOfTheName) {
    // A task filled in by hand, outside the manager's list, is enough for PrepareJob.
    VideoTask task;
    task.name = "a \"b\".vob";
    task.outputFolder = dir_.path().string();
    task.profile = AviProfile();
    SetParameterByKey(task.profile, "s", "320x240");
    task.media.hasVideo = 1;
    task.media.width = 720;
    task.media.height = 576;
    task.media.sampleAspectNum = 64;  // shown 1024 pixels wide
    task.media.sampleAspectDen = 45;
    task.subtitleChoice = 2;
    task.subtitlePath = "/subs/a.srt";
    ASSERT_TRUE(PrepareJob(task));
    // 720 stored pixels times 64/45 make 1024, and 1024x576 fitted into 320x240 is 320x180. The
    // remaining 60 rows are split into 30 above and 30 below.
    EXPECT_EQ(task.job.options, "-vcodec mpeg4  -s 320x180 -padtop 30 -padbottom 30  -acodec libmp3lame ");
    EXPECT_EQ(task.job.outputPath, Path("a 'b'.avi"));
    // Only the partial name is taken on disk; the final name appears when the output is complete.
    EXPECT_FALSE(fs::exists(task.job.outputPath));
    EXPECT_TRUE(fs::exists(PartialOutputName(task.job.outputPath)));
    EXPECT_EQ(task.job.subtitleMode, EncoderJob::kSubtitleFile);
    EXPECT_EQ(task.job.subtitlePath, "/subs/a.srt");

    // Without a picture the size is left as it is.
    task.media.hasVideo = 0;
    task.subtitleChoice = 0;
    ASSERT_TRUE(PrepareJob(task));
    EXPECT_EQ(task.job.options, "-vcodec mpeg4 -s 320x240 -acodec libmp3lame ");
    // The first call's partial file still holds the plain name, so the second preparation of the
    // same task moves on to (1).
    EXPECT_EQ(task.job.outputPath, Path("a 'b' (1).avi"));
    EXPECT_EQ(task.job.subtitleMode, EncoderJob::kSubtitleAuto);

    // A phone clip stored 640x360 and shown turned a quarter is a portrait picture.
    task.media.hasVideo = 1;
    task.media.width = 640;
    task.media.height = 360;
    // With no usable aspect the pixels count as square, although the denominator is still 45 from
    // before.
    task.media.sampleAspectNum = 0;
    task.media.rotation = 90;
    ASSERT_TRUE(PrepareJob(task));
    // Turned, the picture is 360x640. At 240 rows it is 135 wide, made even as 136, and the other
    // 184 columns are split into 92 on each side.
    EXPECT_EQ(task.job.options, "-vcodec mpeg4  -s 136x240 -padleft 92 -padright 92  -acodec libmp3lame ");
}

TEST_F(TaskManagerTest, RestoredTasksKeepTheirStateAndThoseThatWereUnderWayAreInterrupted) {
    const struct {
        int saved, restored;
        bool interrupted;
    } cases[] = {{R, S, true}, {P, S, true}, {Q, S, true}, {C, C, false}, {F, F, false}, {N, N, false}, {S, S, false}};
    const int model = AddTasks(1)[0];
    for (const auto& c : cases) {
        VideoTask saved = Task(model);
        saved.state = c.saved;
        // A job id from an earlier run means nothing to this registry, so restoring must reset it
        // to -1.
        saved.jobId = 7;
        const int id = manager_.RestoreTask(saved);
        EXPECT_EQ(State(id), c.restored) << c.saved;
        EXPECT_EQ(Task(id).interrupted, c.interrupted) << c.saved;
        EXPECT_EQ(Task(id).jobId, -1);
        EXPECT_EQ(Task(id).sourceCheck, kSourceUnchanged);
        EXPECT_EQ(Task(id).media.width, 160);
    }
}

TEST_F(TaskManagerTest, ASourceGoneOrChangedSinceItsTaskWasMadeIsNotStarted) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> change;
        int check;
    } cases[] = {
        {"unchanged", [](const fs::path&) {}, kSourceUnchanged},
        {"deleted", [](const fs::path& file) { fs::remove(file); }, kSourceGone},
        {"replaced by a folder", [](const fs::path& file) { fs::remove(file); fs::create_directory(file); },
         kSourceGone},
        {"grown", [](const fs::path& file) { WriteFileBytes(file, ReadFileBytes(file) + "x"); }, kSourceChanged},
        {"touched",
         [](const fs::path& file) { fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1)); },
         kSourceChanged},
    };
    std::vector<int> ids;
    for (const auto& c : cases) {
        const fs::path source = Path(std::string(c.name) + ".mp4");
        fs::copy_file(Clips().clip, source);
        // Each pass leaves two tasks in the list, the added one and its restored copy; only the
        // copy's id is kept and started.
        ids.push_back(manager_.RestoreTask(Task(manager_.AddTask(source.filename(), source, AviProfile()))));
        c.change(source);
    }
    // There is a slot for each task, so one that stays ready was held back by its source and not
    // by the limit.
    TaskLimit limit(static_cast<int>(ids.size()));
    manager_.StartTasks(dir_.folder(), ids);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(Task(ids[i]).sourceCheck, cases[i].check) << cases[i].name;
        EXPECT_EQ(State(ids[i]), cases[i].check == kSourceUnchanged ? R : N) << cases[i].name;
    }
}

TEST_F(TaskManagerTest, AnInterruptedJobLosesItsPartialFilesBeforeItStartsAgain) {
    ConvertSetting split = AviProfile();
    SubParameters limit;
    limit.name = limit.key = "t";
    limit.value = "60";
    split.parameters.push_back(limit);
    const struct {
        const char* name;
        ConvertSetting profile;
        std::vector<std::string> kept;     // complete files of the killed run, and another job's partial file
        std::vector<std::string> removed;  // what the killed run left unfinished
    } cases[] = {
        {"single file", AviProfile(), {".other.partial.avi"}, {".clip1.partial.avi"}},
        {"split",
         split,
         {"clip1 - 01.avi", "clip1 - 02.avi", ".clip1 - 04.partial.avi"},
         {".clip1.partial.avi", ".clip1 - 03.partial.avi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VideoTask saved = Task(AddTasks(1, c.profile)[0]);
        saved.state = R;
        saved.outputFolder = dir_.folder();
        ASSERT_TRUE(PrepareJob(saved));  // the killed run's reservation
        ASSERT_EQ(saved.job.outputPath, Path("clip1.avi"));
        for (const auto& name : c.kept) {
            WriteFileBytes(Path(name), "kept");
        }
        // These bytes overwrite the empty reservation, so a file found empty under the same name
        // later can only be the new job's.
        for (const auto& name : c.removed) {
            WriteFileBytes(Path(name), "left over");
        }
        const int id = manager_.RestoreTask(saved);
        EXPECT_TRUE(fs::exists(Path(c.removed.front())));  // until the user starts it again
        manager_.StartTasks(dir_.folder(), {id});
        ASSERT_EQ(State(id), R);
        EXPECT_FALSE(Task(id).interrupted);
        for (const auto& name : c.kept) {
            EXPECT_TRUE(fs::exists(Path(name))) << name;
        }
        for (const auto& name : c.removed) {
            // Gone, or the new job's own empty reservation under the same name.
            EXPECT_TRUE(!fs::exists(Path(name)) || ReadFileBytes(Path(name)).empty()) << name;
        }
        // Only the single-file case gets its old name back; in the split case the finished pieces
        // still occupy it.
        if (c.kept.size() == 1) {
            EXPECT_EQ(EncoderOf(id).output, Path("clip1.avi"));  // the name is free again
        }
        manager_.RemoveAllTasks();
        // The next case expects clip1.avi as its name again, so the folder is emptied of outputs.
        // Partial files end in .avi too and are removed with them.
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            if (entry.path().extension() == ".avi") {
                fs::remove(entry.path());
            }
        }
    }
}

// The cases run in order and build on each other: ending job 1 must come after the start, and the
// tasks paused, stopped and removed are those the first case added.
TEST_F(TaskManagerTest, EveryChangeOfTheListIsNoticed) {
    int notices = 0;
    manager_.SetChangeNotice([&notices] { ++notices; });
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"add", [this] { AddTasks(2); }},
        {"start", [this] { manager_.StartTasks(dir_.folder(), {1, 2}); }},
        {"end", [this] { EncoderOf(1).Finish(true); manager_.PollProgress(); }},
        {"pause", [this] { manager_.PauseTasks({2}); }},
        {"stop", [this] { manager_.StopTasks({2}); }},
        {"reorder", [this] { manager_.ReorderTasks({2, 1}); }},
        {"remove", [this] { manager_.RemoveTask(2); }},
        {"remove all", [this] { manager_.RemoveAllTasks(); }},
    };
    for (const auto& c : cases) {
        const int before = notices;
        c.change();
        EXPECT_GT(notices, before) << c.name;
    }
    // The notice refers to a local counter, and the fixture's destructor changes the list once
    // more after that counter is gone.
    manager_.SetChangeNotice({});
}

// Elapsed milliseconds are cut to whole seconds, scaled by the remaining over the finished share,
// and raised by one: 30 s at 25 % leave 90, shown as 91. The extra second means that even no
// elapsed time gives 1.
TEST(TaskSecondsLeft, GrowsFromTheElapsedTimeAndTheProgress) {
    EXPECT_EQ(TaskSecondsLeft(30000, 25.0f), 91);
    EXPECT_EQ(TaskSecondsLeft(30999, 25.0f), 91);
    EXPECT_EQ(TaskSecondsLeft(10000, 0.0f), 99991);  // no progress yet counts as 0.01 %
    EXPECT_EQ(TaskSecondsLeft(0, 50.0f), 1);
}

}  // namespace
}  // namespace vidmill::test
