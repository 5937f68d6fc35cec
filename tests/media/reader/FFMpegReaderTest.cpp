/*
 * Checks the reader that hands out decoded pictures and sound from a media file, using small
 * generated clips. A test sets a path, may preset the output, opens the reader and pulls data
 * stream by stream through two helpers that gather the byte count and times of one read. Zero
 * bytes mean that a stream has nothing more to give, and times are in microseconds. The tests also
 * pin down what is kept across closing, failed opening and reads of other streams.
 */
#include "media/FFMpegReader.h"

#include "GenerateClip.h"
#include "ReaderClips.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vidmill::test {
namespace {

// The outcome of one read. The times begin at 0, so they are defined even if the reader leaves
// them alone when it returns no bytes.
struct Read {
    int bytes = 0;
    int64_t start = 0;
    int64_t end = 0;
};

Read ReadVideo(FFMpegReader& reader, int stream, std::vector<uint8_t>& buffer) {
    Read read;
    read.bytes = reader.ReadVideo(stream, buffer.data(), static_cast<int>(buffer.size()), &read.start, &read.end);
    return read;
}

// The size is passed apart from the buffer so that a test can ask for less than the buffer holds;
// it must not exceed buffer.size().
Read ReadAudio(FFMpegReader& reader, int stream, std::vector<uint8_t>& buffer, int size) {
    Read read;
    read.bytes = reader.ReadAudio(stream, buffer.data(), size, &read.start, &read.end);
    return read;
}

TEST(FFMpegReader, OpensAndCompletesTheOutputFromTheFile) {
    FFMpegReader reader;
    // These are status codes and not booleans: 0 means open and -1 means closed.
    EXPECT_EQ(reader.IsOpen(), -1);
    EXPECT_EQ(reader.GetStreamCount(), 0);
    EXPECT_EQ(reader.GetStreamType(0), -1);
    reader.SetPath(ReaderTestClips().clip);
    ASSERT_EQ(reader.Open(), 0);
    EXPECT_EQ(reader.IsOpen(), 0);
    EXPECT_EQ(reader.GetStreamCount(), 2);
    EXPECT_EQ(reader.GetStreamType(0), 0);
    EXPECT_EQ(reader.GetStreamType(1), 1);
    EXPECT_EQ(reader.GetStreamType(2), -1);
    EXPECT_EQ(reader.videoStream(), 0);
    EXPECT_EQ(reader.audioStream(), 1);
    EXPECT_EQ(reader.GetPixelFormat(0), 30);
    EXPECT_EQ(reader.GetWidth(0), 160);
    EXPECT_EQ(reader.GetHeight(0), 120);
    EXPECT_DOUBLE_EQ(reader.GetFrameRate(0), 25.0);
    // The argument is not the file's stream index: stream 0 is the picture here, yet the sound's
    // layout is returned for 0.
    EXPECT_EQ(reader.GetChannels(0), 2);
    EXPECT_EQ(reader.GetBitsPerSample(0), 32);
    EXPECT_EQ(reader.GetSampleRate(0), 44100);
    // The tolerance of 50 ms leaves room for AAC, which codes sound in whole frames of about 23 ms
    // and so need not end exactly at 2 s.
    EXPECT_NEAR(static_cast<double>(reader.GetDuration()), 2000000.0, 50000.0);
}

// Reading both streams in step, as an encoder does: every picture, in order, 40 ms
// apart; the sound's clock runs on without gaps and adds up to the clip's length.
TEST(FFMpegReader, DeliversEveryPictureAndTheWholeSoundInOrder) {
    FFMpegReader reader;
    reader.SetPath(ReaderTestClips().clip);
    ASSERT_EQ(reader.Open(), 0);
    std::vector<uint8_t> picture(160 * 120 * 4);
    std::vector<uint8_t> sound(FFMpegReader::kDecodeCapacity);
    int pictures = 0;
    // Lies below any valid start, so that a first picture at time 0 passes the strict comparison.
    int64_t last_start = -1;
    int64_t sound_end = 0;
    int64_t sound_bytes = 0;
    bool video_done = false;
    bool audio_done = false;
    while (!video_done || !audio_done) {
        // The streams may end at different turns of the loop, so each has its own flag and is left
        // alone once it has returned 0 bytes.
        if (!video_done) {
            const Read read = ReadVideo(reader, 0, picture);
            video_done = read.bytes == 0;
            if (!video_done) {
                EXPECT_EQ(read.bytes, 160 * 120 * 4);
                EXPECT_GT(read.start, last_start);
                EXPECT_EQ(read.end - read.start, 40000);
                if (pictures == 0) {
                    // The first colour bar is white (B, G, R, A in memory).
                    EXPECT_GT(picture[0], 200);
                    EXPECT_GT(picture[1], 200);
                    EXPECT_GT(picture[2], 200);
                    EXPECT_EQ(picture[3], 255);
                }
                last_start = read.start;
                ++pictures;
            }
        }
        if (!audio_done) {
            const Read read = ReadAudio(reader, 1, sound, static_cast<int>(sound.size()));
            audio_done = read.bytes == 0;
            if (!audio_done) {
                // An exact match: the first chunk must start at 0 and each later one where the
                // chunk before it ended.
                EXPECT_EQ(read.start, sound_end);
                sound_end = read.end;
                sound_bytes += read.bytes;
            }
        }
    }
    EXPECT_EQ(pictures, 50);
    EXPECT_NEAR(static_cast<double>(sound_end), 2000000.0, 50000.0);
    // A sample frame takes 8 bytes, two channels of 32 bits. The end must follow from the running
    // total, not from a sum of rounded lengths: two chunks of 1024 frames would end at 46439,
    // while twice the rounded 23219 gives 46438.
    EXPECT_EQ(sound_end, sound_bytes / 8 * 1000000 / 44100);
}

TEST(FFMpegReader, ShortAudioReadsTakeAProportionalShareOfAChunk) {
    // One reader takes a whole chunk as the reference; a second one on the same file takes that
    // chunk in two pieces.
    FFMpegReader whole;
    whole.SetPath(ReaderTestClips().clip);
    ASSERT_EQ(whole.Open(), 0);
    std::vector<uint8_t> expected(FFMpegReader::kDecodeCapacity);
    const Read chunk = ReadAudio(whole, 1, expected, static_cast<int>(expected.size()));
    ASSERT_GT(chunk.bytes, 8);

    FFMpegReader parts;
    parts.SetPath(ReaderTestClips().clip);
    ASSERT_EQ(parts.Open(), 0);
    std::vector<uint8_t> buffer(FFMpegReader::kDecodeCapacity);
    const int quarter = chunk.bytes / 4;
    const Read first = ReadAudio(parts, 1, buffer, quarter);
    EXPECT_EQ(first.bytes, quarter);
    EXPECT_EQ(first.start, chunk.start);
    // Multiplying before dividing keeps the precision. If the chunk were 8192 bytes lasting 23219
    // us from 0, a quarter of 2048 bytes would end at 23219 * 2048 / 8192 = 5804.
    EXPECT_EQ(first.end, chunk.start + (chunk.end - chunk.start) * quarter / chunk.bytes);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + quarter, expected.begin()));

    // The next read goes on in the same chunk and ends with it, never joining the next.
    const Read rest = ReadAudio(parts, 1, buffer, static_cast<int>(buffer.size()));
    EXPECT_EQ(rest.bytes, chunk.bytes - quarter);
    EXPECT_EQ(rest.start, first.end);
    // The remainder ends exactly at the chunk's own end, so rounding in the first piece does not
    // carry over into the next chunk.
    EXPECT_EQ(rest.end, chunk.end);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + rest.bytes, expected.begin() + quarter));
}

