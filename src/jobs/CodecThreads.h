#pragma once

#include "media/MediaInfo.h"

#include <vector>

namespace vidmill {

// How much converting a source takes, roughly: its picture's pixels times its seconds
// (a sound-only source counts one pixel). Only compared with other sources' work.
double ConversionWork(const MediaInfo& media);

// What is left of a job's work at its progress in percent.
double WorkLeft(double work, float progress);

// The codec threads a job gets when it starts, given its work, the work the other
// running and queued jobs have left, and how many jobs may run at once (limit) on a
// machine with the cores. 0 lets the libraries choose, a thread per core: for a job
// that runs alone, and for one likely to end up alone because it has more work than
// the others have left for the remaining slots (a long film after short clips), which
// would otherwise finish on a fraction of the cores. Other jobs share the cores evenly,
// at least one thread each: jobs that each take every core oversubscribe them and end
// later together.
int CodecThreadsForJob(double work, const std::vector<double>& othersLeft, int limit, int cores);

// The same for this machine's cores.
int CodecThreadsForJob(double work, const std::vector<double>& othersLeft, int limit);

}  // namespace vidmill
