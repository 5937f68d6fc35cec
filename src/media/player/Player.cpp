/*
 * Keeps the process's one player behind a mutex and turns the calls into commands for its thread.
 * Starting stops the former player first, and g_player is set only once the new one runs. Stopping
 * waits with the mutex held, so other calls that need it wait too.
 */
#include "media/player/Player.h"

#include "media/player/PlayThread.h"
#include "media/player/PlayerVolume.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace vidmill {
namespace {

std::mutex g_mutex;             // guards g_player
PlayThread* g_player = nullptr;  // the one player of the process

// Needs g_mutex held. g_player is emptied first, so even an abandoned player gets no further
// commands.
bool StopLocked() {
    PlayThread* player = std::exchange(g_player, nullptr);
    if (player == nullptr) return true;
    player->Post({PlayerCommandCode::kQuit, -1, {}});
    if (player->Wait(kPlayerStopWaitMs) == CThread::kAbandoned) {
        std::fprintf(stderr, "player: did not stop within %d ms; abandoned\n", kPlayerStopWaitMs);
        player->Abandon();
        // The thread still uses the object, so it cannot be deleted here as a finished one is.
        player->ReleaseWhenDone();
        return false;
    }
    delete player;
    return true;
}

void PostLocked(PlayerCommand command) {
    if (g_player != nullptr) g_player->Post(std::move(command));
}

}  // namespace

int StartPlayer(const std::string& path, std::shared_ptr<IFrameSink> sink) {
    std::lock_guard lock(g_mutex);
    // Comes before the sink check, so a call without a sink still ends the running player.
    StopLocked();
    if (!sink) return -1;
    auto player = std::make_unique<PlayThread>(path, std::move(sink));
    player->SetThreadName("PlayThread");
    if (!player->Open() || !player->Start()) return -1;
    g_player = player.release();
    return kPlayerStarted;
}

bool StopPlayer() {
    std::lock_guard lock(g_mutex);
    return StopLocked();
}

void PausePlayer() {
    std::lock_guard lock(g_mutex);
    PostLocked({PlayerCommandCode::kPause, 0, {}});
}

void ResumePlayer() {
    std::lock_guard lock(g_mutex);
    PostLocked({PlayerCommandCode::kResume, 0, {}});
}

void SeekPlayer(int64_t offset_us) {
    std::lock_guard lock(g_mutex);
    if (g_player != nullptr) g_player->Seek(offset_us);
}

int SetPlayerVolume(int percent) {
    std::lock_guard lock(g_mutex);
    if (g_player == nullptr) return -1;
    // Multiplies before dividing, in whole numbers: 50 percent gives 64, 33 gives 42.
    SetMixVolume(std::clamp(percent, 0, 100) * kMaxMixVolume / 100);
    return 0;
}

// Takes no lock and needs no player: the flag is atomic and also holds for players started later.
void SetPlayerMute(bool muted) { SetMuted(muted); }

int GetPlayerPosition(int64_t& position_us) {
    std::lock_guard lock(g_mutex);
    // A player can still be registered after its playback has closed; HasState tells the two
    // apart.
    if (g_player == nullptr || !g_player->HasState()) return -1;
    position_us = g_player->PositionUs();
    return 0;
}

int RequestSnapshot(const std::string& path) {
    std::lock_guard lock(g_mutex);
    if (g_player == nullptr || !g_player->HasState()) return -1;
    return g_player->RequestSnapshot(path) ? 0 : -1;
}

}  // namespace vidmill
