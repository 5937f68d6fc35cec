/*
 * Keeps the ordered list of conversion tasks and moves each through its states while encoder jobs
 * in the registry do the work. tasks_ owns the tasks and byId_ points into them, so both change
 * together. Starting only marks tasks queued; ScheduleFrom turns queued tasks into running ones
 * while the count is below g_maxTasks, and the methods that free a slot call it again.
 * PollProgress has to be called repeatedly, since that is where a finished or failed job is
 * noticed and its slot passed on. A task reaches its encoder through jobId, with -1 for no job.
 */
#include "jobs/VideoManager.h"

#include "app/FileUtils.h"
#include "app/ProcessFlags.h"
#include "app/TextFormat.h"
#include "catalogue/OutputNames.h"
#include "jobs/CodecThreads.h"
#include "jobs/JobFiles.h"
#include "jobs/PrepareJob.h"
#include "jobs/SourceStamp.h"
#include "jobs/TaskLog.h"
#include "media/FirstFrameBitmap.h"
#include "media/ProbeMediaInfo.h"
#include "media/StreamSpan.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>

namespace vidmill {

// Milliseconds on a clock that never goes back when the system time is changed. Its zero point is
// arbitrary, so only differences between two values mean anything.
std::int64_t NowTicks() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Scales the elapsed time to 100 percent, subtracts what has passed and adds one second: 30000 ms
// at 25 percent gives 100 * 30 / 25 - 30 + 1 = 91.
int TaskSecondsLeft(std::int64_t elapsedMs, float progress) {
    const auto elapsed = static_cast<double>(elapsedMs / 1000);
    // Progress of practically zero counts as 0.01 percent, which avoids a division by zero; 10
    // seconds at zero then give 99991 seconds left.
    const double percent = progress > -0.000001f && progress < 0.000001f ? 0.01 : progress;
    return static_cast<int>(100.0 * elapsed / percent - elapsed + 1.0);
}

CVideoManager::CVideoManager(EncoderRegistry& registry, const AppSettings& settings)
    : registry_(registry), settings_(settings) {}

int CVideoManager::AddTask(const std::string& name, const std::string& path, const ConvertSetting& profile,
                           std::string* reason) {
    return AddProbedTask(name, ProbeSource(path), profile, reason);
}

// Returns the new task's id, or 0 when the probe failed, with the probe's reason moved out if the
// caller asked for it. The source's stamp is kept with the task so that StartTasks can tell
// whether the file has changed since.
int CVideoManager::AddProbedTask(const std::string& name, ProbedSource source, const ConvertSetting& profile,
                                 std::string* reason) {
    if (!source.probed) {
        if (reason != nullptr) {
            *reason = std::move(source.reason);
        }
        return 0;
    }
    auto task = std::make_unique<VideoTask>();
    task->id = ++lastId_;
    task->name = name;
    task->path = std::move(source.path);
    task->media = std::move(source.media);
    task->profile = profile;
    // The duration is in microseconds and fractions of a second are dropped: 90500000 becomes 90
    // seconds.
    task->durationText = FormatDuration(static_cast<int>(task->media.duration / 1000000.0));
    task->job.sourcePath = task->path;
    task->state = kTaskReady;
    task->sourceSize = source.stamp.size;
    task->sourceModified = source.stamp.modified;
    // The raw pointer has to be taken before the next line moves the owner away. It stays valid as
    // the vector grows, because the task itself does not move.
    byId_[task->id] = task.get();
    tasks_.push_back(std::move(task));
    NoteChange();
    return lastId_;
}

// Takes a task from an earlier run under a new id. Job number and start ticks mean nothing in this
// process, so both are reset.
int CVideoManager::RestoreTask(VideoTask task) {
    auto restored = std::make_unique<VideoTask>(std::move(task));
    restored->id = ++lastId_;
    restored->jobId = -1;
    restored->startTicks = 0;
    restored->job.sourcePath = restored->path;
    restored->progress = restored->state == kTaskCompleted ? kProgressCompleted : 0.0f;
    // No encoder exists for a task that was under way or waiting, so it comes back stopped; the
    // interrupted flag makes its next start go through PrepareInterruptedJob.
    if (restored->state == kTaskRunning || restored->state == kTaskPaused || restored->state == kTaskQueued) {
        restored->state = kTaskStopped;
        restored->interrupted = true;
    }
    restored->sourceCheck = kSourceUnchanged;  // until a check or a start finds otherwise
    byId_[restored->id] = restored.get();
    tasks_.push_back(std::move(restored));
    NoteChange();
    return lastId_;
}

int CVideoManager::AddConvertibleTask(const std::string& name, const std::string& path,
                                      const ConvertSetting& profile, std::string* reason) {
    return AddConvertibleTask(name, ProbeSource(path), profile, reason);
}

int CVideoManager::AddConvertibleTask(const std::string& name, ProbedSource source, const ConvertSetting& profile,
                                      std::string* reason) {
    // A failed probe is let through on purpose: AddProbedTask then reports the probe's own reason
    // instead of a missing stream.
    if (source.probed && source.media.hasVideo == 0 && source.media.hasAudio == 0) {
        if (reason != nullptr) {
            *reason = "no audio or video stream";
        }
        return 0;
    }
    return AddProbedTask(name, std::move(source), profile, reason);
}

VideoTask* CVideoManager::FindTask(int id) {
    const auto found = byId_.find(id);
    return found != byId_.end() ? found->second : nullptr;
}

int CVideoManager::IndexOfTask(int id) const {
    for (size_t i = 0; i < tasks_.size(); ++i) {
        if (tasks_[i]->id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Takes the task's encoder out of the registry and records what it left behind. Returns false,
// with the task untouched, when no job was removed. The task's state is left to the caller, who
// learns through *completed whether the job had finished.
bool CVideoManager::ReleaseJob(VideoTask& task, bool* completed) {
    RemovedJob removed;
    if (registry_.RemoveEncoder(task.jobId, &removed) != 0) {
        return false;
    }
    // Progress above 100 is the mark of a finished job; exactly 100 still counts as unfinished, as
    // in PollProgress.
    const bool complete = removed.progress > 100.0f;
    task.outputFiles = complete ? OutputsOf(task, removed.files.outputs) : removed.files.outputs;
    task.shortfall = complete ? removed.shortfall : SourceShortfall{};
    if (!complete && removed.wasRunning && settings_.del_uncompleted) {
        // Exactly what the job made, complete pieces and partial files alike.
        DeleteJobFiles(removed.files);
        task.outputFiles.clear();
    }
    if (completed != nullptr) {
        *completed = complete;
    }
    return true;
}

bool CVideoManager::RemoveTask(int id) {
    const int index = IndexOfTask(id);
    if (index < 0) {
        return false;
    }
    // The job goes first, while the task it belongs to still exists; after that the lookup entry
    // is erased before the task it points to.
    ReleaseJob(*tasks_[static_cast<size_t>(index)]);
    byId_.erase(id);
    tasks_.erase(tasks_.begin() + index);
    if (!tasks_.empty()) {
        // The removed task may have been running, so a queued one can take its slot.
        ScheduleFrom(0);
    }
    NoteChange();
    return true;
}

void CVideoManager::RemoveAllTasks() {
    for (const auto& task : tasks_) {
        ReleaseJob(*task);
    }
    byId_.clear();
    tasks_.clear();
    NoteChange();
}

// Queues the given tasks and lets the scheduler start as many as the limit allows. Returns -1 only
// for an empty list; 0 does not mean that a conversion has begun.
int CVideoManager::StartTasks(const std::string& folder, const std::vector<int>& ids) {
    if (ids.empty()) {
        return -1;
    }
    for (const int id : ids) {
        VideoTask* task = FindTask(id);
        if (task == nullptr) {
            continue;
        }
        // Only a task without a conversion under way or waiting has its source checked and takes
        // the new folder. A paused one continues its existing job, whose output is already
        // settled.
        if (task->state != kTaskPaused && task->state != kTaskQueued && task->state != kTaskRunning) {
            task->sourceCheck = CheckSource(task->path, {task->sourceSize, task->sourceModified});
            // A changed source leaves the task in its present state, with sourceCheck telling why
            // it was not queued.
            if (task->sourceCheck != kSourceUnchanged) {
                continue;
            }
            task->outputFolder = folder;
        }
        // A paused task is queued as well: ScheduleFrom finds its paused encoder and resumes it
        // instead of starting over.
        if (task->state != kTaskRunning) {
            task->state = kTaskQueued;
        }
    }
    ScheduleFrom(IndexOfTask(ids.front()));
    NoteChange();
    return 0;
}

int CVideoManager::PauseTasks(const std::vector<int>& ids) {
    if (ids.empty()) {
        return -1;
    }
    bool paused = false;
    for (const int id : ids) {
        VideoTask* task = FindTask(id);
        if (task == nullptr || task->state != kTaskRunning) {
            continue;
        }
        if (PauseJob(task->jobId)) {
            task->state = kTaskPaused;
            paused = true;
        }
    }
    if (paused) {
        // Each paused task gave up its slot, so queued tasks may start now, the search beginning
        // at the first given id.
        ScheduleFrom(IndexOfTask(ids.front()));
        NoteChange();
    }
    return 0;
}

int CVideoManager::StopTasks(const std::vector<int>& ids) {
    if (ids.empty()) {
        return -1;
    }
    bool changed = false;
    for (const int id : ids) {
        VideoTask* task = FindTask(id);
        if (task == nullptr) {
            continue;
        }
        if (task->state == kTaskRunning || task->state == kTaskPaused) {
            // A job that completed since the last poll stays completed, its output kept.
            bool completed = false;
            // Progress is kept for a task stopped halfway and set to the completed mark for one
            // that had just finished.
            if (ReleaseJob(*task, &completed)) {
                task->state = completed ? kTaskCompleted : kTaskStopped;
                task->progress = completed ? kProgressCompleted : task->progress;
                changed = true;
            }
        } else if (task->state == kTaskQueued) {
            task->state = kTaskStopped;
            changed = true;
        }
    }
    if (changed) {
        ScheduleFrom(IndexOfTask(ids.front()));
        NoteChange();
    }
    return 0;
}

// Copies each running job's progress into its task and ends the task when the value leaves the
// range 0 to 100: below means failed, above means completed. The ended job stays in the registry
// until the task is removed or started again.
void CVideoManager::PollProgress() {
    for (size_t i = 0; i < tasks_.size(); ++i) {
        VideoTask& task = *tasks_[i];
        if (task.state != kTaskRunning) {
            continue;
        }
        const CEncoder* encoder = registry_.FindEncoder(task.jobId);
        task.progress = encoder != nullptr ? encoder->GetProgress() : kProgressNotCompleted;
        if (task.progress < 0.0f || task.progress > 100.0f) {
            task.state = task.progress < 0.0f ? kTaskFailed : kTaskCompleted;
            if (encoder != nullptr) {
                task.outputFiles = OutputsOf(task, encoder->Files().outputs);
                task.shortfall = task.state == kTaskCompleted ? encoder->Shortfall() : SourceShortfall{};
            }
            // The search for the next queued task starts at the one that just ended, so those
            // further down the list come before those above it.
            ScheduleFrom(static_cast<int>(i));
            NoteChange();
        }
    }
}

int CVideoManager::CountRunning() const {
    return static_cast<int>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& task) { return task->state == kTaskRunning; }));
}

// Estimates the work of the other tasks, whole for queued ones and the remainder for running ones;
// StartJob uses it to choose the codec threads. The starting task is still queued at that moment
// and must be left out, or it would count as its own competitor.
std::vector<double> CVideoManager::WorkLeftBeside(const VideoTask& starting) const {
    std::vector<double> left;
    for (const auto& task : tasks_) {
        if (task.get() == &starting) {
            continue;
        }
        if (task->state == kTaskQueued) {
            left.push_back(ConversionWork(task->media));
        } else if (task->state == kTaskRunning) {
            left.push_back(WorkLeft(ConversionWork(task->media), task->progress));
        }
    }
    return left;
}

// Starts or resumes queued tasks from position on, wrapping round at the end: with 4 tasks and
// position 2 the order is 2, 3, 0, 1. Returns the number running, or -1 when the position is
// outside the list or no slot is free.
int CVideoManager::ScheduleFrom(int position) {
    const int count = static_cast<int>(tasks_.size());
    const int limit = g_maxTasks.load();
    int running = CountRunning();
    if (position < 0 || position >= count || running >= limit) {
        return -1;
    }
    for (int k = 0; k < count; ++k) {
        VideoTask& task = *tasks_[static_cast<size_t>((position + k) % count)];
        if (task.state != kTaskQueued) {
            continue;
        }
        CEncoder* encoder = registry_.FindEncoder(task.jobId);
        // Only an encoder that is really paused is resumed; in every other case StartJob builds a
        // new job, dropping any old one.
        const bool started = encoder != nullptr && encoder->State() == kEncoderPaused ? encoder->Resume() == 0
                                                                                      : StartJob(task);
        task.state = started ? kTaskRunning : kTaskFailed;
        NoteChange();
        // A task that fails to start takes no slot, so the loop goes on to the next queued one.
        if (started && ++running >= limit) {
            return running;
        }
    }
    return running;
}

bool CVideoManager::PauseJob(int jobId) {
    CEncoder* encoder = registry_.FindEncoder(jobId);
    // A job that cannot pause (RealMedia) or has just ended goes on as it is: a task
    // shown paused would give up its slot and, when resumed, start its job anew.
    return encoder != nullptr && encoder->Pause() == 0 && encoder->State() == kEncoderPaused;
}

// Prepares the job's files and options, then creates its encoder. The caller sets the state from
// the result; progress and start ticks are reset only once the encoder exists.
bool CVideoManager::StartJob(VideoTask& task) {
    // A job that ended earlier is released: nothing refers to it any more.
    registry_.RemoveEncoder(task.jobId);
    task.jobId = -1;
    task.outputFiles.clear();
    task.keptPieces.clear();
    // These are the values for a conversion from the beginning; PrepareInterruptedJob replaces
    // them when earlier pieces can be kept.
    task.job.firstPiece = 1;
    task.job.resumeMicroseconds = 0;
    if (!(task.interrupted ? PrepareInterruptedJob(task) : PrepareJob(task))) {
        return false;
    }
    task.job.codecThreads = CodecThreadsForJob(ConversionWork(task.media), WorkLeftBeside(task), g_maxTasks.load());
    const int id = registry_.CreateEncoder(task.job);
    if (id <= 0) {
        std::error_code ignored;
        std::filesystem::remove(PartialOutputName(task.job.outputPath), ignored);  // the unused reservation
        AppendToTaskLog(task.log, "The conversion into \"" + task.job.outputPath + "\" could not be started\n");
        return false;
    }
    task.jobId = id;
    task.progress = 0.0f;
    task.shortfall = {};
    task.startTicks = NowTicks();
    return true;
}

// Tries to go on after the complete pieces of an interrupted conversion, and falls back to a plain
// PrepareJob when there are none, the output folder differs or the options have changed.
bool CVideoManager::PrepareInterruptedJob(VideoTask& task) {
    // A copy, because preparing the job again changes task.job while the earlier path and options
    // are still needed for comparison.
    const EncoderJob earlier = task.job;
    std::vector<std::string> kept = CompletePieces(earlier);
    RemoveInterruptedOutput(earlier);
    // Cleared before anything can fail, so a later start prepares from scratch.
    task.interrupted = false;
    std::string folder = task.outputFolder;
    // parent_path() has no trailing slash, so "/out/" is cut to "/out" to match the parent of
    // "/out/a.mp4"; the root "/" stays whole.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (kept.empty() || std::filesystem::path(earlier.outputPath).parent_path() != folder) {
        return PrepareJob(task);
    }
    if (!PrepareJob(task, earlier.outputPath)) {
        return false;
    }
    if (task.job.options != earlier.options) {
        // Chosen differently since: the kept pieces are no part of this conversion.
        std::error_code ignored;
        std::filesystem::remove(PartialOutputName(task.job.outputPath), ignored);
        return PrepareJob(task);
    }
    std::int64_t covered = 0;
    for (const std::string& piece : kept) {
        // A negative span counts as zero, so it cannot pull the resume point back. Three pieces of
        // 60 seconds each give 180000000 microseconds, and the next piece is number 4.
        covered += std::max<std::int64_t>(ShortestStreamSpan(piece), 0);
    }
    task.job.firstPiece = static_cast<int>(kept.size()) + 1;
    task.job.resumeMicroseconds = covered;
    AppendToTaskLog(task.log, "Continuing the interrupted conversion after its " + std::to_string(kept.size()) +
                                  " complete pieces\n");
    task.keptPieces = std::move(kept);
    return true;
}

