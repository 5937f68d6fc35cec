// The player panel on the frame's real task manager and the real player, with generated
// clips and the dummy sound device.
#include "GenerateClip.h"
#include "TaskListSupport.h"
#include "controls/CButtonST.h"
#include "controls/CJumpSlider.h"
#include "app/Settings.h"
#include "app/TextFormat.h"
#include "jobs/VideoManager.h"
#include "media/player/Player.h"
#include "media/player/PlayerVolume.h"
#include "panels/CListWnd.h"
#include "panels/CPlayerView.h"
#include "panels/CPlayerWnd.h"

#include <QtTest>
#include <cstdlib>
#include <filesystem>

namespace vidmill {

using test::TaskListFixture;

namespace {

constexpr int kPlayTimeoutMs = 15000;  // generous: the machine may be loaded

// A tiny clip of the given length at 5 pictures a second, with sound unless told.
QString MakeClip(TaskListFixture& fixture, const std::string& name, double seconds, bool video = true) {
    test::ClipSpec spec;
    spec.width = 32;
    spec.height = 24;
    spec.fps_num = 5;
    spec.gop = 10;
    spec.seconds = seconds;
    spec.sample_rate = 8000;
    spec.channels = 1;
    if (!video) {
        spec.video_codec.clear();
    }
    const std::filesystem::path path = fixture.folder().dir() / name;
    if (!test::GenerateClip(path, spec)) {
        qWarning("could not write %s", path.c_str());
    }
    return QString::fromStdString(path.string());
}

// Adds the file as a task and makes it the panel's current task; its id.
int ShowTask(TaskListFixture& fixture, const QString& path) {
    CListWnd& list = *fixture.frame().ListWnd();
    if (list.AddPaths({path}) != 1) {
        return -1;
    }
    const int id = list.Tasks().tasks().back()->id;
    fixture.frame().PlayerWnd()->SetCurrentTask(id);
    return id;
}

}  // namespace

class PlayerPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void clipOfFiftyNineSecondsRunsToItsLastWholeSecondAndStops();
    void slidersJumpToTheClickAndSeekHoldsForTwoTicks();
    void snapshotNamesCountPerTask();
    void volumeAndSoundFollowTheSettingsOnlyWhilePlaying();
    void noTaskOrAudioOnlySources();
};

void PlayerPanelTest::initTestCase() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

void PlayerPanelTest::cleanup() { StopPlayer(); }

void PlayerPanelTest::clipOfFiftyNineSecondsRunsToItsLastWholeSecondAndStops() {
    TaskListFixture fixture;
    CPlayerWnd& player = *fixture.frame().PlayerWnd();
    QVERIFY(ShowTask(fixture, MakeClip(fixture, "long.mp4", 59.6)) > 0);
    QCOMPARE(player.PositionSlider()->maximum(), 59);
    QCOMPARE(player.TimeText(), QStringLiteral("00:00:00 / 00:00:59"));
    QVERIFY(player.PlayButton()->isEnabled());
    QVERIFY(!player.StopButton()->isEnabled());
    QVERIFY(!player.PositionSlider()->isEnabled());
    QVERIFY(!player.View()->Picture().isNull());  // the first picture

    player.OnPlayPause();
    QCOMPARE(player.State(), CPlayerWnd::kPlaying);
    QVERIFY(player.StopButton()->isEnabled());
    QVERIFY(player.PositionSlider()->isEnabled());
    QVERIFY(player.PositionTimerActive());
    // Close to the end, the timer follows the player to 58 s and stops it at 59 s.
    player.PositionSlider()->setValue(57);
    QSignalSpy shown(player.PositionSlider(), &QAbstractSlider::valueChanged);
    QElapsedTimer sinceSeek;
    sinceSeek.start();
    player.OnPositionReleased();
    QTRY_COMPARE_WITH_TIMEOUT(player.State(), CPlayerWnd::kStopped, kPlayTimeoutMs);
    // Not before the two seconds left had passed: the slider showed 58 s last, then 0.
    QVERIFY(sinceSeek.elapsed() >= 2000);
    QStringList values;
    for (const QList<QVariant>& change : shown) {
        values.append(change.at(0).toString());
    }
    QVERIFY2(values.size() >= 2 && values.at(values.size() - 2) == QLatin1String("58") &&
                 values.back() == QLatin1String("0"),
             qPrintable(values.join(QLatin1Char(','))));
    QCOMPARE(player.PositionSlider()->value(), 0);
    QCOMPARE(player.TimeText(), QStringLiteral("00:00:00 / 00:00:59"));
    QVERIFY(!player.PositionTimerActive());
    QVERIFY(player.PlayButton()->isEnabled());
    QVERIFY(!player.StopButton()->isEnabled());
    int64_t position = 0;
    QCOMPARE(GetPlayerPosition(position), -1);  // the player is gone

    // A clip of whole seconds never shows its last second: its last picture ends it.
    QVERIFY(ShowTask(fixture, MakeClip(fixture, "whole.mp4", 2.0)) > 0);
    QCOMPARE(player.PositionSlider()->maximum(), 2);
    player.OnPlayPause();
    QTRY_COMPARE_WITH_TIMEOUT(player.State(), CPlayerWnd::kStopped, kPlayTimeoutMs);
}

