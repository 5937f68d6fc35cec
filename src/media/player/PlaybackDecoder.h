#pragma once

#include "av/Handles.h"

namespace vidmill {

// Opens the decoder of a stream with the player's decoding options (bug work-arounds
// detected automatically, careful error recognition, error concealment, one thread)
// under the codec lock and marks the stream as wanted. Null when it cannot be opened;
// close it with av::FreeCodecContext.
av::CodecContextPtr OpenPlaybackDecoder(AVStream* stream);

}  // namespace vidmill
