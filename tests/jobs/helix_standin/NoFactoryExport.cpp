// A broken SDK library for tests: it lacks the job factory's export.
#include "jobs/HelixSdk.h"

extern "C" vidmill::HxtResult SetDLLAccessPath(const char*) { return vidmill::kHxtOk; }
