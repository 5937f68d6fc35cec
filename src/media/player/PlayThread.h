#pragma once

#include "app/Thread.h"
#include "media/player/AudioDeviceSlot.h"
#include "media/player/CommandQueue.h"
#include "media/player/FrameTiming.h"
#include "media/player/PictureDisplay.h"
#include "media/player/RefreshTimer.h"
#include "media/player/SdlRuntime.h"
#include "media/player/SinkGate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vidmill {

struct PlayerState;

// The thread of one playback: runs the command loop (pictures shown at their time,
// pause, resume, seek, snapshot, quit) while its playback's own threads demultiplex and
// decode. When the loop ends it closes the playback and lets go of SDL.
class PlayThread : public CThread {
public:
    PlayThread(std::string path, std::shared_ptr<IFrameSink> sink);
    ~PlayThread() override;

    // On the calling thread, before Start: SDL, the playback, its first refresh and its
    // demux thread. False when any of them fails.
    bool Open();

    // From any thread.
    void Post(PlayerCommand command) { commands_.Post(std::move(command)); }
    // True from Open until the playback closes.
    bool HasState() const { return has_state_; }
    // The time of the picture shown last, in microseconds (0 before the first).
    int64_t PositionUs() const { return position_us_; }
    // Seeks to offset_us from the start of the file (dropped while a seek is pending).
    void Seek(int64_t offset_us);
    // Asks for the next shown picture in a BMP file; ignored while one is pending. False
    // when no picture is to come: the file has no video, or its video has been shown to
    // the end and no seek has been asked for since.
    bool RequestSnapshot(const std::string& path);
    // The caller gave up waiting for this thread: paint nothing more, silence the sound.
    void Abandon();

protected:
    void Run() override;
    void OnExit() override;

private:
    void Handle(const PlayerCommand& command);
    void Refresh();
    void ShowNextPicture(PlayerState& state, int64_t now_us);
    void Resume();
    void NotePicturesOver(PlayerState& state);
    void DropSnapshot(const std::string& path);
    void CloseState();
    void ScheduleRefresh(int milliseconds);

    const std::string path_;
    SinkGate sink_;
    AudioDeviceSlot audio_device_;
    CommandQueue commands_;
    RefreshTimer refresh_timer_{commands_};
    std::unique_ptr<SdlRuntime> sdl_;
    std::unique_ptr<PlayerState> state_;  // made by Open, then the player thread's

    // Player thread only.
    PictureDisplay display_{sink_};
    FrameTiming timing_{0};
    int64_t video_time_taken_us_ = 0;  // when the shown picture's time was last taken
    std::string snapshot_path_;        // pending snapshot, written with the next picture

    std::atomic<bool> snapshot_pending_{false};  // calling thread sets, player thread clears
    std::atomic<bool> pictures_over_{false};     // player thread writes: no picture to come
    std::atomic<int> seeks_in_flight_{0};        // posted by the calling thread, not yet handled
    std::atomic<bool> has_state_{false};         // player thread clears
    std::atomic<int64_t> position_us_{0};        // player thread writes
};

}  // namespace vidmill
