/*
 * Checks what ProbeMediaInfo reports for clips of known make, together with the helpers
 * StreamCodecName, DisplaySize and MediaInfoFields. The clips come from ReaderTestClips, from
 * GenerateClip writing into a TempDir, or, in one case, from a fixture in the source tree. Where a
 * probe should succeed, its return value is asserted before the record is read, so a failed open
 * stops the test instead of causing a run of misleading mismatches. DisplaySize and the field list
 * are also tested on records filled in by hand, which needs no media.
 */
#include "media/ProbeMediaInfo.h"

#include "GenerateClip.h"
#include "ReaderClips.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vidmill::test {
namespace {

TEST(ProbeMediaInfo, DescribesContainerVideoAndAudio) {
    MediaInfo info;
    ASSERT_EQ(ProbeMediaInfo(ReaderTestClips().clip, info), 0);
    EXPECT_EQ(info.formatName, "QuickTime / MOV");
    // The duration is in microseconds, so 2 s is 2000000. The tolerance of 50 ms leaves room for
    // audio that does not end exactly at 2 s: an AAC frame of 1024 samples lasts about 23 ms at
    // 44.1 kHz.
    EXPECT_NEAR(info.duration, 2000000.0, 50000.0);
    EXPECT_EQ(info.fileSize, static_cast<int64_t>(std::filesystem::file_size(ReaderTestClips().clip)));
    EXPECT_EQ(info.hasVideo, 1);
    EXPECT_EQ(info.videoCodec, "mpeg4");
    EXPECT_FLOAT_EQ(info.frameRate, 25.0f);
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 120);
    EXPECT_EQ(info.pixelFormat, "yuv420p");
    EXPECT_GT(info.videoBitRate, 0);
    EXPECT_EQ(info.hasAudio, 1);
    EXPECT_EQ(info.audioCodec, "aac");
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.sampleFormat, "fltp");
    // AAC has no stored sample width; 32 is the size of one decoded fltp sample.
    EXPECT_EQ(info.bitsPerSample, 32);
    EXPECT_GT(info.audioBitRate, 0);
    EXPECT_EQ(info.hasSubtitle, 0);
}

TEST(ProbeMediaInfo, TheLastStreamOfATypeWinsAndOtherTypesAreIgnored) {
    MediaInfo two;
    ASSERT_EQ(ProbeMediaInfo(ReaderTestClips().twoVideos, two), 0);
    // The file holds 160x120 first and 96x64 second, so these sizes show that a later video stream
    // overwrites what an earlier one left in the record.
    EXPECT_EQ(two.width, 96);
    EXPECT_EQ(two.height, 64);

    MediaInfo subtitled;
    ASSERT_EQ(ProbeMediaInfo(ReaderTestClips().subtitled, subtitled), 0);
    EXPECT_EQ(subtitled.hasSubtitle, 1);
    EXPECT_EQ(subtitled.subtitleCodec, "srt");  // the first decoder registered for SubRip

    // The timecode track is a data stream: not described, and no obstacle.
    MediaInfo timecoded;
    ASSERT_EQ(ProbeMediaInfo(ReaderTestClips().timecoded, timecoded), 0);
    EXPECT_EQ(timecoded.hasVideo, 1);
    EXPECT_EQ(timecoded.hasAudio, 0);
}

TEST(ProbeMediaInfo, AContainerWithoutDurationGivesZero) {
    MediaInfo info;
    ASSERT_EQ(ProbeMediaInfo(ReaderTestClips().rawVideo, info), 0);
    EXPECT_EQ(info.duration, 0.0);
    EXPECT_EQ(info.videoCodec, "h264");
}

TEST(ProbeMediaInfo, FilesThatCannotBeOpenedGiveMinusOneWithAReasonAndLeaveTheRecord) {
    TempDir dir;
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {"", "No such file or directory"},
        {(dir / "missing.mp4").string(), "No such file or directory"},
        {ReaderTestClips().garbage, "Invalid data found when processing input"},
        {dir.path().string(), ""},
    };
    for (const auto& c : cases) {
        MediaInfo info;
        // A marker value: a probe that cleared or partly filled the record before failing would
        // lose the 7.
        info.width = 7;
        std::string reason;
        EXPECT_EQ(ProbeMediaInfo(c.path, info, &reason), -1) << c.path;
        EXPECT_EQ(info.width, 7) << c.path;
        EXPECT_FALSE(reason.empty()) << c.path;
        // An empty expected text marks a case whose wording is not pinned, here the opening of a
        // directory. It must still give some reason, which the check above covers.
        if (c.reason[0] != '\0') {
            EXPECT_EQ(reason, c.reason) << c.path;
        }
    }
}

