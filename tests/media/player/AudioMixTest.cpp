#include "PlayerTestSupport.h"
#include "media/player/Player.h"
#include "media/player/PlayerVolume.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace vidmill::test {
namespace {

constexpr int kBlockFrames = 1024;  // one audio callback
constexpr int kFullPeak = 12000;    // the tone's peak

// What one callback's worth of output sounded like.
enum Level { kFull = 'F', kHalf = 'H', kSilent = 'Z', kOther = '?' };

Level Classify(int peak) {
    if (peak == 0) return kSilent;
    if (std::abs(peak - kFullPeak) < kFullPeak / 20) return kFull;
    if (std::abs(peak - kFullPeak / 2) < kFullPeak / 20) return kHalf;
    return kOther;
}

// The levels of the recorded output, one letter per run of equal blocks, without the
// blocks that mixed two levels.
std::string Levels(const std::string& raw) {
    std::string levels;
    const size_t block = kBlockFrames * 2 * sizeof(int16_t);
    for (size_t at = 0; at + block <= raw.size(); at += block) {
        int peak = 0;
        for (size_t i = at; i < at + block; i += 2) {
            int16_t sample = 0;
            std::memcpy(&sample, raw.data() + i, 2);
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        const auto level = static_cast<char>(Classify(peak));
        if (level != kOther && (levels.empty() || levels.back() != level)) levels += level;
    }
    return levels;
}

// SDL's disk driver writes what the device plays into a file, at the pace of real sound.
class AudioMixTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    }
    void TearDown() override {
        PlayerTest::TearDown();
        SetPlayerMute(false);
        SetMixVolume(kMaxMixVolume);
        unsetenv("SDL_DISKAUDIOFILE");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    const std::string output_ = (dir_ / "played.raw").string();
};

TEST_F(AudioMixTest, VolumeAndMuteReachTheMixer) {
    EXPECT_EQ(SetPlayerVolume(100), -1) << "no player yet";
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_EQ(StartPlayer(Clips().tone, sink), kPlayerStarted);
    ASSERT_EQ(SetPlayerVolume(80), 0);
    EXPECT_EQ(MixVolume(), 102);
    ASSERT_EQ(SetPlayerVolume(100), 0);
    EXPECT_EQ(MixVolume(), kMaxMixVolume);
    std::this_thread::sleep_for(milliseconds(250));
    ASSERT_EQ(SetPlayerVolume(50), 0);
    std::this_thread::sleep_for(milliseconds(250));
    SetPlayerMute(true);
    std::this_thread::sleep_for(milliseconds(250));
    SetPlayerMute(false);  // back to the last volume
    std::this_thread::sleep_for(milliseconds(250));
    ASSERT_TRUE(StopPlayer());

    const std::string levels = Levels(ReadFileBytes(output_));
    // Silence may open and close the recording (before the first samples, after the end).
    EXPECT_NE(levels.find("FHZH"), std::string::npos) << levels;
}

}  // namespace
}  // namespace vidmill::test
