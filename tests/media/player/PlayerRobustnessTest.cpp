#include "PlayerTestSupport.h"
#include "media/player/Player.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <random>
#include <thread>

namespace vidmill::test {
namespace {

constexpr milliseconds kPlayLimit{15000};

struct BadInput {
    const char* name;
    std::string (*make)(const TempDir& dir);  // the file to play
    int64_t seek_us;                          // a seek after the start; -1 for none
    const char* message;                      // expected on standard error; nullptr: nothing at all
};

std::string Missing(const TempDir& dir) { return (dir / "missing.mp4").string(); }

std::string Garbage(const TempDir& dir) {
    const auto path = dir / "garbage.avi";
    WriteFileBytes(path, std::string(4096, '\x5a'));
    return path.string();
}

std::string SubtitlesOnly(const TempDir&) { return Clips().subtitles; }

// The transport stream cut in the middle of a packet, a third of the way in.
std::string EndsEarly(const TempDir& dir) {
    const auto path = dir / "cut.ts";
    const std::string bytes = ReadFileBytes(Clips().transport);
    WriteFileBytes(path, bytes.substr(0, bytes.size() / 3 + 50));
    return path.string();
}

std::string Whole(const TempDir&) { return Clips().video; }

void PrintTo(const BadInput& input, std::ostream* os) { *os << input.name; }

class PlayerBadInputTest : public PlayerTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(PlayerBadInputTest, PositionStopsAdvancingAndTheStopIsInTime) {
    const BadInput& input = GetParam();
    const std::string path = input.make(dir_);
    auto sink = std::make_shared<RecordingSink>();
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(StartPlayer(path, sink), kPlayerStarted);
    if (input.seek_us >= 0) {
        ASSERT_TRUE(sink->WaitForCount(2, kPlayLimit));
        SeekPlayer(input.seek_us);
    }
    // Once the position holds for 300 ms it has stopped for good.
    int64_t last = -2;
    auto settled = [&] {
        int64_t position = 0;
        EXPECT_EQ(GetPlayerPosition(position), 0);
        std::this_thread::sleep_for(milliseconds(300));
        const bool same = position == last;
        last = position;
        return same;
    };
    EXPECT_TRUE(WaitUntil(settled, kPlayLimit));
    EXPECT_TRUE(StopPlayer());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    if (input.message == nullptr) {
        EXPECT_EQ(errors, "");  // a file that just ends, or a seek past its end, is no error
    } else {
        EXPECT_NE(errors.find(input.message), std::string::npos) << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerBadInputTest,
    ::testing::Values(BadInput{"Missing", Missing, -1, "No such file or directory"},
                      BadInput{"Garbage", Garbage, -1, "garbage.avi: "},
                      BadInput{"NoAudioOrVideo", SubtitlesOnly, -1, "only.srt: could not open codecs"},
                      BadInput{"EndsEarly", EndsEarly, -1, nullptr},
                      BadInput{"SeekPastTheEnd", Whole, 60000000, nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

// A sink that stops the player's thread inside ShowPicture until released.
class BlockingSink : public IFrameSink {
public:
    ScreenSize GetScreenSize() override { return {}; }
    void ShowPicture(const PlayerPicture&) override {
        ++calls;
        entered.set_value();  // only the first call gets here: it never returns before release
        release_future.wait();
    }
    std::atomic<int> calls{0};
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> release_future = release.get_future().share();
};

TEST_F(PlayerTest, PlayerThatDoesNotEndInTimeIsAbandonedAndEndsLater) {
    auto stuck = std::make_shared<BlockingSink>();
    ASSERT_EQ(StartPlayer(Clips().video, stuck), kPlayerStarted);
    ASSERT_EQ(stuck->entered.get_future().wait_for(kPlayLimit), std::future_status::ready);

    EXPECT_FALSE(StopPlayer());
    int64_t position = 0;
    EXPECT_EQ(GetPlayerPosition(position), -1);

    // The next player plays, sound and all, while the abandoned one still hangs.
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_EQ(StartPlayer(Clips().video, sink), kPlayerStarted);
    EXPECT_TRUE(sink->WaitForCount(5, kPlayLimit));
    EXPECT_TRUE(StopPlayer());

    // Released, the abandoned player paints nothing more, ends and lets go of its sink.
    stuck->release.set_value();
    EXPECT_TRUE(WaitUntil([&] { return stuck.use_count() == 1; }, kPlayLimit));
    EXPECT_EQ(stuck->calls, 1);
}

// Compared with the handlers the program had before: a program started in the
// background may have SIGINT ignored from the start.
TEST_F(PlayerTest, SoundLeavesTheProgramsSignalsAlone) {
    const int signals[2] = {SIGINT, SIGTERM};
    struct sigaction before[2] {};
    for (int i = 0; i < 2; ++i) ASSERT_EQ(sigaction(signals[i], nullptr, &before[i]), 0);
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_EQ(StartPlayer(Clips().tone, sink), kPlayerStarted);
    for (int i = 0; i < 2; ++i) {
        struct sigaction after {};
        ASSERT_EQ(sigaction(signals[i], nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << "signal " << signals[i];
    }
}

TEST_F(PlayerTest, StormsOfCommandsNeverDeadlock) {
    std::mt19937 random(14);
    const std::string clips[] = {Clips().video, Clips().tone, Clips().transport};
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 16; ++round) {
        auto sink = std::make_shared<RecordingSink>(ScreenSize{64, 48});
        ASSERT_EQ(StartPlayer(clips[random() % 3], sink), kPlayerStarted);
        for (int step = 0; step < 6; ++step) {
            switch (random() % 6) {
            case 0: PausePlayer(); break;
            case 1: ResumePlayer(); break;
            case 2: SeekPlayer(static_cast<int64_t>(random() % 2500000)); break;
            case 3: RequestSnapshot((dir_ / ("snap" + std::to_string(round) + ".bmp")).string()); break;
            case 4: SetPlayerVolume(static_cast<int>(random() % 101)); SetPlayerMute(random() % 2 == 0); break;
            default: {
                int64_t position = 0;
                GetPlayerPosition(position);
            }
            }
            std::this_thread::sleep_for(milliseconds(random() % 15));
        }
        if (round % 3 == 0) {
            EXPECT_TRUE(StopPlayer()) << "round " << round;
        }
    }
    EXPECT_TRUE(StopPlayer());
    SetPlayerMute(false);
    // Starting a player stops the one before: none of them was abandoned.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("abandoned"), std::string::npos) << errors;
}

}  // namespace
}  // namespace vidmill::test
