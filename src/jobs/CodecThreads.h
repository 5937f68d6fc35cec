#pragma once

namespace vidmill {

// The codec threads each of jobsAtOnce jobs gets on a machine with the cores: 0 (the
// libraries choose, one thread per core) for a job that runs alone, else the cores
// shared out evenly among the jobs, at least one each. Jobs that each take a thread
// per core oversubscribe the cores and end later together.
int CodecThreadsPerJob(int jobsAtOnce, int cores);

// The same for this machine's cores.
int CodecThreadsPerJob(int jobsAtOnce);

}  // namespace vidmill
