#pragma once

#include "jobs/TaskListFormat.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vidmill {

// "Vidmill.tasks" in the settings folder, beside "Vidmill.xml".
std::filesystem::path TaskListPath();

// The list kept in the file; empty when there is none. A file that cannot be read or
// parsed (damaged, cut short, from a newer version, too large) is set aside under
// "<file>.damaged" (.2, .3...; see SetDamagedFileAside) with a log line saying why, and
// the list is empty: the program always starts. *setAside receives where it went.
SavedTaskList LoadTaskListFile(const std::filesystem::path& file,
                               std::optional<std::filesystem::path>* setAside = nullptr);

// Replaces the file with the text in one step (under its save lock: a temporary made
// durable, then renamed over it), so a crash or power cut during the save leaves the
// previous list whole. False when that failed (the previous file then stays).
bool SaveTaskListFile(const std::filesystem::path& file, std::string_view text);

// Saves texts on a thread of its own, so that the thread that makes them never waits
// for the disk. Only the newest text posted matters: one still waiting is replaced.
class TaskListWriter {
public:
    explicit TaskListWriter(std::filesystem::path file);
    // Writes what is still waiting, then ends the thread.
    ~TaskListWriter();
    TaskListWriter(const TaskListWriter&) = delete;
    TaskListWriter& operator=(const TaskListWriter&) = delete;

    void Post(std::string text);
    // Returns once every text posted so far is written (or failed).
    void Flush();
    // Saves that failed so far.
    int Failures() const;

private:
    void Run();

    const std::filesystem::path file_;
    // All below: written by the posting thread and the writer thread under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::optional<std::string> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    int failures_ = 0;
    std::thread thread_;  // last: starts once the fields above exist
};

}  // namespace vidmill
