#pragma once

namespace vidmill {

// Capacities of the transcoder's request tables. One more entry is refused
// with an abort message instead of growing without bound.
inline constexpr int kMaxInputFiles = 20;
inline constexpr int kMaxOutputFiles = 20;
inline constexpr int kMaxStreamsPerFile = 20;
inline constexpr int kMaxStreamMaps = 400;
inline constexpr int kMaxMetaDataMaps = 20;

}  // namespace vidmill
