/*
 * Holds an SDL audio device under a mutex from opening to closing; closed_ stays set once set, and
 * a zero device_ means nothing is left to close.
 */
#include "media/player/AudioDeviceSlot.h"

#include "media/player/SdlRuntime.h"

namespace vidmill {

bool AudioDeviceSlot::Set(SDL_AudioDeviceID device) {
    std::lock_guard lock(mutex_);
    if (closed_) {
        CloseSdlAudio(device);
        return false;
    }
    device_ = device;
    return true;
}

void AudioDeviceSlot::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    if (device_ == 0) return;
    CloseSdlAudio(device_);
    device_ = 0;
}

}  // namespace vidmill
