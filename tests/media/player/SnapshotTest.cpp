#include "GenerateClip.h"
#include "PlayerTestSupport.h"
#include "media/player/Player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <thread>

namespace vidmill::test {
namespace {

constexpr milliseconds kPlayLimit{15000};

struct Bitmap {
    int width = 0;
    int height = 0;   // rows stored bottom-up
    std::vector<uint8_t> bgr;  // top-down, 3 bytes a pixel
};

int32_t ReadInt32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(value);
}

// A 24-bit BMP file as written by the BMP encoder.
Bitmap ReadBitmap(const std::filesystem::path& path) {
    const std::string bytes = ReadFileBytes(path);
    Bitmap bitmap;
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return bitmap;
    const auto offset = static_cast<size_t>(ReadInt32(bytes, 10));
    bitmap.width = ReadInt32(bytes, 18);
    bitmap.height = ReadInt32(bytes, 22);
    if (ReadInt32(bytes, 28) >> 16 != 0 || (ReadInt32(bytes, 28) & 0xFFFF) != 24) return {};
    const auto row = static_cast<size_t>((bitmap.width * 3 + 3) / 4 * 4);
    if (bitmap.width <= 0 || bitmap.height <= 0 || bytes.size() < offset + row * static_cast<size_t>(bitmap.height)) {
        return {};
    }
    for (int y = bitmap.height - 1; y >= 0; --y) {
        const char* line = bytes.data() + offset + row * static_cast<size_t>(y);
        bitmap.bgr.insert(bitmap.bgr.end(), line, line + bitmap.width * 3);
    }
    return bitmap;
}

// Mean difference per colour value between a bitmap and a shown picture of the same size.
double Difference(const Bitmap& bitmap, const RecordingSink::Shown& shown) {
    double total = 0;
    const size_t pixels = bitmap.bgr.size() / 3;
    for (size_t i = 0; i < pixels; ++i) {
        for (size_t c = 0; c < 3; ++c) total += std::abs(bitmap.bgr[i * 3 + c] - shown.pixels[i * 4 + c]);
    }
    return total / static_cast<double>(pixels * 3);
}

struct Match {
    size_t index = 0;
    double difference = std::numeric_limits<double>::max();
};

// The shown picture of the bitmap's size that is most like it.
Match ClosestShown(const Bitmap& bitmap, const std::vector<RecordingSink::Shown>& shown) {
    Match best;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].rect.width != bitmap.width || shown[i].rect.height != bitmap.height) continue;
        const double difference = Difference(bitmap, shown[i]);
        if (difference < best.difference) best = {i, difference};
    }
    return best;
}

// The mean of B, G and R over rows [top, bottom) of a shown picture.
double MeanLevel(const RecordingSink::Shown& shown, int top, int bottom) {
    double sum = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < shown.rect.width; ++x) {
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(shown.rect.width) + static_cast<size_t>(x)) * 4;
            sum += shown.pixels[at] + shown.pixels[at + 1] + shown.pixels[at + 2];
        }
    }
    return sum / (3.0 * (bottom - top) * shown.rect.width);
}

using SnapshotTest = PlayerTest;

TEST_F(SnapshotTest, OnePendingSnapshotIsWrittenWithTheNextPictureAtTheCodedSize) {
    const auto first = dir_ / "Holiday (1).bmp";
    const auto ignored = dir_ / "Holiday (2).bmp";
    const auto later = dir_ / "Holiday (3).bmp";
    EXPECT_EQ(RequestSnapshot(first.string()), -1) << "no player yet";

    // The screen is unknown, so pictures show at the video's size and compare with the file.
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_EQ(StartPlayer(Clips().video, sink), kPlayerStarted);
    ASSERT_TRUE(sink->WaitForCount(5, kPlayLimit));
    PausePlayer();
    const size_t paused_count = sink->WaitForQuiet(milliseconds(200));  // what was decoded shows

    EXPECT_EQ(RequestSnapshot(first.string()), 0);
    EXPECT_EQ(RequestSnapshot(ignored.string()), 0);  // one is pending: ignored
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(first)) << "written while no picture was shown";
    ResumePlayer();
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(first); }, kPlayLimit));
    ASSERT_TRUE(sink->WaitForCount(paused_count + 1, kPlayLimit));

    const Bitmap bitmap = ReadBitmap(first);
    ASSERT_EQ(bitmap.width, 160);
    ASSERT_EQ(bitmap.height, 120);
    // The file holds the first picture shown after the request, not a neighbour.
    const Match best = ClosestShown(bitmap, sink->Pictures());
    EXPECT_EQ(best.index, paused_count);
    EXPECT_LT(best.difference, 3.0);

    // Once written, the next request is taken; the ignored one never was.
    EXPECT_EQ(RequestSnapshot(later.string()), 0);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(later); }, kPlayLimit));
    EXPECT_FALSE(std::filesystem::exists(ignored));
}

