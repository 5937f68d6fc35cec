#include "media/player/PlayThread.h"

#include "av/AvError.h"
#include "media/player/PlayerState.h"
#include "media/player/Snapshot.h"
#include "media/player/SystemClock.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace vidmill {
namespace {

constexpr int kFirstRefreshMs = 40;
constexpr int kWaitForPictureMs = 1;
constexpr int kWaveformRefreshMs = 40;
constexpr int kIdleRefreshMs = 100;

}  // namespace

PlayThread::PlayThread(std::string path, std::shared_ptr<IFrameSink> sink)
    : path_(std::move(path)), sink_(std::move(sink)) {}

PlayThread::~PlayThread() { CloseState(); }

bool PlayThread::Open() {
    sdl_ = std::make_unique<SdlRuntime>();
    if (!sdl_->HasTimer()) return false;
    state_ = std::make_unique<PlayerState>(path_, commands_, audio_device_);
    has_state_ = true;
    video_time_taken_us_ = NowUs();
    ScheduleRefresh(kFirstRefreshMs);
    if (!state_->Start()) {
        CloseState();
        return false;
    }
    return true;
}

void PlayThread::Seek(int64_t offset_us) {
    ++seeks_in_flight_;
    Post({PlayerCommandCode::kSeek, offset_us, {}});
}

bool PlayThread::RequestSnapshot(const std::string& path) {
    // A seek on its way brings pictures back.
    if (seeks_in_flight_ == 0 && pictures_over_) return false;
    if (!snapshot_pending_.exchange(true)) Post({PlayerCommandCode::kSnapshot, 0, path});
    return true;
}

void PlayThread::Abandon() {
    sink_.Revoke();
    audio_device_.Close();
}

void PlayThread::Run() {
    while (state_ && !state_->abort) Handle(commands_.Wait());
}

void PlayThread::OnExit() {
    CloseState();
    sdl_.reset();
}

void PlayThread::Handle(const PlayerCommand& command) {
    switch (command.code) {
    case PlayerCommandCode::kAllocatePicture:
        state_->pictures.AllocateOverlay();
        break;
    case PlayerCommandCode::kRefresh:
        Refresh();
        break;
    case PlayerCommandCode::kQuit:
        CloseState();
        break;
    case PlayerCommandCode::kPause:
        state_->paused = true;
        break;
    case PlayerCommandCode::kResume:
        Resume();
        break;
    case PlayerCommandCode::kSeek:
        // Dropped while another seek is pending. Either way a seek is now pending, so
        // pictures may come again.
        state_->seek.Request(command.offset_us);
        pictures_over_ = false;
        --seeks_in_flight_;
        break;
    case PlayerCommandCode::kSnapshot:
        if (pictures_over_) {
            DropSnapshot(command.path);
        } else {
            snapshot_path_ = command.path;
        }
        break;
    }
}

void PlayThread::Refresh() {
    PlayerState& state = *state_;
    const int64_t now = NowUs();
    if (state.has_video) {
        ShowNextPicture(state, now);
    } else if (state.has_audio) {
        ScheduleRefresh(kWaveformRefreshMs);
        display_.ShowWaveform(state.audio, state.paused, now);
    } else {
        ScheduleRefresh(kIdleRefreshMs);
    }
    NotePicturesOver(state);
}

void PlayThread::ShowNextPicture(PlayerState& state, int64_t now_us) {
    QueuedPicture* picture = state.pictures.Full();
    if (picture == nullptr) {
        ScheduleRefresh(kWaitForPictureMs);
        return;
    }
    position_us_ = std::llround(picture->pts * 1000000.0);
    video_time_taken_us_ = now_us;
    std::optional<double> master;
    if (state.has_audio) master = state.audio.Clock();
    const double wait = timing_.NextWait(picture->pts, master, static_cast<double>(now_us) / 1000000.0,
                                         picture->restart_timing);
    ScheduleRefresh(static_cast<int>(std::lround(wait * 1000.0)));

    if (!snapshot_path_.empty()) {
        WriteSnapshot(*picture->overlay, picture->orientation, std::exchange(snapshot_path_, {}));
        snapshot_pending_ = false;
    }
    display_.ShowVideo(*picture);
    state.pictures.Release();
}

void PlayThread::Resume() {
    if (!state_->paused) return;
    state_->paused = false;
    // The shown picture's time stood still while paused; the schedule of the pictures
    // to come moves on by the paused time, so they do not rush to catch up.
    const int64_t now = NowUs();
    timing_.Shift(static_cast<double>(now - video_time_taken_us_) / 1000000.0);
    video_time_taken_us_ = now;
}

// A playback that will show no more pictures refuses snapshots and drops the pending
// one, which would otherwise block every later request.
void PlayThread::NotePicturesOver(PlayerState& state) {
    bool over = false;
    if (state.opened) {
        // A seek asked for now cannot start before the next refresh; one carried out
        // cancels the end of the video queue before it stops pending.
        over = !state.has_video ||
               (!state.seek.Pending() && state.video_queue.EndHandled() && state.pictures.Full() == nullptr);
    }
    pictures_over_ = over;
    if (over && !snapshot_path_.empty()) DropSnapshot(std::exchange(snapshot_path_, {}));
}

void PlayThread::DropSnapshot(const std::string& path) {
    std::fprintf(stderr, "%s: no picture to come; snapshot not taken\n", path.c_str());
    snapshot_pending_ = false;
}

void PlayThread::CloseState() {
    if (!state_) return;
    has_state_ = false;
    state_->Close();
    state_.reset();
}

void PlayThread::ScheduleRefresh(int milliseconds) {
    if (!refresh_timer_.Schedule(milliseconds)) {
        std::fprintf(stderr, "SDL: could not schedule the next picture - %s\n", SDL_GetError());
    }
}

}  // namespace vidmill
