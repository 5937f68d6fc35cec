#include "JobTestSupport.h"
#include "Processes.h"

#include "app/FileUtils.h"
#include "catalogue/OutputNames.h"
#include "jobs/EncoderRegistry.h"
#include "jobs/WorkerEncoder.h"

#include <csignal>
#include <filesystem>
#include <thread>
#include <utility>

namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

const std::string kOptions = "-vcodec mpeg4 -acodec libmp3lame -ab 64 -ar 44100 -ac 2 ";

// A source long enough that a slowed job still runs when the test acts on it.
const std::string& LongClip() {
    static TempDir folder;
    static const std::string clip = [] {
        const std::string path = (folder / "long.mp4").string();
        ClipSpec spec;
        spec.seconds = 8.0;
        EXPECT_TRUE(GenerateClip(path, spec));
        return path;
    }();
    return clip;
}

pid_t WorkerOf(const CEncoder& encoder) { return dynamic_cast<const CWorkerEncoder&>(encoder).WorkerId(); }

pid_t RanIn(const CEncoder& encoder) { return dynamic_cast<const CWorkerEncoder&>(encoder).RanIn(); }

class WorkerEncoderTest : public JobTest {
protected:
    // Workers of the program, stopped within the limit.
    static EncoderFactory WorkersOf(const std::string& program, std::chrono::milliseconds stopLimit) {
        return [program, stopLimit](EncoderKind) -> std::unique_ptr<CEncoder> {
            return std::make_unique<CWorkerEncoder>(program, stopLimit);
        };
    }

    int Start(EncoderRegistry& registry, const std::string& source, const std::string& output,
              const std::string& options = kOptions) {
        // The reservation the task manager makes when it composes the job.
        EXPECT_TRUE(CreateFileExclusively(PartialOutputName(output)));
        const int id = registry.CreateEncoder(MakeJob(source, output, options));
        EXPECT_GT(id, 0);
        return id;
    }

    // The job ended as failed, with the reason in its log and nothing unfinished left of
    // its output (named stem). Jobs beside it may still be cleaning up their own.
    void ExpectFailedWith(EncoderRegistry& registry, int id, const std::string& reason,
                          const std::string& stem = "victim") {
        CEncoder& encoder = *registry.FindEncoder(id);
        ASSERT_TRUE(WaitForEnd(encoder));
        EXPECT_EQ(encoder.State(), kEncoderFailed);
        EXPECT_EQ(encoder.GetProgress(), kProgressNotCompleted);
        EXPECT_NE(log_.Of(id).find(reason), std::string::npos) << log_.Of(id);
        EXPECT_TRUE(encoder.Files().unfinished.empty());
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.rfind("." + stem, 0) != 0 || name.find(".partial") == std::string::npos)
                << name << " was left";
        }
    }

    void ExpectCompleted(EncoderRegistry& registry, int id, const std::string& output) {
        CEncoder& encoder = *registry.FindEncoder(id);
        ASSERT_TRUE(WaitForEnd(encoder));
        EXPECT_EQ(encoder.State(), kEncoderCompleted) << log_.Of(id);
        EXPECT_TRUE(Probe(output).opened);
    }

    // The worker program run with these options (its bounds) before those it is
    // started with. Unless they say otherwise its workers wait ten minutes for a job,
    // so that no pause of a loaded machine retires one between two jobs, and may grow
    // by 100 GB, so that what a job leaves (far more under a sanitizer) retires none.
    std::string WorkerWith(const std::string& name, const std::string& options) {
        const std::string program = Path(name);
        WriteFileBytes(program, "#!/bin/sh\nexec '" + WorkerProgramPath() +
                                    "' --idle-limit 600000 --worker-growth 100000 " + options + " \"$@\"\n");
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }

    // Runs a job to its end and gives the worker it ran in.
    pid_t RunToEnd(EncoderRegistry& registry, const std::string& source, const std::string& output,
                   const std::string& options = kOptions) {
        const int id = Start(registry, source, output, options);
        CEncoder& encoder = *registry.FindEncoder(id);
        EXPECT_TRUE(WaitForEnd(encoder));
        return RanIn(encoder);
    }
};

enum class Phase { kOpening, kConverting, kBetweenPieces, kPaused };

struct Fault {
    int signal;
    Phase phase;
};

class WorkerFaultTest : public WorkerEncoderTest, public ::testing::WithParamInterface<Fault> {};

