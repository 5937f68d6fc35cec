#pragma once

#include "jobs/VideoTask.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vidmill {

// The task list as the window program keeps it between runs: a versioned text of
// "key value" lines. Values are bytes with '%', control characters and DEL written as
// "%XX", so any path (in any encoding) comes back byte for byte and a line is always
// one record. The text starts with "vidmill-task-list <version>", says whether the
// program that wrote it ended normally, lists each distinct profile once and then the
// tasks in list order, and closes with "end <number of tasks>": a text cut short
// anywhere is seen as such. A version adds fields; a text of an older version reads
// with the fields it lacks at their defaults.
// Version 2: what of its source a completed task could not convert (task.shortfall*),
// whether the task copies the streams that fit (task.copy-streams), and the probe's
// video profile, level and interlacing (media.video-profile, -level, media.interlaced).
inline constexpr int kTaskListVersion = 2;
// Beyond these a task list is refused as damaged: no real list comes near them, and a
// damaged or hostile file must not take all memory.
inline constexpr size_t kTaskListMaxBytes = 64u << 20;
inline constexpr size_t kTaskListMaxTasks = 100000;
inline constexpr size_t kTaskListMaxParameters = 100000;

// One task as saved: what the list needs to show it and to convert it again without
// probing, and whether its row was checked.
struct SavedTask {
    VideoTask task;
    bool checked = false;
};

struct SavedTaskList {
    bool endedNormally = false;
    std::vector<SavedTask> tasks;
};

// What a row contributes to a save; the task is read, not copied.
struct TaskListEntry {
    const VideoTask* task = nullptr;
    bool checked = false;
};

std::string FormatTaskList(const std::vector<TaskListEntry>& entries, bool endedNormally);

// The list in the text; nullopt when the text is damaged, cut short, beyond the limits
// or from a newer version (*why then says which, for the log).
std::optional<SavedTaskList> ParseTaskList(std::string_view text, std::string* why = nullptr);

}  // namespace vidmill