// Once the last picture has shown, a request is refused (a pending one would wait for
// good and block every later one); a seek back brings pictures, and snapshots, back.
TEST_F(SnapshotTest, VideoShownToTheEndRefusesSnapshotsUntilSoughtBack) {
    const auto at_end = dir_ / "end.bmp";
    const auto after_seek = dir_ / "after seek.bmp";
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_EQ(StartPlayer(Clips().silent, sink), kPlayerStarted);
    ASSERT_TRUE(sink->WaitForCount(2, kPlayLimit));
    SeekPlayer(1700000);
    auto reached_end = [&] { return sink->Count() > 0 && sink->Pictures().back().time_us == 1960000; };
    ASSERT_TRUE(WaitUntil(reached_end, kPlayLimit));
    const size_t at_end_count = sink->WaitForQuiet(milliseconds(150));

    EXPECT_TRUE(WaitUntil([&] { return RequestSnapshot(at_end.string()) == -1; }, kPlayLimit));
    int64_t position = 0;
    EXPECT_EQ(GetPlayerPosition(position), 0) << "refused, yet the player runs";

    // Asked for at once after the seek, before the player has carried it out.
    SeekPlayer(500000);
    EXPECT_EQ(RequestSnapshot(after_seek.string()), 0);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(after_seek); }, kPlayLimit));
    ASSERT_TRUE(sink->WaitForCount(at_end_count + 1, kPlayLimit));
    const auto shown = sink->Pictures();
    const Match best = ClosestShown(ReadBitmap(after_seek), shown);
    EXPECT_EQ(best.index, at_end_count) << "the first picture after the seek";
    EXPECT_LT(shown[at_end_count].time_us, 1000000);
    EXPECT_FALSE(std::filesystem::exists(at_end));
}

struct WithoutVideo {
    const char* name;
    std::string (*make)(const TempDir& dir);  // the file to play
};

void PrintTo(const WithoutVideo& file, std::ostream* os) { *os << file.name; }

std::string Tone(const TempDir&) { return Clips().tone; }
std::string Missing(const TempDir& dir) { return (dir / "missing.mp4").string(); }

class SnapshotWithoutVideoTest : public PlayerTest, public ::testing::WithParamInterface<WithoutVideo> {};

// A playback without video never shows a picture to snap: the request is refused once
// the player has opened the file, and one taken on before that is dropped with a line
// on standard error, so it blocks nothing.
TEST_P(SnapshotWithoutVideoTest, SnapshotIsRefusedAndBlocksNothing) {
    const auto early = dir_ / "early.bmp";
    const auto later = dir_ / "later.bmp";
    auto sink = std::make_shared<RecordingSink>(ScreenSize{64, 48});
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(StartPlayer(GetParam().make(dir_), sink), kPlayerStarted);
    const int early_answer = RequestSnapshot(early.string());  // the file may not be open yet
    const bool refused = WaitUntil([&] { return RequestSnapshot(later.string()) == -1; }, kPlayLimit);
    std::this_thread::sleep_for(milliseconds(200));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(refused);
    EXPECT_EQ(RequestSnapshot(later.string()), -1);
    int64_t position = -1;
    EXPECT_EQ(GetPlayerPosition(position), 0) << "refused, yet the player runs";
    EXPECT_EQ(position, 0);
    if (early_answer == 0) {
        EXPECT_NE(errors.find("early.bmp: no picture to come"), std::string::npos) << errors;
    }
    EXPECT_FALSE(std::filesystem::exists(early));
    EXPECT_FALSE(std::filesystem::exists(later));
}

INSTANTIATE_TEST_SUITE_P(Files, SnapshotWithoutVideoTest,
                         ::testing::Values(WithoutVideo{"SoundOnly", Tone}, WithoutVideo{"CannotBeOpened", Missing}),
                         [](const auto& param) { return std::string(param.param.name); });

// A phone clip stored 160x96 on its side with a display matrix that turns it clockwise:
// the player shows it 96x160 with the stored picture's left edge (the white bar) on top,
// as the converter writes it, and the snapshot is the shown picture.
TEST_F(SnapshotTest, TurnedClipIsShownAndSnappedUpright) {
    ClipSpec spec;
    spec.width = 160;
    spec.height = 96;
    spec.seconds = 1.0;
    spec.audio_codec.clear();
    spec.display_turn = 90.0;
    const auto clip = dir_ / "portrait.mp4";
    ASSERT_TRUE(GenerateClip(clip, spec));
    const auto snapshot = dir_ / "portrait.bmp";

    auto sink = std::make_shared<RecordingSink>();
    ASSERT_EQ(StartPlayer(clip.string(), sink), kPlayerStarted);
    ASSERT_TRUE(sink->WaitForCount(3, kPlayLimit));
    EXPECT_EQ(RequestSnapshot(snapshot.string()), 0);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(snapshot); }, kPlayLimit));
    const size_t shown_by_then = sink->Count();
    ASSERT_TRUE(sink->WaitForCount(shown_by_then + 1, kPlayLimit));
    StopPlayer();

    const auto shown = sink->Pictures();
    const RecordingSink::Shown& first = shown.front();
    EXPECT_EQ(first.time_us, 0);
    EXPECT_EQ(first.rect.width, 96);
    EXPECT_EQ(first.rect.height, 160);
    EXPECT_GT(MeanLevel(first, 0, 16), 200.0) << "the white bar on top";
    EXPECT_LT(MeanLevel(first, 144, 160), 60.0) << "the dark bar at the bottom";

    const Bitmap bitmap = ReadBitmap(snapshot);
    ASSERT_EQ(bitmap.width, 96);
    ASSERT_EQ(bitmap.height, 160);
    EXPECT_LT(ClosestShown(bitmap, shown).difference, 3.0);
}

}  // namespace
}  // namespace vidmill::test
