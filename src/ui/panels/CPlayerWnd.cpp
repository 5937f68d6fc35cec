/*
 * Runs the preview panel as a small state machine over the process-wide player. Choosing a task
 * stores its path, duration and still; play starts the player with the view's sink, and from then
 * on a timer polls the position to move the slider and detect the end. Dragging the slider
 * suspends that polling, and letting go seeks. Stop() brings the player, timer, controls and still
 * back to the stopped state together, and does nothing when no player was started.
 */
#include "CPlayerWnd.h"

#include "CPlayerView.h"
#include "PanelFrame.h"
#include "PanelTemplates.h"
#include "app/Settings.h"
#include "app/TextFormat.h"
#include "app/UserFolders.h"
#include "app/ProgramFolder.h"
#include "controls/CButtonST.h"
#include "controls/CJumpSlider.h"
#include "controls/LangText.h"
#include "jobs/VideoManager.h"
#include "media/player/Player.h"
#include "pictures/Pictures.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QToolTip>
#include <algorithm>

namespace vidmill {

namespace {

constexpr QSize kButtonFrame(24, 24);
const char* const kNoTime = "00:00:00";

// A control's rectangle from its place in dialog units.
QRect UnitRect(int x, int y, int width, int height) {
    return QRect(QPoint(DialogUnits(x, y).width(), DialogUnits(x, y).height()), DialogUnits(width, height));
}

CButtonST* PlayerButton(const char* name, const char* strip, int x, QWidget* parent) {
    auto* button = new CButtonST(parent);
    button->setObjectName(QLatin1String(name));
    button->SetBitmaps(LoadButtonStrip(QLatin1String(strip), kButtonFrame));
    // The button has a fixed pixel size while its place is given in dialog units, so it is centred
    // in the cell that the units describe.
    const QRect cell = UnitRect(x, 114, 18, 14);
    button->move(cell.center().x() - kButtonFrame.width() / 2, cell.center().y() - kButtonFrame.height() / 2);
    return button;
}

QString Seconds(int seconds) { return QString::fromStdString(FormatDuration(seconds)); }

}  // namespace

CPlayerWnd::CPlayerWnd(AppSettings& settings, const LangMgr& languages, CVideoManager& tasks, QWidget* parent)
    : CResizableDialog(panel::kPlayerPanelSize, parent),
      settings_(settings),
      languages_(languages),
      tasks_(tasks),
      view_(new CPlayerView(this)),
      time_(new QLabel(this)),
      position_(new CJumpSlider(this)),
      play_(PlayerButton("1022", "player_play", 10, this)),
      stop_(PlayerButton("1025", "player_stop", 33, this)),
      sound_(PlayerButton("1028", "player_mute", 56, this)),
      volume_(new CJumpSlider(this)),
      snap_(PlayerButton("1030", "player_snap", 130, this)) {
    setObjectName(QStringLiteral("PlayerPanel"));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(UnitRect(7, 3, 146, 1).adjusted(0, 0, 0, 1));

    view_->setGeometry(10, 10, width() - 20, height() - 20 - 60);
    view_->LoadBitmap(QString::fromStdString(DataFolder()) + QStringLiteral("devicepic/device.bmp"));
    time_->setObjectName(QStringLiteral("1036"));
    time_->setGeometry(UnitRect(11, 94, 135, 8));
    position_->setObjectName(QStringLiteral("1032"));
    position_->setGeometry(UnitRect(10, 102, 136, 11));
    position_->setRange(0, 0);
    volume_->setObjectName(QStringLiteral("1034"));
    volume_->setGeometry(UnitRect(81, 115, 49, 11));
    volume_->setRange(0, 100);
    // The value is set before the signals are connected further down, so the tooltip has to be
    // filled by hand with the call below.
    volume_->setValue(settings_.voice_volume);
    ShowVolumeTip();
    SetTime(0);
    ShowPlayButton(false);
    ShowSoundButton();
    ApplyLanguage();
    // Sound and volume are left enabled, as they need no task.
    for (QWidget* control : {static_cast<QWidget*>(play_), static_cast<QWidget*>(stop_),
                             static_cast<QWidget*>(snap_), static_cast<QWidget*>(position_)}) {
        control->setEnabled(false);
    }

    positionTimer_.setInterval(kPositionTimerMs);
    connect(&positionTimer_, &QTimer::timeout, this, &CPlayerWnd::OnPositionTimer);
    connect(play_, &QAbstractButton::clicked, this, &CPlayerWnd::OnPlayPause);
    connect(stop_, &QAbstractButton::clicked, this, &CPlayerWnd::OnStop);
    connect(sound_, &QAbstractButton::clicked, this, &CPlayerWnd::OnSound);
    connect(snap_, &QAbstractButton::clicked, this, &CPlayerWnd::OnSnapshot);
    connect(position_, &CJumpSlider::scrolled, this, &CPlayerWnd::OnPositionScrolled);
    connect(position_, &CJumpSlider::released, this, &CPlayerWnd::OnPositionReleased);
    connect(volume_, &CJumpSlider::released, this, &CPlayerWnd::OnVolumeReleased);
    connect(volume_, &QSlider::valueChanged, this, &CPlayerWnd::ShowVolumeTip);
}

// Child widgets are deleted only after this body, so the player ends while the view still exists.
// StopPlayer is called directly because the panel needs no redrawing here.
CPlayerWnd::~CPlayerWnd() {
    if (playerStarted_) {
        StopPlayer();
    }
}

// Stop() must run before the fields are cleared, because it shows the old still and total time,
// which the branch for no task then wipes. An id that is not found is treated like none, and the
// current task becomes -1.
void CPlayerWnd::SetCurrentTask(int id) {
    const VideoTask* task = id < 0 ? nullptr : tasks_.FindTask(id);
    if (id < 0) {
        Stop();
    }
    currentTask_ = task != nullptr ? id : -1;
    if (task == nullptr) {
        for (QWidget* control : {play_, stop_, snap_}) {
            control->setEnabled(false);
        }
        sourcePath_.clear();
        durationText_ = kNoTime;
        durationUs_ = 0;
        thumbnail_.clear();
        view_->SetPicture(QImage());
        SetTime(0);
        return;
    }
    sourcePath_ = task->path;
    durationText_ = task->durationText.empty() ? kNoTime : task->durationText;
    durationUs_ = static_cast<int64_t>(task->media.duration);
    // SetTime also prints the total, so it follows the assignment of the duration text.
    SetTime(0);
    // The duration is in microseconds and the slider in whole seconds, rounded down: 90700000
    // gives a range of 0 to 90.
    position_->setRange(0, static_cast<int>(task->media.duration / 1e6));
    play_->setEnabled(true);
    // A sound-only file has no picture to save.
    snap_->setEnabled(task->media.hasVideo != 0);
    thumbnail_ = QString::fromStdString(tasks_.GetThumbnailPath(id));
    ShowStill();
    // The slider works only while a player exists; OnPlayPause enables it after a successful
    // start.
    position_->setEnabled(false);
}

// Playing pauses and returns early. Paused resumes and stopped starts a new player, and both then
// go through AfterStart, which makes the state playing.
void CPlayerWnd::OnPlayPause() {
    if (state_ == kPlaying || state_ == kPaused) {
        if (!playerStarted_) {
            Stop();
            return;
        }
        if (state_ == kPlaying) {
            PausePlayer();
            state_ = kPaused;
            positionTimer_.stop();
            ShowPlayButton(false);
            return;
        }
        ResumePlayer();
    } else {
        if (sourcePath_.empty()) {
            return;
        }
        // Only a positive result counts as started; otherwise the panel stays stopped. The sink is
        // passed as a shared pointer, so the player can keep it beyond the view's life.
        playerStarted_ = StartPlayer(sourcePath_, view_->Sink()) > 0;
        if (!playerStarted_) {
            return;
        }
        stop_->setEnabled(true);
        position_->setEnabled(true);
    }
    AfterStart();
}

// Volume and sound are applied on each start and resume, because OnSound passes a change on only
// when a player exists and otherwise just stores it.
void CPlayerWnd::AfterStart() {
    SetPlayerVolume(settings_.voice_volume);
    SetPlayerMute(settings_.voice_enable);
    state_ = kPlaying;
    positionTimer_.start();
    ShowPlayButton(true);
    update();
}

void CPlayerWnd::OnStop() { Stop(); }

void CPlayerWnd::Stop() {
    if (!playerStarted_) {
        return;
    }
    // The early return stands before this line, so each override cursor is matched by the restore
    // at the end.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The timer stops before the player does, so no tick asks for the position of a player that
    // has ended.
    positionTimer_.stop();
    position_->setEnabled(false);
    StopPlayer();
    // A picture the player handed over just before it ended does not cover the still.
    view_->Sink()->TakePicture();
    playerStarted_ = false;
    state_ = kStopped;
    position_->setValue(0);
    ShowPlayButton(false);
    ShowStill();
    SetTime(0);
    play_->setEnabled(true);
    stop_->setEnabled(false);
    QGuiApplication::restoreOverrideCursor();
    update();
}

void CPlayerWnd::OnSound() {
    settings_.voice_enable = !settings_.voice_enable;
    if (playerStarted_) {
        SetPlayerMute(settings_.voice_enable);
    }
    ShowSoundButton();
}

void CPlayerWnd::OnSnapshot() {
    // An empty folder setting is filled in for good, so later snapshots go to the same place.
    if (settings_.snap_path.empty()) {
        settings_.snap_path = DefaultPictureFolder();
    }
    tasks_.SaveSnapshot(settings_.snap_path, currentTask_, RequestSnapshot);
}

void CPlayerWnd::OnPositionScrolled(int value) {
    if (currentTask_ < 0 || position_->maximum() <= 0) {
        return;
    }
    // While this flag is set, timer ticks leave the slider alone; the time text shows where
    // letting go would seek to. OnPositionReleased clears it.
    dragging_ = true;
    SetTime(value);
}

void CPlayerWnd::OnPositionReleased() {
    // With no player there is nothing to seek, so the slider goes back to the start.
    if (!playerStarted_) {
        position_->setValue(0);
    } else {
        // Widening comes before multiplying: 3000 seconds is 3000000000 microseconds, too large
        // for a 32-bit int.
        SeekPlayer(static_cast<int64_t>(position_->value()) * 1000000);
        // Two ticks of 500 ms hold the slider for about a second, so it does not jump back to the
        // position from before the seek.
        skipTicks_ = kSeekSkipTicks;
    }
    dragging_ = false;
}

void CPlayerWnd::OnVolumeReleased(int value) {
    if (!playerStarted_) {
        return;
    }
    SetPlayerVolume(value);
    settings_.voice_volume = value;
}

void CPlayerWnd::OnPositionTimer() {
    if (dragging_) {
        return;
    }
    if (skipTicks_ > 0) {
        --skipTicks_;
        return;
    }
    int64_t positionUs = 0;
    // A result of 0 means the position was read; any other ends playback below.
    const bool known = GetPlayerPosition(positionUs) == 0;
    const int64_t seconds = positionUs / 1000000;
    // A file of whole seconds shows its last picture before its last second: a picture
    // that close to the end ends playback too. Without video the position stays at 0
    // and playback goes on until stopped.
    const bool lastPicture = positionUs > 0 && durationUs_ > 0 && positionUs >= durationUs_ - kEndSlackUs;
    // Reaching the slider's maximum also counts as the end. A file shorter than one second has a
    // maximum of 0, so the first tick that is not skipped stops it.
    if (known && !lastPicture && seconds >= 0 && seconds < position_->maximum()) {
        position_->setValue(static_cast<int>(seconds));
        SetTime(static_cast<int>(seconds));
    } else {
        // The end of the file, or a player that is gone.
        Stop();
    }
}

QString CPlayerWnd::TimeText() const { return time_->text(); }

void CPlayerWnd::ShowStill() {
    // A missing or unreadable still blanks the view, so the last picture of the video does not
    // stay on it.
    if (thumbnail_.isEmpty() || !view_->LoadBitmap(thumbnail_)) {
        view_->SetPicture(QImage());
    }
}

// The button shows what a click will do, not the present state: pause while playing, play while
// paused or stopped.
void CPlayerWnd::ShowPlayButton(bool pause) {
    play_->SetBitmaps(LoadButtonStrip(QLatin1String(pause ? "player_pause" : "player_play"), kButtonFrame));
    play_->SetTooltipText(Tip(pause ? "tip_player_pause" : "tip_player_play"));
}

void CPlayerWnd::ShowSoundButton() {
    sound_->SetBitmaps(
        LoadButtonStrip(QLatin1String(settings_.voice_enable ? "player_mute" : "player_sound"), kButtonFrame));
    sound_->SetTooltipText(Tip(settings_.voice_enable ? "tip_player_voice_no" : "tip_player_voice"));
}

void CPlayerWnd::ShowVolumeTip() {
    // The position as a percentage of the range, shown at once while the thumb is dragged.
    const int span = std::max(1, volume_->maximum() - volume_->minimum());
    volume_->setToolTip(QString::asprintf("%d%%", (volume_->value() - volume_->minimum()) * 100 / span));
    if (volume_->isSliderDown() && volume_->isVisible()) {
        QToolTip::showText(QCursor::pos(), volume_->toolTip(), volume_);
    }
}

void CPlayerWnd::SetTime(int seconds) {
    time_->setText(Seconds(seconds) + QStringLiteral(" / ") + QString::fromStdString(durationText_));
}

QString CPlayerWnd::Tip(const char* key) const { return LangText(languages_, key); }

void CPlayerWnd::ApplyLanguage() {
    // Choosing by state keeps the pause picture when the language changes during playback.
    ShowPlayButton(state_ == kPlaying);
    ShowSoundButton();
    stop_->SetTooltipText(Tip("tip_player_stop"));
    snap_->SetTooltipText(Tip("tip_player_snap"));
}

void CPlayerWnd::paintEvent(QPaintEvent*) { PaintPanelEdges(this, true, true); }

}  // namespace vidmill