TEST(FFMpegReader, ASubtitleStreamYieldsNothingAndLeavesTheOtherStreamsQueued) {
    FFMpegReader reader;
    reader.SetPath(ReaderTestClips().subtitled);
    ASSERT_EQ(reader.Open(), 0);
    ASSERT_EQ(reader.GetStreamCount(), 3);
    EXPECT_EQ(reader.GetStreamType(2), 3);
    std::vector<uint8_t> buffer(160 * 120 * 4);
    // Neither kind of read may use up packets of the other streams on the way: all 50 pictures
    // must still come afterwards.
    EXPECT_EQ(ReadVideo(reader, 2, buffer).bytes, 0);
    EXPECT_EQ(ReadAudio(reader, 2, buffer, static_cast<int>(buffer.size())).bytes, 0);
    int pictures = 0;
    while (ReadVideo(reader, 0, buffer).bytes > 0) {
        ++pictures;
    }
    EXPECT_EQ(pictures, 50);
    // The sound is first asked for when the video has been read to its end, so sound packets met
    // along the way must have been kept.
    EXPECT_GT(ReadAudio(reader, 1, buffer, static_cast<int>(buffer.size())).bytes, 0);
    // Stream indexes outside the file, one past the last and a negative one, give 0 bytes like a
    // finished stream.
    EXPECT_EQ(ReadVideo(reader, 3, buffer).bytes, 0);
    EXPECT_EQ(ReadVideo(reader, -1, buffer).bytes, 0);
}

