#pragma once

#include "jobs/VideoTask.h"

namespace vidmill {

// Fills the task's job for a start: the options from its profile (letterboxed to the
// source picture as displayed), an output name reserved in its output folder (named
// after the source, a double quote becoming an apostrophe; see ComposeJob) and its
// subtitle choice. False when no output name could be reserved there; the task's log
// then says so. A non-empty reservedOutput is taken again as the output name (a split
// job continuing an earlier run) instead of reserving a new one.
bool PrepareJob(VideoTask& task, const std::string& reservedOutput = {});

}  // namespace vidmill