void PlayerPanelTest::slidersJumpToTheClickAndSeekHoldsForTwoTicks() {
    TaskListFixture fixture;
    fixture.frame().show();
    CPlayerWnd& player = *fixture.frame().PlayerWnd();
    QVERIFY(ShowTask(fixture, MakeClip(fixture, "seek.mp4", 40.0)) > 0);
    CJumpSlider* slider = player.PositionSlider();

    // While stopped, a click moves the thumb to the point and letting go returns it to 0.
    slider->setEnabled(true);
    const int x = slider->width() * 3 / 4;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
    QCOMPARE(slider->value(), slider->ValueAt(x));
    QVERIFY(slider->value() > 20 && slider->value() < 35);
    QCOMPARE(player.TimeText(), QStringLiteral("%1 / 00:00:40").arg(QString::fromStdString(
                                                                       FormatDuration(slider->value()))));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
    QCOMPARE(slider->value(), 0);

    player.OnPlayPause();
    QTRY_VERIFY_WITH_TIMEOUT(!player.View()->Picture().isNull(), kPlayTimeoutMs);
    QElapsedTimer sinceClick;
    sinceClick.start();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
    const int released = slider->value();
    QVERIFY(released > 20);
    // Two ticks leave the slider where it was let go, whatever the player says.
    for (int tick = 0; tick < CPlayerWnd::kSeekSkipTicks; ++tick) {
        player.OnPositionTimer();
        QCOMPARE(slider->value(), released);
    }
    // The player gets to the seek's place (the key picture at or before it; playback
    // had only begun, far before it)...
    int64_t position = 0;
    QTRY_VERIFY_WITH_TIMEOUT(GetPlayerPosition(position) == 0 && position >= (released - 1) * int64_t{1000000},
                             kPlayTimeoutMs);
    // ... and has played on from there no longer than the test has waited.
    QVERIFY2(position <= (released + 1) * int64_t{1000000} + sinceClick.elapsed() * 1000,
             qPrintable(QStringLiteral("%1 us, %2 ms after a click at %3 s")
                            .arg(position)
                            .arg(sinceClick.elapsed())
                            .arg(released)));
    // The third tick follows the player (which may pass a whole second meanwhile).
    QCOMPARE(GetPlayerPosition(position), 0);
    player.OnPositionTimer();
    int64_t after = 0;
    QCOMPARE(GetPlayerPosition(after), 0);
    QVERIFY2(slider->value() == position / 1000000 || slider->value() == after / 1000000,
             qPrintable(QStringLiteral("slider %1, player %2 to %3 us").arg(slider->value()).arg(position).arg(after)));
    player.OnStop();
    QCOMPARE(player.State(), CPlayerWnd::kStopped);
}

void PlayerPanelTest::snapshotNamesCountPerTask() {
    TaskListFixture fixture;
    CPlayerWnd& player = *fixture.frame().PlayerWnd();
    const std::filesystem::path shots = fixture.folder().dir() / "shots";
    std::filesystem::create_directory(shots);
    fixture.core().settings().snap_path = shots.string();
    const int first = ShowTask(fixture, MakeClip(fixture, "Holiday.mp4", 3.0));
    const auto shot = [&](const char* name) { return std::filesystem::exists(shots / name); };

    player.OnPlayPause();
    QTRY_VERIFY_WITH_TIMEOUT(!player.View()->Picture().isNull(), kPlayTimeoutMs);
    player.OnSnapshot();
    QTRY_VERIFY_WITH_TIMEOUT(shot("Holiday.mp4 (1).bmp"), kPlayTimeoutMs);
    player.OnSnapshot();
    QTRY_VERIFY_WITH_TIMEOUT(shot("Holiday.mp4 (2).bmp"), kPlayTimeoutMs);
    // The count lives with the task: a new play goes on from it.
    player.OnStop();
    player.OnPlayPause();
    player.OnSnapshot();
    QTRY_VERIFY_WITH_TIMEOUT(shot("Holiday.mp4 (3).bmp"), kPlayTimeoutMs);
    player.OnStop();

    // Another task counts from 1; the first keeps its count.
    ShowTask(fixture, MakeClip(fixture, "Trip.mp4", 3.0));
    player.OnPlayPause();
    player.OnSnapshot();
    QTRY_VERIFY_WITH_TIMEOUT(shot("Trip.mp4 (1).bmp"), kPlayTimeoutMs);
    player.OnStop();
    QCOMPARE(fixture.frame().Tasks().FindTask(first)->snapshotCount, 3);

    // Without a folder the pictures folder is taken (and kept).
    fixture.core().settings().snap_path.clear();
    setenv("XDG_PICTURES_DIR", shots.c_str(), 1);
    player.OnSnapshot();
    unsetenv("XDG_PICTURES_DIR");
    QCOMPARE(fixture.core().settings().snap_path, shots.string());
}

