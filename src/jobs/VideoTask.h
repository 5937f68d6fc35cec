#pragma once

#include "catalogue/ConvertSetting.h"
#include "catalogue/EncoderJob.h"
#include "media/MediaInfo.h"
#include "transcoder/SourceReach.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vidmill {

// The states of a task, as the task list shows them.
enum TaskState : int {
    kTaskReady = 0,
    kTaskRunning = 1,
    kTaskPaused = 2,
    kTaskStopped = 4,
    kTaskQueued = 8,
    kTaskCompleted = 16,
    kTaskFailed = 0xFFFF,
};

// What a start finds of a task's source compared with when the task was made.
enum SourceCheck : int {
    kSourceUnchanged = 0,
    kSourceGone = 1,     // nothing, or no regular file, under its path any more
    kSourceChanged = 2,  // its size or modification time differs
};

// One conversion task: a source file with its own copy of a profile and its own
// choices. Owned by the task manager; named by its id everywhere else.
struct VideoTask {
    int id = -1;  // 1 for the first task of a run, never reused
    int snapshotCount = 0;
    std::string name;  // the source's file name
    std::string path;  // the source's full path
    std::string thumbnailPath;  // the first picture as a temporary BMP file, once asked for
    std::string durationText;   // "hh:mm:ss" of the source
    std::string outputFolder;   // set when the task is started
    MediaInfo media;
    int jobId = -1;  // the encoder registry's id of the current job
    int state = kTaskReady;
    std::int64_t startTicks = 0;  // steady clock, milliseconds, when the current job began
    float progress = 0.0f;        // percent, as the job last reported it
    EncoderJob job;
    // The complete outputs the last job made, under their final names (the pieces of a
    // split job in order), learnt when it ended; unfinished output it deleted is gone.
    std::vector<std::string> outputFiles;
    // What of the source the last completed job could not convert (it completed
    // with a warning); kNone otherwise.
    SourceShortfall shortfall;
    std::string log;  // the text the jobs reported, the newest 1 MiB
    ConvertSetting profile;
    int keepAspect = 1;      // 1 letterbox, 0 stretch
    int subtitleChoice = 0;  // 0 automatic, 1 none, 2 the file in subtitlePath
    std::string subtitlePath;
    int deinterlace = -1;    // -1 sources that say they are interlaced, 0 never, 1 always
    bool copyStreams = true;  // streams that already fit the profile are copied, not encoded
    // The source as it was when the task was made: a start refuses it once it is gone or
    // changed (sourceCheck then says which), so a task never converts another file.
    std::int64_t sourceSize = -1;
    std::int64_t sourceModified = 0;  // nanoseconds since the epoch
    int sourceCheck = kSourceUnchanged;
    // The task was running or waiting to run when the program that had it ended.
    bool interrupted = false;
    // The pieces an earlier run of a split job completed, which its current job
    // continues after; they lead outputFiles once the job has ended.
    std::vector<std::string> keptPieces;
};

}  // namespace vidmill
