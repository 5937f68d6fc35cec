#pragma once

#include "GenerateClip.h"
#include "MediaProbe.h"
#include "TempDir.h"
#include "catalogue/ConvertSetting.h"
#include "catalogue/EncoderJob.h"
#include "jobs/Encoder.h"
#include "jobs/EncoderRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <mutex>
#include <utility>
#include <string>

namespace vidmill::test {

// Generated sources shared by the job tests (made once per run).
struct JobClips {
    std::string clip;    // 160x120, 25 fps, MPEG-4 + AAC in MP4, 2.5 s
    std::string silent;  // the same picture without sound, 2 s
};
const JobClips& Clips();

// A profile for the task manager tests: its name, its extension (also its container)
// and its parameters as key and value, in order.
ConvertSetting TestProfile(const std::string& name, const std::string& extname,
                           std::initializer_list<std::pair<const char*, const char*>> values);

// Collects the text every job logs, by job id, while it exists (it is the task text
// hook for its lifetime), and the lines logged in this process (the log router).
class TaskTextLog {
public:
    TaskTextLog();
    ~TaskTextLog();
    TaskTextLog(const TaskTextLog&) = delete;
    TaskTextLog& operator=(const TaskTextLog&) = delete;

    // What a job's worker reported for its log.
    std::string Of(int jobId) const;
    // What was logged in this process: the log of the jobs that run here, in-process.
    std::string OfProcess() const;
    void Add(int jobId, const char* text);
    void AddProcessLine(const char* line);

private:
    mutable std::mutex mutex_;
    std::map<int, std::string> text_;
    std::string process_;
};

EncoderJob MakeJob(const std::string& source, const std::string& output, const std::string& options);

// Starts the job (failing the test when it does not start) and gives its encoder.
CEncoder& StartJob(EncoderRegistry& registry, const EncoderJob& job);
// Starts the job and waits for its end; the encoder stays registered.
CEncoder& ConvertJob(EncoderRegistry& registry, const EncoderJob& job);

// Polls the job's progress as the task list does (more often) until it has ended.
// False when it did not end within the limit.
bool WaitForEnd(const CEncoder& encoder, std::chrono::seconds limit = std::chrono::seconds(120));

// Waits until the job's progress passes the value; false when the job ended first.
bool WaitForProgress(const CEncoder& encoder, float value);

// Waits until the job's progress has stayed the same for `still` (a paused job's pass
// under way has ended, however long it took) and gives that progress; false when it
// still moved after `limit`.
bool WaitForProgressToHold(const CEncoder& encoder, float& held,
                           std::chrono::milliseconds still = std::chrono::milliseconds(1000),
                           std::chrono::seconds limit = std::chrono::seconds(120));

// Slows every conversion down (a 1 ms sleep per loop pass) while it exists, so that a
// test can act inside a chosen piece or pass.
class Slowly {
public:
    Slowly();
    ~Slowly();
    Slowly(const Slowly&) = delete;
    Slowly& operator=(const Slowly&) = delete;
};

// A test folder, the task text of its jobs, and the library's own lines kept to errors.
class JobTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    TempDir dir_;
    TaskTextLog log_;
};

}  // namespace vidmill::test
