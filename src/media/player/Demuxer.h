#pragma once

#include <cstdint>

namespace vidmill {

struct PlayerState;

// The demux thread of a playback: opens the file and the first audio and video streams'
// components, then reads packets into their queues within the queues' byte limits,
// carries out seeks and hands pause and play to the demuxer, until the playback is
// aborted or the input fails; it closes the components when it leaves.
void RunDemuxer(PlayerState& state);

// Queue limits in bytes (payload + 72 a packet): beyond them the demux thread waits.
inline constexpr int64_t kAudioQueueLimit = 81920;
inline constexpr int64_t kVideoQueueLimit = 1310720;

}  // namespace vidmill
