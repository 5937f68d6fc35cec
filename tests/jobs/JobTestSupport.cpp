/*
 * Makes the sources for the job tests, builds profiles and jobs, starts conversions and polls
 * them, and gathers their log text. A TaskTextLog reaches the plain-function hooks through one
 * global pointer, so one may exist at a time; JobTest holds it as a member, so it listens before
 * SetUp runs. ConvertJob is StartJob followed by WaitForEnd. WaitForEnd and WaitForProgress take a
 * progress below 0 or above 100 to mean that the job has ended.
 */
#include "JobTestSupport.h"

#include "app/ProcessFlags.h"
#include "av/AvLibrary.h"
#include "av/AvLog.h"
#include "core/TaskTextHook.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace vidmill::test {

const JobClips& Clips() {
    static TempDir folder;  // kept for the whole run
    // The lambda runs once, on the first call, and writes into the folder, which therefore has to
    // be declared above it.
    static const JobClips clips = [] {
        JobClips c;
        c.clip = (folder / "clip.mp4").string();
        c.silent = (folder / "silent.mp4").string();
        ClipSpec clip;
        clip.seconds = 2.5;
        EXPECT_TRUE(GenerateClip(c.clip, clip));
        ClipSpec silent;
        silent.audio_codec.clear();
        EXPECT_TRUE(GenerateClip(c.silent, silent));
        return c;
    }();
    return clips;
}

ConvertSetting TestProfile(const std::string& name, const std::string& extname,
                           std::initializer_list<std::pair<const char*, const char*>> values) {
    ConvertSetting profile;
    profile.name = name;
    profile.extname = extname;
    profile.format = extname;
    for (const auto& [key, value] : values) {
        SubParameters param;
        param.name = param.key = key;
        param.value = value;
        profile.parameters.push_back(param);
    }
    return profile;
}

namespace {

// The log that receives task text; the hook is a plain function.
std::atomic<TaskTextLog*> g_log{nullptr};

void Receive(int jobId, const char* text) {
    if (TaskTextLog* log = g_log.load()) {
        log->Add(jobId, text);
    }
}

void ReceiveProcessLine(const void* /*source*/, int /*level*/, const char* line) {
    if (TaskTextLog* log = g_log.load()) {
        log->AddProcessLine(line);
    }
}

}  // namespace

// The pointer is set before the hooks go in, so the first line to arrive finds a log; the
// destructor takes the hooks out first and clears the pointer last.
TaskTextLog::TaskTextLog() {
    g_log = this;
    SetTaskTextHook(Receive);
    av::SetLogRouter(ReceiveProcessLine);
}

TaskTextLog::~TaskTextLog() {
    av::SetLogRouter(nullptr);
    SetTaskTextHook(nullptr);
    g_log = nullptr;
}

void TaskTextLog::AddProcessLine(const char* line) {
    std::lock_guard lock(mutex_);
    process_ += line;
}

std::string TaskTextLog::OfProcess() const {
    std::lock_guard lock(mutex_);
    return process_;
}

void TaskTextLog::Add(int jobId, const char* text) {
    std::lock_guard lock(mutex_);
    text_[jobId] += text;
}

// Using find() instead of [] leaves the map untouched, and the result is a copy made under the
// lock. An unknown job id gives an empty string, the same as a job that logged nothing.
std::string TaskTextLog::Of(int jobId) const {
    std::lock_guard lock(mutex_);
    const auto found = text_.find(jobId);
    return found == text_.end() ? std::string() : found->second;
}

EncoderJob MakeJob(const std::string& source, const std::string& output, const std::string& options) {
    EncoderJob job;
    job.sourcePath = source;
    job.outputPath = output;
    job.options = options;
    return job;
}

CEncoder& StartJob(EncoderRegistry& registry, const EncoderJob& job) {
    const int id = registry.CreateEncoder(job);
    EXPECT_GT(id, 0) << job.outputPath;
    CEncoder* encoder = registry.FindEncoder(id);
    // EXPECT_GT records the failure but lets the function go on; without an encoder there is
    // nothing to return a reference to, hence the throw.
    if (encoder == nullptr) {
        throw std::runtime_error("the job did not start: " + job.outputPath);
    }
    return *encoder;
}

CEncoder& ConvertJob(EncoderRegistry& registry, const EncoderJob& job) {
    CEncoder& encoder = StartJob(registry, job);
    EXPECT_TRUE(WaitForEnd(encoder)) << job.outputPath;
    return encoder;
}

bool WaitForEnd(const CEncoder& encoder, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        const float progress = encoder.GetProgress();
        // A reading of exactly 100 still counts as running: 100.0 keeps polling, while 100.5 or -1
        // ends the wait.
        if (progress < 0.0f || progress > 100.0f) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool WaitForProgressToHold(const CEncoder& encoder, float& held, std::chrono::milliseconds still,
                           std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    held = encoder.GetProgress();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const float progress = encoder.GetProgress();
        // A change restarts the clock. With the default 1000 ms, a last change seen 400 ms into
        // the wait gives true at about 1400 ms. On false, held has the latest reading.
        if (progress != held) {
            held = progress;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= still) {
            return true;
        }
    }
    return false;
}

// For a value of 50, a reading of 50 waits on, 51 gives true, and one above 100 or below 0 gives
// false. A value of 100 or more can therefore only give false. There is no time limit.
bool WaitForProgress(const CEncoder& encoder, float value) {
    for (;;) {
        const float progress = encoder.GetProgress();
        if (progress > value) {
            return progress <= 100.0f;
        }
        if (progress < 0.0f) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Slowly::Slowly() { g_background = true; }

Slowly::~Slowly() { g_background = false; }

void JobTest::SetUp() {
    // Called for its effect: the first test makes the clips here, before its body starts to time
    // any job.
    Clips();
    av::SetLogLevel(av::kLogError);
}

}  // namespace vidmill::test

// libx265 keeps a buffer of its own global state after an encoder is opened
// and closed; LeakSanitizer builds must not blame the jobs for it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

// The FFmpeg libraries are not built with ThreadSanitizer: their codec threads hand
// frames and packets over with atomics and locks it cannot see, so the buffers they
// allocate, copy and free look shared without synchronisation.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libavutil.so\n"
           "called_from_lib:libavcodec.so\n"
           "called_from_lib:libavformat.so\n"
           "called_from_lib:libswscale.so\n"
           "called_from_lib:libswresample.so\n";
}
