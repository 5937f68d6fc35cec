#include "GenerateClip.h"
#include "PlayerTestSupport.h"
#include "av/FFmpeg.h"
#include "av/Handles.h"
#include "media/player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

namespace vidmill::test {
namespace {

constexpr int kPictures = 50;                       // 2 s at 25 fps
constexpr double kSlack = 0.02;                      // rounding of the timer's milliseconds
constexpr double kLateLimit = 1.5;                   // how far load may hold the pictures back
constexpr milliseconds kPlayLimit{15000};            // generous: the machine may be loaded

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// From the first picture on, each picture is due a frame after the one before it was
// due: none comes earlier than its time says, and load only makes them later.
void ExpectNoRush(const std::vector<RecordingSink::Shown>& shown, size_t first, size_t last) {
    for (size_t i = first + 1; i <= last; ++i) {
        const double video = static_cast<double>(shown[i].time_us - shown[first].time_us) / 1e6;
        EXPECT_GE(Seconds(shown[i].at - shown[first].at), video - kSlack) << "picture " << i;
    }
}

// The first picture from index from on whose time lies more than 200 ms (far more than
// a frame) after the one before it; 0 when there is none.
size_t FindJump(const std::vector<RecordingSink::Shown>& shown, size_t from) {
    for (size_t i = std::max<size_t>(from, 1); i < shown.size(); ++i) {
        if (shown[i].time_us - shown[i - 1].time_us > 200000) return i;
    }
    return 0;
}

// The container's start time in microseconds (0 when it has none).
int64_t StartTime(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return 0;
    av::InputFormatPtr input(raw);
    avformat_find_stream_info(input.get(), nullptr);
    return input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
}

using PlaybackTest = PlayerTest;

// Without sound the pictures follow their own times alone, which shows the schedule bare.
TEST_F(PlaybackTest, PicturesArriveInOrderAtTheirTimeAndResumeDoesNotRush) {
    auto sink = std::make_shared<RecordingSink>(ScreenSize{160, 120});
    ASSERT_EQ(StartPlayer(Clips().silent, sink), kPlayerStarted);
    ASSERT_TRUE(sink->WaitForCount(12, kPlayLimit));
    const auto paused = Clock::now();
    PausePlayer();
    // Pictures decoded before the pause may still show; then nothing comes.
    const size_t paused_count = sink->WaitForQuiet(milliseconds(200));
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(sink->Count(), paused_count) << "pictures arrived while paused";
    const auto resumed = Clock::now();
    ResumePlayer();
    ASSERT_TRUE(sink->WaitForCount(kPictures, kPlayLimit));
    int64_t position = -1;
    EXPECT_EQ(GetPlayerPosition(position), 0);
    EXPECT_EQ(position, 1960000);  // the last picture's time
    EXPECT_TRUE(StopPlayer());

    const auto shown = sink->Pictures();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kPictures));
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].time_us, static_cast<int64_t>(i) * 40000) << "picture " << i;
        EXPECT_EQ(shown[i].rect.width, 160);
        EXPECT_EQ(shown[i].rect.height, 120);
    }
    size_t first_after = 0;
    while (first_after < shown.size() && shown[first_after].at < resumed) ++first_after;
    ASSERT_LT(first_after + 10, shown.size());
    ExpectNoRush(shown, 0, paused_count - 1);
    // After the resume the pictures keep their pace from the resume on, instead of
    // hurrying to make up for the paused time.
    for (size_t i = first_after; i < shown.size(); ++i) {
        const double video = static_cast<double>(shown[i].time_us - shown[first_after].time_us) / 1e6;
        EXPECT_GE(Seconds(shown[i].at - resumed), video - kSlack) << "picture " << i;
    }
    // Nor do they lag: leaving out the pause, the clip shows within its length and a
    // margin for a loaded machine (a player at half speed would need twice its length).
    const double video = static_cast<double>(shown.back().time_us - shown.front().time_us) / 1e6;
    const double playing = Seconds(shown.back().at - shown.front().at) - Seconds(resumed - paused);
    EXPECT_LE(playing, video + kLateLimit);
}

struct SeekCase {
    const char* name;
    std::string PlayerClips::*clip;
};

void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.name; }

class SeekTest : public PlayerTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SeekTest, SeekLandsNearTheOffsetFromTheContainersStart) {
    const std::string& clip = Clips().*GetParam().clip;
    const int64_t start = StartTime(clip);
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_EQ(StartPlayer(clip, sink), kPlayerStarted);
    ASSERT_TRUE(sink->WaitForCount(3, kPlayLimit));
    const size_t before = sink->Count();
    const int64_t target = start + 1200000;
    SeekPlayer(1200000);
    // The pictures jump forward (by far more than a frame) to within a group of pictures
    // of the target.
    size_t jump = 0;
    ASSERT_TRUE(WaitUntil([&] { return (jump = FindJump(sink->Pictures(), before)) != 0; }, kPlayLimit));
    const auto shown = sink->Pictures();
    EXPECT_NEAR(static_cast<double>(shown[jump].time_us), static_cast<double>(target), 500000.0);
    int64_t position = 0;
    ASSERT_EQ(GetPlayerPosition(position), 0);
    EXPECT_GE(position, shown[jump].time_us);
}

