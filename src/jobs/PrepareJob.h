#pragma once

#include "jobs/VideoTask.h"

namespace vidmill {

// Fills the task's job for a start: the options from its profile (letterboxed to the
// source picture as displayed), an output name reserved in its output folder (named
// after the source, a double quote becoming an apostrophe; see ComposeJob) and its
// subtitle choice. False when no output name could be reserved there; the task's log
// then says so.
bool PrepareJob(VideoTask& task);

}  // namespace vidmill