// Uncompressed PCM reports rate x channels x bits; other codecs their own bit rate.
TEST(ProbeMediaInfo, PcmBitRateFollowsFromTheSampleLayout) {
    TempDir dir;
    const struct {
        const char* codec;
        // The size of a decoded sample, which can differ from the stored one. pcm_s24le decodes
        // into 32-bit samples and pcm_alaw into 16-bit ones, while bitRate counts the stored 24
        // and 8 bits: 8000 x 2 x 24 = 384000 for the former.
        int bits;
        int bitRate;
    } cases[] = {
        {"pcm_s16le", 16, 8000 * 2 * 16}, {"pcm_u8", 8, 8000 * 2 * 8},    {"pcm_s24le", 32, 8000 * 2 * 24},
        {"pcm_f64le", 64, 8000 * 2 * 64}, {"pcm_alaw", 16, 8000 * 2 * 8}, {"pcm_s32le", 32, 8000 * 2 * 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        ClipSpec spec;
        // An empty codec name makes GenerateClip leave the video track out; a WAV file holds audio
        // only.
        spec.video_codec.clear();
        spec.audio_codec = c.codec;
        spec.sample_rate = 8000;
        spec.seconds = 0.2;
        const std::string path = (dir / (std::string(c.codec) + ".wav")).string();
        ASSERT_TRUE(GenerateClip(path, spec));
        MediaInfo info;
        ASSERT_EQ(ProbeMediaInfo(path, info), 0);
        EXPECT_EQ(info.audioCodec, c.codec);
        EXPECT_EQ(info.bitsPerSample, c.bits);
        EXPECT_EQ(info.audioBitRate, c.bitRate);
    }
}

TEST(StreamCodecName, FallsBackFromDecoderToDescriptorToTag) {
    const struct {
        AVCodecID id;
        // The tag matters only when the id gives no name. It is read from the lowest byte up:
        // 0x64636D74 holds 74 6D 63 64, the letters tmcd. In 0x01636D74 the last byte is not
        // printable, so the number alone is expected.
        unsigned tag;
        const char* name;
    } cases[] = {
        {AV_CODEC_ID_H264, 0, "h264"},
        {AV_CODEC_ID_MPEG2TS, 0, "mpeg2ts"},
        {AV_CODEC_ID_DVD_NAV, 0, "dvd_nav_packet"},
        {AV_CODEC_ID_NONE, 0x64636D74, "tmcd / 0x64636D74"},
        {AV_CODEC_ID_NONE, 0x01636D74, "0x1636d74"},
        {AV_CODEC_ID_NONE, 0, "0x0000"},
    };
    for (const auto& c : cases) {
        AVCodecParameters parameters{};
        parameters.codec_id = c.id;
        parameters.codec_tag = c.tag;
        EXPECT_EQ(StreamCodecName(parameters), c.name) << c.name;
    }
}

// Turned, anamorphic and HDR sources: the probe reads the display matrix, the
// pixel shape and the colour tags, and the displayed size follows from them.
TEST(ProbeMediaInfo, DescribesTurnPixelShapeAndColours) {
    TempDir dir;
    ClipSpec portrait;
    portrait.width = 160;
    portrait.height = 96;
    portrait.seconds = 0.2;
    portrait.audio_codec.clear();
    portrait.display_turn = 270.0;
    ASSERT_TRUE(GenerateClip(dir / "portrait.mp4", portrait));
    MediaInfo turned;
    ASSERT_EQ(ProbeMediaInfo((dir / "portrait.mp4").string(), turned), 0);
    EXPECT_EQ(turned.rotation, 270);
    EXPECT_EQ(turned.mirrored, 0);
    // The stored picture stays 160x96; only the quarter turn in the display matrix swaps the
    // sides.
    EXPECT_EQ(DisplaySize(turned).width, 96);
    EXPECT_EQ(DisplaySize(turned).height, 160);
    EXPECT_EQ(turned.bitDepth, 8);

    // The copy keeps the audio switched off, but it also brings the turn along, which has to be
    // cleared or the displayed sides would be swapped.
    ClipSpec hdv = portrait;
    hdv.display_turn = 0.0;
    hdv.width = 1440;
    hdv.height = 1080;
    hdv.seconds = 0.08;
    hdv.sample_aspect_num = 4;
    hdv.sample_aspect_den = 3;
    ASSERT_TRUE(GenerateClip(dir / "hdv.mp4", hdv));
    MediaInfo anamorphic;
    ASSERT_EQ(ProbeMediaInfo((dir / "hdv.mp4").string(), anamorphic), 0);
    EXPECT_EQ(anamorphic.sampleAspectNum, 4);
    EXPECT_EQ(anamorphic.sampleAspectDen, 3);
    EXPECT_EQ(DisplaySize(anamorphic).width, 1920);
    EXPECT_EQ(DisplaySize(anamorphic).height, 1080);

    ClipSpec hlg = portrait;
    hlg.display_turn = 0.0;
    hlg.width = 64;
    hlg.height = 64;
    hlg.video_codec = "libx265";
    hlg.pixel_format = "yuv420p10le";
    // This flag also makes SetUpVideo write the colour tags checked below. The pixel format above
    // has to be yuv420p10le, because FillHlgPatches refuses any other and GenerateClip would then
    // fail.
    hlg.hlg_patches = true;
    ASSERT_TRUE(GenerateClip(dir / "hlg.mp4", hlg));
    MediaInfo hdr;
    ASSERT_EQ(ProbeMediaInfo((dir / "hlg.mp4").string(), hdr), 0);
    EXPECT_EQ(hdr.bitDepth, 10);
    EXPECT_EQ(hdr.colorPrimaries, "bt2020");
    EXPECT_EQ(hdr.colorTransfer, "arib-std-b67");
    EXPECT_EQ(hdr.colorMatrix, "bt2020nc");
    EXPECT_EQ(hdr.colorRange, "tv");
    EXPECT_EQ(HdrKind(hdr), "HLG");
}

// A colour tag holding a number the libraries do not name (primaries 205, in a
// stream found by fuzzing) is shown as empty, like an unspecified one; the
// named tags beside it are shown.
TEST(ProbeMediaInfo, AColourTagTheLibrariesDoNotNameIsShownEmpty) {
    MediaInfo info;
    // VIDMILL_SOURCE_DIR has to expand to a string literal, because it is joined to the path by
    // literal concatenation.
    ASSERT_EQ(ProbeMediaInfo(VIDMILL_SOURCE_DIR "/tests/transcoder/fixtures/colour-primaries-205.m4v", info), 0);
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.colorPrimaries, "");
    EXPECT_EQ(info.colorTransfer, "smpte170m");
    EXPECT_EQ(info.colorMatrix, "gbr");
    EXPECT_EQ(info.colorRange, "pc");
}

