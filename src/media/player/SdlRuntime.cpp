/*
 * Brings SDL's timer and audio up and down and opens and closes audio devices, with one
 * process-wide mutex held throughout each operation. The constructor records which subsystems
 * started, and the destructor releases just those, so a partial start stays balanced.
 */
#include "media/player/SdlRuntime.h"

#include <cstdio>
#include <mutex>

namespace vidmill {
namespace {

// A local static is built on first use, and C++ makes that safe even when two threads arrive
// together.
std::mutex& SdlMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

SdlRuntime::SdlRuntime() {
    std::lock_guard lock(SdlMutex());
    // Sound brings up SDL's event queue, which would otherwise take over SIGINT and
    // SIGTERM from the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    timer_ = SDL_InitSubSystem(SDL_INIT_TIMER) == 0;
    if (!timer_) {
        std::fprintf(stderr, "SDL: could not start the timer - %s\n", SDL_GetError());
        return;
    }
    audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audio_) std::fprintf(stderr, "SDL: no sound - %s\n", SDL_GetError());
}

SdlRuntime::~SdlRuntime() {
    std::lock_guard lock(SdlMutex());
    if (audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (timer_) SDL_QuitSubSystem(SDL_INIT_TIMER);
}

SDL_AudioDeviceID OpenSdlAudio(const SDL_AudioSpec& wanted) {
    std::lock_guard lock(SdlMutex());
    SDL_AudioSpec obtained{};
    // With no allowed changes, SDL converts to the wanted format itself, so obtained is not
    // consulted.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        std::fprintf(stderr, "SDL_OpenAudio: %s\n", SDL_GetError());
        return 0;
    }
    // SDL opens a device paused; the callback starts running from here.
    SDL_PauseAudioDevice(device, 0);
    return device;
}

void CloseSdlAudio(SDL_AudioDeviceID device) {
    std::lock_guard lock(SdlMutex());
    SDL_CloseAudioDevice(device);
}

}  // namespace vidmill
