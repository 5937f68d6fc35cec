#pragma once

#include "media/player/AudioOutput.h"
#include "media/player/PacketQueue.h"
#include "media/player/PictureQueue.h"
#include "media/player/SeekRequest.h"
#include "media/player/VideoDecoder.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vidmill {

class AudioDeviceSlot;
class CommandQueue;

// Everything one playback shares between its threads: the player thread, the demux
// thread, the video thread and SDL's audio callback.
struct PlayerState {
    PlayerState(std::string path, CommandQueue& commands, AudioDeviceSlot& device);
    // Closes the playback if Close has not.
    ~PlayerState();
    PlayerState(const PlayerState&) = delete;
    PlayerState& operator=(const PlayerState&) = delete;

    // Starts the demux thread, which opens the file and its components.
    bool Start();
    // Aborts every thread and waits for the demux thread, which closes the components.
    void Close();
    // Sleeps for the given time or until the playback is aborted; false when aborted.
    bool Nap(int milliseconds);

    const std::string filename;
    std::atomic<bool> abort{false};   // player thread writes; every thread reads
    std::atomic<bool> paused{false};  // player thread writes; demux, video and audio read
    SeekRequest seek;                 // player thread requests, demux thread carries out

    PacketQueue audio_queue;
    PacketQueue video_queue;
    PictureQueue pictures;
    AudioOutput audio;
    VideoDecoder video;

    // Which components play: the demux thread sets them when they open and clears them
    // when they close; the player thread reads them.
    std::atomic<bool> has_audio{false};
    std::atomic<bool> has_video{false};
    // Set by the demux thread once it has tried to open the file and its components:
    // from then on has_audio and has_video tell what plays.
    std::atomic<bool> opened{false};

private:
    std::mutex nap_mutex_;  // orders abort against Nap's wait
    std::condition_variable aborted_;
    std::thread demux_thread_;
};

}  // namespace vidmill