// The displayed size: the width stretched by the pixel shape and rounded to even,
// the sides swapped for a quarter turn; shapes no source has count as square.
TEST(MediaInfoDisplaySize, StretchesTurnsAndIgnoresAbsurdShapes) {
    struct Case {
        // The shown sizes are those after the turn. 720x480 with 32:27 pixels is first stretched
        // to 854x480 and then, at 90 degrees, shown as 480x854.
        int width, height, num, den, rotation;
        int shown_width, shown_height;
    };
    const Case cases[] = {
        {720, 576, 64, 45, 0, 1024, 576},  // 16:9 PAL disc
        {720, 576, 16, 15, 0, 768, 576},   // 4:3 PAL disc
        {1440, 1080, 4, 3, 0, 1920, 1080},  // HDV
        {720, 480, 32, 27, 90, 480, 854},  // 16:9 NTSC, on its side: 853.3 rounded to even
        {161, 120, 1, 1, 0, 161, 120},     // square pixels keep an odd width
        {640, 360, 0, 1, 270, 360, 640},
        {640, 360, 1000, 1, 0, 640, 360},
        {640, 360, -4, 3, 0, 640, 360},
    };
    for (const Case& c : cases) {
        MediaInfo info;
        info.width = c.width;
        info.height = c.height;
        info.sampleAspectNum = c.num;
        info.sampleAspectDen = c.den;
        info.rotation = c.rotation;
        const PictureSize shown = DisplaySize(info);
        EXPECT_EQ(shown.width, c.shown_width) << c.width << "x" << c.height << " " << c.num << ":" << c.den;
        EXPECT_EQ(shown.height, c.shown_height) << c.width << "x" << c.height << " " << c.num << ":" << c.den;
    }
}

TEST(MediaInfoFields, ListsEveryFieldWithPointDecimals) {
    MediaInfo info;
    info.frameRate = 29.97f;
    info.duration = 2000000.0;
    info.formatName = "Matroska / WebM";
    const auto fields = MediaInfoFields(info);
    // The count and the indices below are fixed, so adding a field means changing this number, and
    // inserting one near the front moves the entries checked by position.
    ASSERT_EQ(fields.size(), 33u);
    EXPECT_STREQ(fields[0].key, "duration");
    // Whole numbers come out without decimals and without an exponent; a default stream would
    // print this one as 2e+06.
    EXPECT_EQ(fields[0].value, "2000000");
    EXPECT_EQ(fields[2].value, "Matroska / WebM");
    EXPECT_FALSE(fields[2].number);
    EXPECT_STREQ(fields[5].key, "frameRate");
    EXPECT_EQ(fields[5].value, "29.97");
    EXPECT_STREQ(fields.back().key, "subtitleCodec");
}

}  // namespace
}  // namespace vidmill::test
