#pragma once

#include <SDL2/SDL.h>

namespace vidmill {

// One player's reference on SDL's timer and audio subsystems. SDL counts the references,
// so a player that is still ending (abandoned by StopPlayer) and the next one can both
// hold theirs. SDL's set-up and audio device calls are not safe from several threads at
// once: every such call of the player goes through this file under one lock.
class SdlRuntime {
public:
    SdlRuntime();
    ~SdlRuntime();
    SdlRuntime(const SdlRuntime&) = delete;
    SdlRuntime& operator=(const SdlRuntime&) = delete;

    // The timer is needed to play at all; without sound the video still plays.
    bool HasTimer() const { return timer_; }
    bool HasAudio() const { return audio_; }

private:
    bool timer_ = false;
    bool audio_ = false;
};

// SDL_OpenAudioDevice on the default device, started at once; 0 with SDL's error text on
// failure.
SDL_AudioDeviceID OpenSdlAudio(const SDL_AudioSpec& wanted);
// SDL_CloseAudioDevice: returns when the device's callback has returned for good.
void CloseSdlAudio(SDL_AudioDeviceID device);

}  // namespace vidmill
