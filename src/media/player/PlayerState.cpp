/*
 * Starts and ends the demux thread of one playback and provides a sleep that an abort cuts short.
 */
#include "media/player/PlayerState.h"

#include "media/player/Demuxer.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace vidmill {

PlayerState::PlayerState(std::string path, CommandQueue& commands, AudioDeviceSlot& device)
    : filename(std::move(path)),
      audio(audio_queue, device, paused, abort),
      video(video_queue, pictures, commands, paused, abort) {}

PlayerState::~PlayerState() { Close(); }

bool PlayerState::Start() {
    try {
        demux_thread_ = std::thread(RunDemuxer, std::ref(*this));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PlayerState::Close() {
    {
        // Held so that abort cannot change between Nap's check and its wait, which would lose the
        // wake-up.
        std::lock_guard lock(nap_mutex_);
        abort = true;
    }
    aborted_.notify_all();
    audio_queue.Abort();
    video_queue.Abort();
    pictures.Abort();
    // Joined only after the queues are aborted, so no thread stays blocked on them. A second Close
    // finds nothing to join.
    if (demux_thread_.joinable()) demux_thread_.join();
}

bool PlayerState::Nap(int milliseconds) {
    std::unique_lock lock(nap_mutex_);
    return !aborted_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return abort.load(); });
}

}  // namespace vidmill
