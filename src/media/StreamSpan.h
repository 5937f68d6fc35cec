#pragma once

#include <cstdint>
#include <string>

namespace vidmill {

// How much time a file's pictures and sound span, in microseconds: the shortest of its
// video and audio streams, each measured from its first packet's time to its last
// packet's end. A piece of a split conversion covers that much of its source: a cut
// ends its streams together on a picture's end, and only the sound's last frame may
// reach past it (filled up to a whole frame), while a container's stated duration can
// be an estimate that says more (AVI with MP3). -1 when the file cannot be read or has
// no timed audio or video packets.
std::int64_t ShortestStreamSpan(const std::string& path);

}  // namespace vidmill
