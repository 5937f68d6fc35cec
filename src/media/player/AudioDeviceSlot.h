#pragma once

#include <SDL2/SDL.h>

#include <mutex>

namespace vidmill {

// The audio device of one playback. The audio component closes it when it closes, and
// StopPlayer closes it when it gives up waiting for the player; whichever comes second
// waits for the first, so after Close the device's callback never runs again. A device
// handed in after Close is closed at once.
class AudioDeviceSlot {
public:
    // False when the slot was already closed (the device is then closed too).
    bool Set(SDL_AudioDeviceID device);
    void Close();

private:
    std::mutex mutex_;  // held for the whole of a close; guards device_ and closed_
    SDL_AudioDeviceID device_ = 0;
    bool closed_ = false;
};

}  // namespace vidmill
