#pragma once

#include "media/player/FrameSink.h"

#include <cstdint>
#include <memory>
#include <string>

// The preview player: plays one file at a time, its pictures to a frame sink and its
// sound to the audio device. Called from one thread (the window's); the player runs on
// threads of its own.
namespace vidmill {

inline constexpr int kPlayerStarted = 1024;
// How long StopPlayer waits for the player's thread before abandoning it.
inline constexpr int kPlayerStopWaitMs = 2000;

// Stops a running player, then starts playing path into sink. kPlayerStarted, or -1 when
// there is no sink or the player cannot start. A file that cannot be played still
// starts: the player writes why to standard error and its position never advances.
int StartPlayer(const std::string& path, std::shared_ptr<IFrameSink> sink);

// Ends the player and waits up to kPlayerStopWaitMs for it. A player that does not end in
// time is abandoned: it paints nothing more, its sound is closed, and it ends on its own
// later. False when it had to be abandoned; true otherwise (also when none runs).
bool StopPlayer();

void PausePlayer();
void ResumePlayer();
// Seeks to offset_us microseconds from the start of the file; dropped while another seek
// is still being carried out.
void SeekPlayer(int64_t offset_us);

// Mixing volume percent x 128 / 100 (percent clamped to 0..100); -1 when no player runs.
int SetPlayerVolume(int percent);
// Silences the sound at once; unmuting restores the volume.
void SetPlayerMute(bool muted);

// The time of the picture shown last (microseconds; 0 before the first and for files
// without video); -1 when no player runs.
int GetPlayerPosition(int64_t& position_us);

// Writes the next picture shown into the BMP file at path, at the video's own size.
// 0, also when a snapshot is already pending (the request is then ignored); -1 when no
// player runs or no picture is to come (a file without video, or a video shown to its
// end and not sought since). A pending snapshot that no picture will come for is
// dropped with a line on standard error.
int RequestSnapshot(const std::string& path);

}  // namespace vidmill
