/*
 * Runs WriteFirstFrameBitmap on generated clips, then reads the written BMP back with a small
 * parser and checks its size, depth and top-left pixel. That one pixel is enough to tell the
 * orientation, since the test picture has a white bar at its left edge and a dark one at the other
 * end. Results are 0 for success and -1 for failure. Most clips come from the shared set; the
 * turned and sound-only ones are made by the tests that need them.
 */
#include "media/FirstFrameBitmap.h"

#include "GenerateClip.h"
#include "ReaderClips.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace vidmill::test {
namespace {

// Each byte goes through uint8_t first, so that one of 0x80 or more is not sign-extended over the
// others. The bytes 80 02 00 00 give 0x280 = 640. The last cast lets a height come out negative.
// The caller must make sure that at + 3 lies inside bytes.
int32_t LittleEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    }
    return static_cast<int32_t>(value);
}

struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    // B, G, R of the top-left pixel.
    int blue = 0, green = 0, red = 0;
};

// Returns an all-zero Bitmap if the file is shorter than the 14-byte file header plus the 40-byte
// info header, or does not start with "BM". The size checks in the tests then fail without a read
// past the end.
Bitmap ReadBitmap(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    Bitmap bitmap;
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) {
        return bitmap;
    }
    bitmap.width = LittleEndian32(bytes, 18);
    const int32_t height = LittleEndian32(bytes, 22);
    // The sign only tells the row order, so it is dropped here and looked up again for the top
    // row.
    bitmap.height = std::abs(height);
    bitmap.bitsPerPixel = static_cast<uint8_t>(bytes[28]) | static_cast<uint8_t>(bytes[29]) << 8;
    // BMP rows are padded to a multiple of four bytes: a width of 639 takes 1917 bytes and is
    // stored as 1920, while 96 takes 288 and needs no padding.
    const size_t stride = static_cast<size_t>((bitmap.width * 3 + 3) / 4 * 4);
    const size_t pixels = static_cast<size_t>(LittleEndian32(bytes, 10));
    // Rows run from the bottom up when the height is positive.
    const size_t top = height > 0 ? pixels + stride * static_cast<size_t>(bitmap.height - 1) : pixels;
    // The colours stay 0 when the file ends before the top-left pixel.
    if (top + 3 <= bytes.size()) {
        bitmap.blue = static_cast<uint8_t>(bytes[top]);
        bitmap.green = static_cast<uint8_t>(bytes[top + 1]);
        bitmap.red = static_cast<uint8_t>(bytes[top + 2]);
    }
    return bitmap;
}

TEST(WriteFirstFrameBitmap, WritesTheFirstPictureWithTheWidthRoundedUpToFour) {
    TempDir dir;
    const std::string target = (dir / "narrow.bmp").string();
    ASSERT_EQ(WriteFirstFrameBitmap(ReaderTestClips().narrow, target), 0);
    const Bitmap bitmap = ReadBitmap(target);
    EXPECT_EQ(bitmap.width, 640);
    EXPECT_EQ(bitmap.height, 48);
    EXPECT_EQ(bitmap.bitsPerPixel, 24);
    // The first colour bar is white.
    EXPECT_GT(bitmap.blue, 200);
    EXPECT_GT(bitmap.green, 200);
    EXPECT_GT(bitmap.red, 200);
}

// A clip stored on its side is shown upright: a quarter turn clockwise puts the
// stored left edge (the white bar) on top, the other way round puts it at the bottom.
TEST(WriteFirstFrameBitmap, TurnsThePictureByItsDisplayMatrix) {
    TempDir dir;
    // Both turns use the same file names, so the second pass overwrites the clip and the bitmap of
    // the first.
    for (const double turn : {90.0, 270.0}) {
        ClipSpec spec;
        spec.width = 160;
        spec.height = 96;
        spec.seconds = 0.2;
        spec.audio_codec.clear();
        spec.display_turn = turn;
        const std::string clip = (dir / "portrait.mp4").string();
        ASSERT_TRUE(GenerateClip(clip, spec));
        const std::string target = (dir / "portrait.bmp").string();
        ASSERT_EQ(WriteFirstFrameBitmap(clip, target), 0);
        const Bitmap bitmap = ReadBitmap(target);
        // Either quarter turn swaps the sides: 160x96 stored becomes 96x160 shown.
        EXPECT_EQ(bitmap.width, 96) << turn;
        EXPECT_EQ(bitmap.height, 160) << turn;
        if (turn == 90.0) {
            EXPECT_GT(bitmap.green, 200) << "white on top";
        } else {
            EXPECT_LT(bitmap.green, 60) << "the dark bar on top";
        }
    }
}

TEST(WriteFirstFrameBitmap, TakesTheLastVideoStreamAndReplacesTheTarget) {
    TempDir dir;
    const std::string target = (dir / "two.bmp").string();
    // The old content is longer than the 18,486 bytes of the new picture, so a target that was
    // overwritten but not cut short would fail the size check below.
    WriteFileBytes(target, std::string(100000, 'x'));
    ASSERT_EQ(WriteFirstFrameBitmap(ReaderTestClips().twoVideos, target), 0);
    const Bitmap bitmap = ReadBitmap(target);
    EXPECT_EQ(bitmap.width, 96);
    EXPECT_EQ(bitmap.height, 64);
    EXPECT_EQ(std::filesystem::file_size(target), 54u + 96u * 3u * 64u);
}

TEST(WriteFirstFrameBitmap, FailsWithoutAPictureOrAWritableTarget) {
    TempDir dir;
    // With the video codec cleared the file holds sound only: it opens as media but has no picture
    // to take.
    ClipSpec tone;
    tone.video_codec.clear();
    tone.seconds = 0.5;
    const std::string sound = (dir / "tone.m4a").string();
    ASSERT_TRUE(GenerateClip(sound, tone));
    EXPECT_EQ(WriteFirstFrameBitmap(sound, (dir / "a.bmp").string()), -1);
    // The failed call must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.bmp"));
    EXPECT_EQ(WriteFirstFrameBitmap(ReaderTestClips().garbage, (dir / "b.bmp").string()), -1);
    EXPECT_EQ(WriteFirstFrameBitmap((dir / "missing.mp4").string(), (dir / "c.bmp").string()), -1);
    // The clip is good here, so the missing parent folder is what makes the call fail.
    EXPECT_EQ(WriteFirstFrameBitmap(ReaderTestClips().clip, (dir / "no folder" / "d.bmp").string()), -1);
}

}  // namespace
}  // namespace vidmill::test
