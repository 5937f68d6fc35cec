#pragma once

namespace vidmill {

// The preview's mixing volume and mute flag. Process-wide like the player itself: set
// from the calling thread, read by the audio callback of whichever player plays.
inline constexpr int kMaxMixVolume = 128;

int MixVolume();                 // 0..kMaxMixVolume; kMaxMixVolume until set
void SetMixVolume(int volume);   // clamped to 0..kMaxMixVolume
bool IsMuted();
void SetMuted(bool muted);

}  // namespace vidmill
