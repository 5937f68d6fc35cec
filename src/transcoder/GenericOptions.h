#pragma once

#include "transcoder/OptionStaging.h"

#include <string>

namespace vidmill {

// The catch-all option: a name that a forced encoder knows as its own option
// goes to that option (the libraries give private options precedence);
// otherwise offers the name to the codec defaults of each media type that
// knows it, then the container default, then the scaler default,
// then (for a name beginning with a, v or s) the rest of the name to the
// audio, video or subtitle codec defaults; last, to the private options of
// the encoders and muxers. Returns 0 and records the name when an option took
// the value; -1 when no option has that name, or when one took it but
// rejected the value ("Invalid value ..." is then printed).
int SetGenericOption(OptionStaging& staging, const char* name, const std::string& value);

// Copies the recorded generic options whose definition in the defaults has
// all of the required flags (AV_OPT_FLAG_*) from the defaults onto target.
void ApplyGenericOptions(OptionStaging& staging, void* defaults, void* target, int required_flags);

// Applies the kept encoder-private options that the encoder of ctx knows to
// its private data. Aborts with "Invalid value ..." when one is rejected.
void ApplyEncoderOptions(OptionStaging& staging, AVCodecContext* ctx);

// The same for the muxer-private options of an output container.
void ApplyMuxerOptions(OptionStaging& staging, AVFormatContext* ctx);

}  // namespace vidmill
