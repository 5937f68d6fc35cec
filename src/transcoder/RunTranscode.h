#pragma once

#include "transcoder/TranscodeContext.h"
#include "transcoder/TranscodeHost.h"

// Converting one piece of a parsed job (see PrepareTranscode).
namespace vidmill {

// Sets the job up (stream choice, codecs, headers), runs the conversion loop
// until the inputs are exhausted, the piece's time or size limit is reached
// or the host asks to stop, and ends the piece. Returns 0, -22 when set-up
// refused the job or -12 when memory ran out. A fatal error releases the job
// through CleanupTranscode and raises TranscodeAbort.
int RunTranscode(TranscodeContext& ctx, ITranscodeHost& host);

// Releases everything the job holds (files, codecs, records, defaults) under
// the host's lock and sets the host's state to 0. Safe to call again. With
// abort set it then raises TranscodeAbort.
void CleanupTranscode(TranscodeContext& ctx, ITranscodeHost& host, bool abort);

}  // namespace vidmill