// Kept pieces come first, since they hold the earlier part of the conversion; the list is then in
// playing order.
std::vector<std::string> CVideoManager::OutputsOf(const VideoTask& task, const std::vector<std::string>& made) {
    std::vector<std::string> outputs = task.keptPieces;
    outputs.insert(outputs.end(), made.begin(), made.end());
    return outputs;
}

// After the limit is lowered, the first running tasks in list order go on and those beyond it are
// paused. They are not queued, so they wait until StartTasks is called for them. Returns whether a
// slot is free.
bool CVideoManager::ApplyTaskLimit() {
    const int limit = g_maxTasks.load();
    int running = 0;
    for (const auto& task : tasks_) {
        if (task->state != kTaskRunning) {
            continue;
        }
        if (running >= limit) {
            if (PauseJob(task->jobId)) {
                task->state = kTaskPaused;
                NoteChange();
            }
        }
        ++running;
    }
    return running < limit;
}

// A stopped or failed task makes this false; an empty list gives true.
bool CVideoManager::AllIdleOrComplete() const {
    return std::all_of(tasks_.begin(), tasks_.end(), [](const auto& task) {
        return task->state == kTaskReady || task->state == kTaskCompleted;
    });
}

// Swaps each id into its place: tasks 1, 2, 3 with ids 3, 1, 2 become 3, 2, 1 and then 3, 1, 2.
// Only the owners move, so the pointers in byId_ stay valid.
bool CVideoManager::ReorderTasks(const std::vector<int>& ids) {
    if (ids.size() != tasks_.size()) {
        return false;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        for (size_t j = i; j < tasks_.size(); ++j) {
            if (tasks_[j]->id == ids[i]) {
                std::swap(tasks_[i], tasks_[j]);
                break;
            }
        }
    }
    NoteChange();
    return true;
}