// A worker that dies in any phase fails its own job with the signal in the reason and
// removes what it left unfinished; a job beside it completes.
TEST_P(WorkerFaultTest, ADyingWorkerFailsOnlyItsOwnJob) {
    const Fault fault = GetParam();
    Slowly slowly;
    EncoderRegistry registry;
    const int other = Start(registry, LongClip(), Path("other.avi"));
    const bool split = fault.phase == Phase::kBetweenPieces;
    const int victim = Start(registry, LongClip(), Path("victim.avi"), kOptions + (split ? "-t 1 " : ""));
    CEncoder& encoder = *registry.FindEncoder(victim);
    switch (fault.phase) {
    case Phase::kOpening:
        break;
    case Phase::kConverting:
        ASSERT_TRUE(WaitForProgress(encoder, 10.0f));
        break;
    case Phase::kBetweenPieces:
        while (encoder.Files().outputs.empty()) {
            ASSERT_GE(encoder.GetProgress(), 0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        break;
    case Phase::kPaused: {
        ASSERT_TRUE(WaitForProgress(encoder, 10.0f));
        encoder.Pause();
        float held = 0.0f;
        ASSERT_TRUE(WaitForProgressToHold(encoder, held, std::chrono::milliseconds(300)));
        break;
    }
    }
    const pid_t pid = WorkerOf(encoder);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, fault.signal), 0);
    ExpectFailedWith(registry, victim, "the converter stopped unexpectedly (signal " + std::to_string(fault.signal));
    EXPECT_TRUE(ProcessGone(pid));
    // A complete piece stays the user's; the one cut short is gone.
    if (split) {
        EXPECT_TRUE(Probe(Path("victim - 01.avi")).opened);
    }
    ExpectCompleted(registry, other, Path("other.avi"));
}

std::string FaultName(const ::testing::TestParamInfo<Fault>& fault) {
    static const char* const kPhases[] = {"Opening", "Converting", "BetweenPieces", "Paused"};
    return std::string(sigabbrev_np(fault.param.signal)) + kPhases[static_cast<int>(fault.param.phase)];
}

INSTANTIATE_TEST_SUITE_P(SignalsInEachPhase, WorkerFaultTest,
                         ::testing::Values(Fault{SIGSEGV, Phase::kOpening}, Fault{SIGSEGV, Phase::kConverting},
                                           Fault{SIGSEGV, Phase::kBetweenPieces}, Fault{SIGSEGV, Phase::kPaused},
                                           Fault{SIGABRT, Phase::kOpening}, Fault{SIGABRT, Phase::kConverting},
                                           Fault{SIGABRT, Phase::kBetweenPieces}, Fault{SIGABRT, Phase::kPaused},
                                           Fault{SIGKILL, Phase::kOpening}, Fault{SIGKILL, Phase::kConverting},
                                           Fault{SIGKILL, Phase::kBetweenPieces}, Fault{SIGKILL, Phase::kPaused}),
                         FaultName);

