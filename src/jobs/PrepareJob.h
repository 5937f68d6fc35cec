#pragma once

#include "catalogue/StreamCopy.h"
#include "jobs/VideoTask.h"

#include <cstdint>

namespace vidmill {

// Fills the task's job for a start: the options from its profile (letterboxed to the
// source picture as displayed), an output name reserved in its output folder (named
// after the source, a double quote becoming an apostrophe; see ComposeJob) and its
// subtitle choice. False when no output name could be reserved there; the task's log
// then says so. A non-empty reservedOutput is taken again as the output name (a split
// job continuing an earlier run) instead of reserving a new one.
bool PrepareJob(VideoTask& task, const std::string& reservedOutput = {});

// Which of the task's streams a start would copy with copying on or off (see
// PlanStreamCopy); nothing is copied for the encoders other than the built-in
// transcoder's.
CopyPlan PlanTaskCopy(const VideoTask& task, bool copyStreams);

// The task's output size estimate (EstimateOutputSize), copied streams counted at their
// source's bit rate.
std::int64_t EstimateTaskOutputSize(const VideoTask& task, bool copyStreams);

}  // namespace vidmill
