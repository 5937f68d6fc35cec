/*
 * Holds volume and mute in separate atomics, so muting leaves the volume untouched and the audio
 * callback needs no mutex.
 */
#include "media/player/PlayerVolume.h"

#include <algorithm>
#include <atomic>

namespace vidmill {
namespace {

std::atomic<int> g_volume{kMaxMixVolume};
std::atomic<bool> g_muted{false};

}  // namespace

int MixVolume() { return g_volume.load(); }
void SetMixVolume(int volume) { g_volume = std::clamp(volume, 0, kMaxMixVolume); }
bool IsMuted() { return g_muted.load(); }
void SetMuted(bool muted) { g_muted = muted; }

}  // namespace vidmill