// Worker programs that cannot run the job: missing, not executable, one that exits
// without a word, one that closes its socket and stays.
TEST_F(WorkerEncoderTest, AWorkerProgramThatCannotRunTheJobFailsItWithTheReason) {
    const std::string plain = Path("plain-file");
    WriteFileBytes(plain, "not a program\n");
    const std::string silent = Path("silent.sh");
    WriteFileBytes(silent, "#!/bin/sh\nexit 0\n");
    const std::string deaf = Path("deaf.sh");
    WriteFileBytes(deaf, "#!/bin/sh\nexec 3>&-\nexec sleep 60\n");
    fs::permissions(silent, fs::perms::owner_all);
    fs::permissions(deaf, fs::perms::owner_all);
    const struct {
        std::string program;
        std::string reason;
    } cases[] = {
        {Path("missing-worker"), "cannot start the converter program \"" + Path("missing-worker") +
                                     "\": No such file or directory"},
        {plain, "cannot start the converter program \"" + plain + "\": Permission denied"},
        {silent, "the converter stopped unexpectedly (exit code 0)"},
        {deaf, "the converter stopped unexpectedly (signal 9, killed)"},
    };
    // The next job runs in the program given here, the others in the real one.
    std::string next;
    EncoderRegistry registry([&next](EncoderKind kind) -> std::unique_ptr<CEncoder> {
        const std::string program = std::exchange(next, std::string());
        if (program.empty()) {
            return MakeWorkerEncoder(kind);
        }
        return std::make_unique<CWorkerEncoder>(program);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        next = c.program;
        const int victim = Start(registry, Clips().clip, Path("victim.avi"));
        const int other = Start(registry, Clips().clip, Path("other.avi"));
        ExpectFailedWith(registry, victim, c.reason);
        ExpectCompleted(registry, other, Path("other.avi"));
        fs::remove(Path("other.avi"));
    }
}

// Stop ends a worker that does not answer (held by SIGSTOP here) once its limit has
// passed, and leaves no process behind.
TEST_F(WorkerEncoderTest, StopEndsAWorkerThatDoesNotAnswer) {
    Slowly slowly;
    EncoderRegistry registry(WorkersOf(WorkerProgramPath(), std::chrono::milliseconds(300)));
    const int id = Start(registry, LongClip(), Path("victim.avi"));
    CEncoder& encoder = *registry.FindEncoder(id);
    ASSERT_TRUE(WaitForProgress(encoder, 5.0f));
    const pid_t pid = WorkerOf(encoder);
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    encoder.Stop();
    EXPECT_EQ(encoder.State(), kEncoderStopped);
    EXPECT_EQ(encoder.GetProgress(), kProgressNotCompleted);
    EXPECT_EQ(WorkerOf(encoder), -1);
    EXPECT_TRUE(ProcessGone(pid));
    // A stopped job's unfinished output is its owner's to keep or delete.
    EXPECT_EQ(encoder.Files().unfinished, std::vector<std::string>{Path(".victim.partial.avi")});
    EXPECT_FALSE(fs::exists(Path("victim.avi")));
}

// The launcher that forks the workers dies: its running jobs fail with their workers,
// and the next job gets a new launcher and completes.
TEST_F(WorkerEncoderTest, ALauncherThatDiesFailsItsJobsAndIsReplaced) {
    Slowly slowly;
    EncoderRegistry registry;
    const int first = Start(registry, LongClip(), Path("victim-1.avi"));
    const int second = Start(registry, LongClip(), Path("victim-2.avi"));
    ASSERT_TRUE(WaitForProgress(*registry.FindEncoder(second), 5.0f));
    const pid_t worker = WorkerOf(*registry.FindEncoder(first));
    const pid_t launcher = ParentProcess(worker);
    ASSERT_GT(launcher, 1);
    ASSERT_EQ(kill(launcher, SIGKILL), 0);
    ExpectFailedWith(registry, first, "the converter stopped unexpectedly", "victim-1");
    ExpectFailedWith(registry, second, "the converter stopped unexpectedly", "victim-2");
    EXPECT_TRUE(WaitUntilGone({worker}));
    const int next = Start(registry, Clips().clip, Path("next.avi"));
    ExpectCompleted(registry, next, Path("next.avi"));
}

// Stop ends a job whose launcher does not answer (held by SIGSTOP here): the worker
// ends the job, and the launcher, which would report that, is ended in its place.
TEST_F(WorkerEncoderTest, StopEndsAJobWhoseLauncherDoesNotAnswer) {
    Slowly slowly;
    EncoderRegistry registry(WorkersOf(WorkerProgramPath(), std::chrono::milliseconds(300)));
    const int id = Start(registry, LongClip(), Path("victim.avi"));
    CEncoder& encoder = *registry.FindEncoder(id);
    ASSERT_TRUE(WaitForProgress(encoder, 5.0f));
    const pid_t worker = WorkerOf(encoder);
    const pid_t launcher = ParentProcess(worker);
    ASSERT_EQ(kill(launcher, SIGSTOP), 0);
    encoder.Stop();
    EXPECT_EQ(encoder.State(), kEncoderStopped);
    EXPECT_TRUE(WaitUntilGone({worker, launcher}));
    const int next = Start(registry, Clips().clip, Path("next.avi"));
    ExpectCompleted(registry, next, Path("next.avi"));
}

// A worker whose job completed runs the next job, which starts from the process's
// defaults: a converted file as from a new worker, and the library's lines in its log
// although the job before it asked for none (-loglevel -8, quiet).
TEST_F(WorkerEncoderTest, AWorkerWhoseJobCompletedRunsTheNextFromAFreshState) {
    EncoderRegistry registry(WorkersOf(WorkerWith("worker.sh", ""), CWorkerEncoder::kStopLimit));
    const pid_t worker = RunToEnd(registry, Clips().clip, Path("first.avi"));
    ASSERT_GT(worker, 0);
    const int quiet = Start(registry, Clips().clip, Path("quiet.avi"), kOptions + "-loglevel -8 ");
    ExpectCompleted(registry, quiet, Path("quiet.avi"));
    EXPECT_EQ(RanIn(*registry.FindEncoder(quiet)), worker);
    const ProbeResult source = Probe(Clips().clip);
    const ProbeResult output = Probe(Path("quiet.avi"));
    ASSERT_NE(output.Find(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_EQ(output.Find(AVMEDIA_TYPE_VIDEO)->packets, source.Find(AVMEDIA_TYPE_VIDEO)->packets);
    ASSERT_NE(output.Find(AVMEDIA_TYPE_AUDIO), nullptr);
    EXPECT_NEAR(output.Find(AVMEDIA_TYPE_AUDIO)->duration, source.Find(AVMEDIA_TYPE_AUDIO)->duration, 0.1);
    // A source the library cannot read: its complaint, logged before the job's own
    // level is known, reaches the job's log.
    const std::string broken = Path("broken.mp4");
    WriteFileBytes(broken, std::string(4096, 'x'));
    const int next = Start(registry, broken, Path("next.avi"));
    CEncoder& encoder = *registry.FindEncoder(next);
    ASSERT_TRUE(WaitForEnd(encoder));
    EXPECT_EQ(RanIn(encoder), worker);
    EXPECT_NE(log_.Of(next).find("moov atom not found"), std::string::npos) << log_.Of(next);
}

// A job that did not complete is its worker's last: the worker goes, and the next job
// runs in a new one and completes.
TEST_F(WorkerEncoderTest, AJobThatDidNotCompleteIsItsWorkersLast) {
    const std::string broken = Path("broken.mp4");
    WriteFileBytes(broken, std::string(4096, 'x'));
    enum class End { kFailed, kStopped, kKilled };
    for (const End end : {End::kFailed, End::kStopped, End::kKilled}) {
        SCOPED_TRACE(static_cast<int>(end));
        Slowly slowly;
        EncoderRegistry registry(WorkersOf(WorkerWith("worker.sh", ""), CWorkerEncoder::kStopLimit));
        const pid_t first = RunToEnd(registry, Clips().clip, Path("first.avi"));
        const int id = Start(registry, end == End::kFailed ? broken : LongClip(), Path("victim.avi"));
        CEncoder& encoder = *registry.FindEncoder(id);
        if (end != End::kFailed) {
            ASSERT_TRUE(WaitForProgress(encoder, 5.0f));
        }
        EXPECT_EQ(RanIn(encoder), first);
        if (end == End::kStopped) {
            encoder.Stop();
        } else if (end == End::kKilled) {
            ASSERT_EQ(kill(first, SIGKILL), 0);
        }
        ASSERT_TRUE(WaitForEnd(encoder));
        EXPECT_NE(encoder.State(), kEncoderCompleted);
        EXPECT_TRUE(WaitUntilGone({first}, std::chrono::seconds(60)));
        const int next = Start(registry, Clips().clip, Path("next.avi"));
        ExpectCompleted(registry, next, Path("next.avi"));
        EXPECT_NE(RanIn(*registry.FindEncoder(next)), first);
        fs::remove(Path("first.avi"));
        fs::remove(Path("next.avi"));
        fs::remove(Path(".victim.partial.avi"));
    }
}

// A worker retires after its number of jobs, once its memory has grown past its bound,
// and once it has waited for a job for its limit; the next job gets a new worker.
TEST_F(WorkerEncoderTest, AWorkerRetiresAtItsBoundsAndANewOneTakesTheNextJob) {
    const struct {
        std::string options;
        int jobs;  // in the first worker
    } cases[] = {
        {"--jobs-per-worker 2", 2},
        {"--worker-growth 0", 1},
        {"--idle-limit 0", 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        EncoderRegistry registry(WorkersOf(WorkerWith("worker" + std::to_string(++n) + ".sh", c.options),
                                           CWorkerEncoder::kStopLimit));
        const pid_t first = RunToEnd(registry, Clips().clip, Path("job0.avi"));
        for (int job = 1; job < c.jobs; ++job) {
            EXPECT_EQ(RunToEnd(registry, Clips().clip, Path("job" + std::to_string(job) + ".avi")), first);
        }
        EXPECT_TRUE(WaitUntilGone({first}, std::chrono::seconds(60)));
        const int next = Start(registry, Clips().clip, Path("next.avi"));
        ExpectCompleted(registry, next, Path("next.avi"));
        EXPECT_NE(RanIn(*registry.FindEncoder(next)), first);
        for (int job = 0; job < c.jobs; ++job) {
            EXPECT_TRUE(Probe(Path("job" + std::to_string(job) + ".avi")).opened);
            fs::remove(Path("job" + std::to_string(job) + ".avi"));
        }
        fs::remove(Path("next.avi"));
    }
}

// Nine jobs at once, one of whose workers crashes: the other eight complete.
TEST_F(WorkerEncoderTest, NineJobsAtOnceOneCrashing) {
    Slowly slowly;
    EncoderRegistry registry;
    std::vector<int> ids;
    for (int i = 0; i < 8; ++i) {
        ids.push_back(Start(registry, Clips().clip, Path("job" + std::to_string(i) + ".avi")));
    }
    const int victim = Start(registry, LongClip(), Path("victim.avi"));
    ASSERT_TRUE(WaitForProgress(*registry.FindEncoder(victim), 5.0f));
    ASSERT_EQ(kill(WorkerOf(*registry.FindEncoder(victim)), SIGSEGV), 0);
    ExpectFailedWith(registry, victim, "(signal 11, segmentation fault)");
    for (int i = 0; i < 8; ++i) {
        ExpectCompleted(registry, ids[static_cast<size_t>(i)], Path("job" + std::to_string(i) + ".avi"));
    }
}

}  // namespace
}  // namespace vidmill::test
