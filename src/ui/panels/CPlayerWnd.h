#pragma once

#include "controls/CResizableDialog.h"

#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;

namespace vidmill {

class CButtonST;
class CJumpSlider;
class CPlayerView;
class CVideoManager;
class LangMgr;
struct AppSettings;

// The player panel: the preview of the current task's source. A still picture (the
// file's first picture) while stopped, the playing video while playing; the elapsed and
// total time, a position slider in whole seconds, play/pause, stop, sound on/off, a
// volume slider and a snapshot button. The preview plays through the process-wide
// player, so one panel drives it.
class CPlayerWnd : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int kPositionTimerMs = 500;
    // Timer ticks the slider holds its place after a seek, while the player gets there.
    static constexpr int kSeekSkipTicks = 2;
    // How close to the end of the file a picture ends playback, for files whose last
    // picture comes before their last whole second.
    static constexpr int64_t kEndSlackUs = 500000;

    enum PlayState { kStopped = 0, kPlaying = 1, kPaused = 2 };

    CPlayerWnd(AppSettings& settings, const LangMgr& languages, CVideoManager& tasks, QWidget* parent);
    ~CPlayerWnd() override;

    // The task whose source the panel previews (the task list's current row); -1: none.
    void SetCurrentTask(int id);
    int CurrentTask() const { return currentTask_; }

    // The buttons' commands.
    void OnPlayPause();
    void OnStop();
    void OnSound();
    void OnSnapshot();
    // The position slider: the user moved it to value, and let go of it.
    void OnPositionScrolled(int value);
    void OnPositionReleased();
    // The volume slider: the user let go of it at value.
    void OnVolumeReleased(int value);
    // One tick of the position timer: the slider and time text follow the player.
    void OnPositionTimer();

    PlayState State() const { return state_; }
    bool PositionTimerActive() const { return positionTimer_.isActive(); }
    QString TimeText() const;
    CJumpSlider* PositionSlider() const { return position_; }
    CJumpSlider* VolumeSlider() const { return volume_; }
    CButtonST* PlayButton() const { return play_; }
    CButtonST* StopButton() const { return stop_; }
    CButtonST* SoundButton() const { return sound_; }
    CButtonST* SnapButton() const { return snap_; }
    CPlayerView* View() const { return view_; }

    // Relabels the tooltips.
    void ApplyLanguage() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Stop();
    void AfterStart();
    void ShowStill();
    void ShowPlayButton(bool pause);
    void ShowSoundButton();
    void ShowVolumeTip();
    void SetTime(int seconds);
    QString Tip(const char* key) const;

    AppSettings& settings_;
    const LangMgr& languages_;
    CVideoManager& tasks_;
    CPlayerView* view_;
    QLabel* time_;
    CJumpSlider* position_;
    CButtonST* play_;
    CButtonST* stop_;
    CButtonST* sound_;
    CJumpSlider* volume_;
    CButtonST* snap_;
    QTimer positionTimer_;

    PlayState state_ = kStopped;
    bool playerStarted_ = false;  // a player started from this panel exists
    bool dragging_ = false;       // the user works the position slider
    int skipTicks_ = 0;
    int currentTask_ = -1;
    std::string sourcePath_;      // the current task's source
    std::string durationText_ = "00:00:00";
    int64_t durationUs_ = 0;
    QString thumbnail_;           // the current task's first picture; empty: none
};

}  // namespace vidmill