TEST(FFMpegReader, DecodesTheLastOfTwoVideoStreams) {
    FFMpegReader reader;
    reader.SetPath(ReaderTestClips().twoVideos);
    ASSERT_EQ(reader.Open(), 0);
    EXPECT_EQ(reader.videoStream(), 1);
    EXPECT_EQ(reader.GetWidth(0), 96);
    EXPECT_EQ(reader.GetHeight(0), 64);
    std::vector<uint8_t> buffer(160 * 120 * 4);
    // The count follows the chosen stream's size, 96 * 64 * 4 = 24576 bytes, although the buffer
    // has room for 76800.
    EXPECT_EQ(ReadVideo(reader, reader.videoStream(), buffer).bytes, 96 * 64 * 4);
}

TEST(FFMpegReader, AStreamWithoutADecoderMakesOpenFail) {
    FFMpegReader reader;
    reader.SetPath(ReaderTestClips().timecoded);
    EXPECT_EQ(reader.Open(), -1);
    // A failed open leaves the reader closed and without streams, and the same object can be given
    // another path.
    EXPECT_EQ(reader.IsOpen(), -1);
    EXPECT_EQ(reader.GetStreamCount(), 0);
    reader.SetPath(ReaderTestClips().garbage);
    EXPECT_EQ(reader.Open(), -1);
}

TEST(FFMpegReader, PresetsSurviveCloseAndAZeroSizeOrLowRateIsTakenFromTheFile) {
    FFMpegReader reader;
    reader.SetPath(ReaderTestClips().clip);
    reader.output().width = 80;
    reader.output().height = 60;
    // The rate of 1.0 gives way to the file's 25, while the preset size stays. Further down a
    // preset of 12.5 is kept, so a rate below the file's is not replaced for that reason alone.
    reader.output().frameRate = 1.0;
    ASSERT_EQ(reader.Open(), 0);
    EXPECT_EQ(reader.GetWidth(0), 80);
    EXPECT_DOUBLE_EQ(reader.GetFrameRate(0), 25.0);
    std::vector<uint8_t> buffer(160 * 120 * 4);
    const Read first = ReadVideo(reader, 0, buffer);
    EXPECT_EQ(first.bytes, 80 * 60 * 4);
    EXPECT_EQ(reader.Close(), 0);
    EXPECT_EQ(reader.IsOpen(), -1);
    // The output description outlives the close, which is what lets the second open deliver 80x60
    // again without new presets.
    EXPECT_EQ(reader.GetWidth(0), 80);
    // A second open starts again from the beginning with the same output.
    ASSERT_EQ(reader.Open(), 0);
    const Read again = ReadVideo(reader, 0, buffer);
    EXPECT_EQ(again.bytes, 80 * 60 * 4);
    EXPECT_EQ(again.start, first.start);

    // A fresh reader, because the first one's output already holds a size and a rate.
    FFMpegReader zero;
    zero.SetPath(ReaderTestClips().clip);
    zero.output().width = 0;
    zero.output().height = 0;
    zero.output().frameRate = 12.5;
    ASSERT_EQ(zero.Open(), 0);
    EXPECT_EQ(zero.GetWidth(0), 160);
    EXPECT_EQ(zero.GetHeight(0), 120);
    EXPECT_DOUBLE_EQ(zero.GetFrameRate(0), 12.5);
}

TEST(FFMpegReader, AVideoReadCopiesNoMoreThanTheCallerAskedFor) {
    FFMpegReader reader;
    reader.SetPath(ReaderTestClips().clip);
    ASSERT_EQ(reader.Open(), 0);
    std::vector<uint8_t> small(1000);
    // A full picture would take 76800 bytes; the read is cut to the 1000 offered instead of
    // failing or writing past the buffer.
    EXPECT_EQ(ReadVideo(reader, 0, small).bytes, 1000);
}

TEST(FFMpegReader, ASoundOnlyFileHasNoPictureDescription) {
    TempDir dir;
    ClipSpec tone;
    tone.video_codec.clear();
    tone.seconds = 0.5;
    const std::string path = (dir / "tone.m4a").string();
    ASSERT_TRUE(GenerateClip(path, tone));
    FFMpegReader reader;
    reader.SetPath(path);
    ASSERT_EQ(reader.Open(), 0);
    // A missing video stream does not make the open fail: the picture values answer -1, and the
    // sound is still described.
    EXPECT_EQ(reader.videoStream(), -1);
    EXPECT_EQ(reader.GetWidth(0), -1);
    EXPECT_EQ(reader.GetHeight(0), -1);
    EXPECT_DOUBLE_EQ(reader.GetFrameRate(0), -1.0);
    EXPECT_EQ(reader.GetChannels(0), 2);
}

}  // namespace
}  // namespace vidmill::test