INSTANTIATE_TEST_SUITE_P(Containers, SeekTest,
                         ::testing::Values(SeekCase{"Mp4", &PlayerClips::video},
                                           SeekCase{"TransportStream", &PlayerClips::transport}),
                         [](const auto& param) { return std::string(param.param.name); });

// Two seeks at once: the second comes while the first is pending and is dropped, so
// playback goes on from the first target and never reaches the second.
TEST_F(PlaybackTest, ASecondSeekWhileOneIsPendingIsDropped) {
    ClipSpec spec;
    spec.seconds = 20.0;
    const auto clip = dir_ / "long.mp4";
    ASSERT_TRUE(GenerateClip(clip, spec));
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_EQ(StartPlayer(clip.string(), sink), kPlayerStarted);
    ASSERT_TRUE(sink->WaitForCount(3, kPlayLimit));
    const size_t before = sink->Count();
    SeekPlayer(5000000);
    SeekPlayer(15000000);
    size_t jump = 0;
    ASSERT_TRUE(WaitUntil([&] { return (jump = FindJump(sink->Pictures(), before)) != 0; }, kPlayLimit));
    ASSERT_TRUE(sink->WaitForCount(jump + 10, kPlayLimit));
    const auto shown = sink->Pictures();
    EXPECT_NEAR(static_cast<double>(shown[jump].time_us), 5000000.0, 500000.0);
    for (size_t i = jump; i < shown.size(); ++i) {
        EXPECT_LT(shown[i].time_us, 10000000) << "picture " << i;
    }
}

TEST_F(PlaybackTest, SeekingBackAfterTheEndPlaysOn) {
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_EQ(StartPlayer(Clips().video, sink), kPlayerStarted);
    ASSERT_TRUE(sink->WaitForCount(2, kPlayLimit));
    SeekPlayer(1700000);
    auto reached_end = [&] { return sink->Count() > 0 && sink->Pictures().back().time_us == 1960000; };
    ASSERT_TRUE(WaitUntil(reached_end, kPlayLimit));
    const size_t at_end = sink->WaitForQuiet(milliseconds(150));
    SeekPlayer(500000);
    ASSERT_TRUE(sink->WaitForCount(at_end + 3, kPlayLimit));
    EXPECT_LT(sink->Pictures()[at_end].time_us, 1000000);
}

TEST_F(PlaybackTest, AudioOnlyFileShowsTheWaveformAndStaysAtPositionZero) {
    auto sink = std::make_shared<RecordingSink>(ScreenSize{200, 100});
    ASSERT_EQ(StartPlayer(Clips().tone, sink), kPlayerStarted);
    // The tone reaches the waveform once the device has played some of it.
    auto drawn = [&] {
        const auto shown = sink->Pictures();
        if (shown.empty()) return false;
        const auto& pixels = shown.back().pixels;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            if (pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255) return true;
        }
        return false;
    };
    ASSERT_TRUE(WaitUntil(drawn, kPlayLimit));
    const RecordingSink::Shown picture = sink->Pictures().back();
    EXPECT_EQ(picture.rect.left, 0);
    EXPECT_EQ(picture.rect.width, 200);
    EXPECT_EQ(picture.rect.height, 100);
    EXPECT_EQ(picture.time_us, 0);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = picture.pixels.data() + (static_cast<size_t>(y) * 200 + static_cast<size_t>(x)) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Two channels: a blue line between their bands, white ink in both bands.
    for (int x = 0; x < 200; ++x) EXPECT_EQ(pixel(x, 50), (std::array<int, 3>{255, 0, 0})) << "x " << x;
    auto inked = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < 200; ++x) count += pixel(x, y) == std::array<int, 3>{255, 255, 255};
        }
        return count;
    };
    EXPECT_GT(inked(0, 50), 200);
    EXPECT_GT(inked(51, 100), 200);
    EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{0, 0, 0}));

    int64_t position = -1;
    EXPECT_EQ(GetPlayerPosition(position), 0);
    EXPECT_EQ(position, 0);
}

TEST_F(PlaybackTest, StartingASecondFileStopsTheFirstCompletely) {
    auto first = std::make_shared<RecordingSink>();
    auto second = std::make_shared<RecordingSink>();
    ASSERT_EQ(StartPlayer(Clips().video, first), kPlayerStarted);
    ASSERT_TRUE(first->WaitForCount(3, kPlayLimit));
    ASSERT_EQ(StartPlayer(Clips().transport, second), kPlayerStarted);
    const size_t first_count = first->Count();
    // The first player has let go of its sink: its thread and its objects are gone.
    EXPECT_EQ(first.use_count(), 1);
    ASSERT_TRUE(second->WaitForCount(5, kPlayLimit));
    EXPECT_EQ(first->Count(), first_count);
}

}  // namespace
}  // namespace vidmill::test
