#pragma once

#include "app/Settings.h"
#include "jobs/EncoderRegistry.h"
#include "jobs/ProbedSource.h"
#include "jobs/VideoTask.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vidmill {

// Asks the preview player to save its next picture into a BMP file at the path: 0 when
// it accepted the request, -1 when no player runs.
using SnapshotRequest = std::function<int(const std::string& path)>;

// The keeper of the conversion tasks, in the order of the task list. It probes files
// into tasks, runs up to the process-wide limit (g_maxTasks) of them at once through
// the encoder registry, pauses, resumes and stops them, learns their progress by being
// polled, and collects each task's log. Used on one thread only (the user-interface
// thread, or a command-line front end's main thread).
class CVideoManager {
public:
    // settings: read for "del_uncompleted" whenever a task is stopped or removed.
    CVideoManager(EncoderRegistry& registry, const AppSettings& settings);
    CVideoManager(const CVideoManager&) = delete;
    CVideoManager& operator=(const CVideoManager&) = delete;

    // Probes the file and appends a ready task with a copy of the profile: its id, or 0
    // when the file cannot be probed (*reason then says why, when asked for).
    int AddTask(const std::string& name, const std::string& path, const ConvertSetting& profile,
                std::string* reason = nullptr);
    // AddTask for the front ends: a file that probes but holds neither audio nor video
    // could only fail, so it gives no task either (0, "no audio or video stream").
    int AddConvertibleTask(const std::string& name, const std::string& path, const ConvertSetting& profile,
                           std::string* reason = nullptr);
    // AddTask and AddConvertibleTask for a file probed beforehand (on another thread).
    int AddProbedTask(const std::string& name, ProbedSource source, const ConvertSetting& profile,
                      std::string* reason = nullptr);
    int AddConvertibleTask(const std::string& name, ProbedSource source, const ConvertSetting& profile,
                           std::string* reason = nullptr);
    // Appends a task kept from an earlier run as it was saved, without probing: one
    // that was running or waiting then is stopped and marked interrupted (its start
    // first removes the partial files of the run that ended). Its source is not checked
    // here (see SourceChecks); a start checks it against its recorded size and time.
    // Its id.
    int RestoreTask(VideoTask task);
    VideoTask* FindTask(int id);
    const AppSettings& Settings() const { return settings_; }
    int IndexOfTask(int id) const;
    // Stops the task's job (deleting unfinished output when the settings ask for it),
    // removes the task and lets queued tasks take the freed slot.
    bool RemoveTask(int id);
    // The same for every task, without starting any.
    void RemoveAllTasks();

    // Queues the tasks (a new, stopped, completed or failed task with the folder as its
    // output folder; a paused one for resumption) and starts what the limit allows,
    // beginning with the first id's position. A task whose source is gone or changed
    // since it was made is not queued (its sourceCheck says which). -1 for no ids,
    // else 0.
    int StartTasks(const std::string& folder, const std::vector<int>& ids);
    // Pauses the running tasks among the ids whose jobs can pause (a RealMedia job
    // cannot: its task goes on running) and gives their slots to queued ones.
    int PauseTasks(const std::vector<int>& ids);
    // Stops the running, paused and queued tasks among the ids; a task whose job
    // completed since the last poll becomes completed instead.
    int StopTasks(const std::vector<int>& ids);
    // Reads every running task's progress; a task that completed or failed frees its
    // slot for the next queued task at once. Called every second for what the user
    // sees, and at once after a job-end notice.
    void PollProgress();
    int CountRunning() const;
    // The notice that a job ended, called on the job's thread: the owner brings it to
    // its own thread and calls PollProgress there, so that a freed slot is filled
    // within milliseconds. Empty: none (the next poll sees the end).
    void SetJobEndNotice(std::function<void()> notice) { registry_.SetJobEndNotice(std::move(notice)); }
    // Called on this manager's thread whenever a task is added, removed, reordered,
    // queued or changes state; the owner also calls NoteChange after changing a task's
    // choices. A keeper of the list saves it from there. Empty: none.
    void SetChangeNotice(std::function<void()> notice) { changeNotice_ = std::move(notice); }
    void NoteChange() const {
        if (changeNotice_) {
            changeNotice_();
        }
    }
    // Starts queued tasks from the position on, wrapping around, while the limit
    // allows; a queued task whose job is paused is resumed. The number running, or -1
    // when nothing could be started (no such position, or the limit reached).
    int ScheduleFrom(int position);
    // After the limit changed: pauses running tasks beyond it, in list order. True when
    // fewer tasks ran than the limit allows (the caller then calls ScheduleFrom(0)).
    bool ApplyTaskLimit();
    // True when every task is ready or completed.
    bool AllIdleOrComplete() const;
    // Puts the tasks in the order of the ids; false, with no change, when the count
    // differs.
    bool ReorderTasks(const std::vector<int>& ids);
    // Appends a line of the job's text to its task's log; false when no task runs it.
    bool AppendTaskText(int jobId, std::string_view text);
    // The task's first picture as a BMP file, made once; empty when it cannot be made.
    std::string GetThumbnailPath(int id);
    // Asks the player to save a snapshot as "<folder>/<name> (<n>).bmp", n counting the
    // task's snapshots. False without a task or when the player did not accept it.
    bool SaveSnapshot(const std::string& folder, int id, const SnapshotRequest& request);
    // Deletes the thumbnails ("sqv*.tmp" in the temporary folder) this process made;
    // another running copy's stay.
    static void DeleteTempFiles();

    // The tasks in list order.
    const std::vector<std::unique_ptr<VideoTask>>& tasks() const { return tasks_; }

private:
    // What the running and queued tasks other than the one starting have left to do.
    std::vector<double> WorkLeftBeside(const VideoTask& starting) const;
    // Starts a new job for a queued task, its codec threads chosen by the work of the
    // jobs beside it; false (the task failed) when it cannot.
    bool StartJob(VideoTask& task);
    // PrepareJob for a task interrupted by the end of an earlier run: what that run left
    // unfinished is removed first; a split job whose first pieces are complete continues
    // after them under the same name, unless its folder or options changed since.
    bool PrepareInterruptedJob(VideoTask& task);
    // The outputs of the task's job after the pieces it kept from an earlier run.
    static std::vector<std::string> OutputsOf(const VideoTask& task, const std::vector<std::string>& made);
    // Pauses the job: true when it is paused now.
    bool PauseJob(int jobId);
    // Stops and releases the task's job: false when it has none. A job that had
    // completed gives the task its outputs (*completed true); one that was stopped
    // before it ended has exactly the files it made deleted when the settings ask for
    // that (a completed job's output is never deleted).
    bool ReleaseJob(VideoTask& task, bool* completed = nullptr);

    EncoderRegistry& registry_;
    const AppSettings& settings_;
    std::vector<std::unique_ptr<VideoTask>> tasks_;
    // The same tasks by id: the task list looks up a row's task for every row it draws
    // or checks, thousands of times a pass.
    std::unordered_map<int, VideoTask*> byId_;
    int lastId_ = 0;
    std::function<void()> changeNotice_;
};

// Milliseconds of the steady clock, the time base of VideoTask::startTicks.
std::int64_t NowTicks();

// Seconds left of a running task: elapsed x 100 / progress - elapsed + 1, elapsed in
// whole seconds since its job began (pauses included), a progress of 0 counting as 0.01.
int TaskSecondsLeft(std::int64_t elapsedMs, float progress);

}  // namespace vidmill
