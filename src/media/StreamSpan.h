#pragma once

#include <cstdint>
#include <string>

namespace vidmill {

// How much time a file's pictures and sound span, in microseconds: the shortest of its
// video and audio streams, each measured from its first packet's time to its last
// packet's end. A piece of a split conversion covers that much of its source: the cut
// is made where the stream that is behind has got to (the other may run ahead), and a
// container's stated duration, the longest stream or an estimate, says more. -1 when
// the file cannot be read or has no timed audio or video packets.
std::int64_t ShortestStreamSpan(const std::string& path);

}  // namespace vidmill