void PlayerPanelTest::volumeAndSoundFollowTheSettingsOnlyWhilePlaying() {
    TaskListFixture fixture("<voice_volume>80</voice_volume>");
    AppSettings& settings = fixture.core().settings();
    CPlayerWnd& player = *fixture.frame().PlayerWnd();
    QCOMPARE(player.VolumeSlider()->value(), 80);
    QCOMPARE(player.VolumeSlider()->toolTip(), QStringLiteral("80%"));
    QCOMPARE(player.SoundButton()->toolTip(), QStringLiteral("Unmute"));
    QVERIFY(ShowTask(fixture, MakeClip(fixture, "sound.mp4", 3.0)) > 0);
    SetMuted(true);
    SetMixVolume(10);

    // Stopped: the sound button changes the setting and its look only; the volume
    // slider changes nothing.
    player.OnSound();
    QCOMPARE(settings.voice_enable, false);
    QCOMPARE(player.SoundButton()->toolTip(), QStringLiteral("Mute"));
    QVERIFY(IsMuted());
    player.VolumeSlider()->setValue(30);
    QCOMPARE(player.VolumeSlider()->toolTip(), QStringLiteral("30%"));
    player.OnVolumeReleased(30);
    QCOMPARE(settings.voice_volume, 80);
    QCOMPARE(MixVolume(), 10);

    // Playing takes both from the settings.
    player.OnPlayPause();
    QCOMPARE(MixVolume(), 102);
    QVERIFY(!IsMuted());
    player.OnSound();
    QVERIFY(IsMuted());
    QCOMPARE(settings.voice_enable, true);
    player.OnVolumeReleased(50);
    QCOMPARE(settings.voice_volume, 50);
    QCOMPARE(MixVolume(), 64);

    // Pause and resume keep the player; the button shows what a click does.
    player.OnPlayPause();
    QCOMPARE(player.State(), CPlayerWnd::kPaused);
    QCOMPARE(player.PlayButton()->toolTip(), QStringLiteral("Play"));
    QVERIFY(!player.PositionTimerActive());
    player.OnPlayPause();
    QCOMPARE(player.State(), CPlayerWnd::kPlaying);
    QCOMPARE(player.PlayButton()->toolTip(), QStringLiteral("Pause"));
    player.OnStop();
}

void PlayerPanelTest::noTaskOrAudioOnlySources() {
    TaskListFixture fixture;
    CPlayerWnd& player = *fixture.frame().PlayerWnd();
    QVERIFY(ShowTask(fixture, MakeClip(fixture, "tone.m4a", 3.0, false)) > 0);
    QVERIFY(player.View()->Picture().isNull());
    QVERIFY(!player.SnapButton()->isEnabled());
    player.OnPlayPause();
    QCOMPARE(player.State(), CPlayerWnd::kPlaying);
    // The position of a file without video stays at 0: playback does not end by itself.
    QTest::qWait(1200);
    for (int tick = 0; tick < 3; ++tick) {
        player.OnPositionTimer();
    }
    QCOMPARE(player.State(), CPlayerWnd::kPlaying);
    QCOMPARE(player.PositionSlider()->value(), 0);

    // No current task: playback stops and the buttons are off.
    player.SetCurrentTask(-1);
    QCOMPARE(player.State(), CPlayerWnd::kStopped);
    QCOMPARE(player.CurrentTask(), -1);
    QVERIFY(!player.PlayButton()->isEnabled());
    QVERIFY(!player.StopButton()->isEnabled());
    QVERIFY(!player.SnapButton()->isEnabled());
    QCOMPARE(player.TimeText(), QStringLiteral("00:00:00 / 00:00:00"));
    int64_t position = 0;
    QCOMPARE(GetPlayerPosition(position), -1);
    player.SetCurrentTask(12345);
    QVERIFY(!player.PlayButton()->isEnabled());
}

}  // namespace vidmill

QTEST_MAIN(vidmill::PlayerPanelTest)
#include "PlayerPanelTest.moc"