bool CVideoManager::AppendTaskText(int jobId, std::string_view text) {
    for (const auto& task : tasks_) {
        if (task->jobId == jobId) {
            AppendToTaskLog(task->log, text);
            return true;
        }
    }
    return false;
}

// The picture is made on first request and its path remembered. A failure leaves the path empty,
// so the next call tries again.
std::string CVideoManager::GetThumbnailPath(int id) {
    VideoTask* task = FindTask(id);
    if (task == nullptr) {
        return {};
    }
    if (task->thumbnailPath.empty()) {
        const std::string file = MakeTempFile();
        if (file.empty() || WriteFirstFrameBitmap(task->job.sourcePath, file) != 0) {
            return {};
        }
        task->thumbnailPath = file;
    }
    return task->thumbnailPath;
}

bool CVideoManager::SaveSnapshot(const std::string& folder, int id, const SnapshotRequest& request) {
    VideoTask* task = FindTask(id);
    if (task == nullptr) {
        return false;
    }
    std::string path = folder;
    if (!path.ends_with('/')) {
        path += '/';
    }
    // The number goes up before the request is made, so a failed snapshot uses up its number too.
    path += task->name + " (" + std::to_string(++task->snapshotCount) + ").bmp";
    return request && request(path) == 0;
}

void CVideoManager::DeleteTempFiles() { DeleteOwnTempFiles(); }

}  // namespace vidmill
