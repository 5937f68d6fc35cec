#pragma once

#include "jobs/VideoTask.h"

namespace vidmill {

// Fills the task's job for a start: the options from its profile (letterboxed to the
// source picture as displayed), a unique output file in its output folder (created
// empty at once; named after the source, a double quote becoming an apostrophe; for a
// split job also a name whose numbered pieces do not exist yet) and its subtitle
// choice. False when no output file could be created there; the task's log then says
// so.
bool PrepareJob(VideoTask& task);

}  // namespace vidmill
