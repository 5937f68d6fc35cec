#pragma once

#include "catalogue/EncoderJob.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vidmill {

// The files a job has made, by name, as it made them.
struct JobFileList {
    std::vector<std::string> outputs;     // complete, under their final names, in order
    std::vector<std::string> unfinished;  // partial outputs and work files not yet removed
};

// The record of the files a job makes in its output folder, kept as it makes them, so
// that what is deleted later is exactly what the job made and never a file that merely
// has a name it could have chosen. Written by the job's worker (and by Start), read by
// the task manager: every member takes the lock.
class JobFiles {
public:
    // Records a file the job is about to create (or has reserved) and not yet completed.
    void AddUnfinished(const std::string& path);
    // Renames the unfinished file to its final name, which must be free: a file that
    // appeared there meanwhile is never replaced. True when the output is in place;
    // otherwise *failure says why (for the job's log) and the file stays unfinished.
    bool Complete(const std::string& unfinished, const std::string& output, std::string* failure);
    // Deletes the unfinished file, if the job recorded it, and forgets it.
    void Remove(const std::string& path);
    // Forgets a file recorded ahead of its creation that could not be created; a file of
    // that name is not the job's and stays.
    void Forget(const std::string& path);
    // Deletes every unfinished file the job recorded.
    void RemoveUnfinished();
    JobFileList List() const;
    // Takes the list as another process recorded it (a worker's report).
    void Assign(JobFileList files);
    // Called after every change, outside the lock, on the thread that made it. Set
    // before the job starts.
    void SetChangeNotice(std::function<void()> notice) { notice_ = std::move(notice); }

private:
    void Changed() const {
        if (notice_) {
            notice_();
        }
    }

    mutable std::mutex mutex_;
    JobFileList files_;
    std::function<void()> notice_;
};

// Deletes the files of the list, outputs and unfinished ones.
void DeleteJobFiles(const JobFileList& files);

// Deletes what a job of an earlier run left unfinished when its program ended without
// cleaning up (killed, power cut): the partial file under its reserved output name and,
// for a split job, the partial file of the piece it was writing. Complete files stay.
// The partial names were the job's own (a reservation keeps others off them).
void RemoveInterruptedOutput(const EncoderJob& job);

// The complete pieces of a split job under their final names, from the first on while
// they follow one another; empty for a job that is not split.
std::vector<std::string> CompletePieces(const EncoderJob& job);

}  // namespace vidmill
