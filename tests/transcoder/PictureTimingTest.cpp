#include "ConversionSupport.h"
#include "GenerateClip.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

// Pictures of constant-rate outputs stay on time: after a gap in a
// variable-rate source (phone clips, screen recordings) and across a change of
// frame rate, every output picture shows the source picture due at its time,
// give or take half a frame.
namespace vidmill::test {
namespace {

// 25 pictures a second from 0 to end, none between gap_start and gap_end.
std::vector<double> TimesWithGap(double gap_start, double gap_end, double end) {
    std::vector<double> times;
    if (gap_end <= gap_start) {
        return times;  // a constant rate
    }
    for (int i = 0; i * 0.04 < end - 1e-9; ++i) {
        const double t = i * 0.04;
        if (t < gap_start - 1e-9 || t >= gap_end - 1e-9) {
            times.push_back(t);
        }
    }
    return times;
}

double MeanLuma(const Picture& picture) {
    const double sum = std::accumulate(picture.luma.begin(), picture.luma.end(), 0.0);
    return sum / static_cast<double>(picture.luma.size());
}

struct TimingCase {
    const char* name;
    double gap_start, gap_end, end;  // seconds
    const char* options;
    const char* output;
    double frame;  // seconds of one output picture
    const char* source = "source.mp4";
    const char* source_codec = "mpeg4";
    int b_frames = 0;
};

void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }

class PictureTiming : public ConversionTest, public ::testing::WithParamInterface<TimingCase> {};

// Every output picture shows the latest source picture due by its time, where
// "due" allows half an output frame either way: no picture comes early, none
// is held longer than half a frame past its successor's time, and none is lost
// where the output rate is not lower than the source's.
TEST_P(PictureTiming, EveryPictureIsWithinHalfAFrameOfItsSourceTime) {
    const TimingCase& c = GetParam();
    ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.audio_codec.clear();
    spec.numbered = true;
    spec.video_codec = c.source_codec;
    spec.b_frames = c.b_frames;
    spec.seconds = c.end;
    spec.picture_times = TimesWithGap(c.gap_start, c.gap_end, c.end);
    std::vector<double> times = spec.picture_times;
    if (times.empty()) {
        for (int i = 0; i * 0.04 < c.end - 1e-9; ++i) {
            times.push_back(i * 0.04);
        }
    }
    ASSERT_LE(times.size(), 44u) << "more pictures than numbered levels";
    const std::string input = Path(c.source);
    ASSERT_TRUE(GenerateClip(input, spec));

    Convert(input, c.options, c.output);
    const std::vector<Picture> pictures = DecodePictures(Path(c.output));
    ASSERT_FALSE(pictures.empty()) << messages_;
    const double first = pictures.front().time;
    const double half = c.frame / 2 + 0.002;
    std::vector<bool> shown(times.size(), false);
    for (const Picture& picture : pictures) {
        const double t = picture.time - first;
        const int index = NumberedIndex(MeanLuma(picture));
        ASSERT_GE(index, 0) << "at " << t << " s: not a source picture";
        ASSERT_LT(static_cast<size_t>(index), times.size());
        shown[static_cast<size_t>(index)] = true;
        const double due = times[static_cast<size_t>(index)];
        EXPECT_LE(due, t + half) << "picture " << index << " due at " << due << " s shown early at " << t << " s";
        if (static_cast<size_t>(index) + 1 < times.size()) {
            const double next = times[static_cast<size_t>(index) + 1];
            EXPECT_GT(next, t - half) << "picture " << index << " still shown at " << t << " s, its successor was due at "
                                      << next << " s";
        }
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), false), 0) << "source pictures lost";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PictureTiming,
    ::testing::Values(
        TimingCase{"ShortGapMp4", 0.6, 1.0, 1.6, "-vcodec mpeg4 -r 25", "short.mp4", 0.04},
        TimingCase{"LongGapMp4", 0.4, 4.3, 4.8, "-vcodec mpeg4 -r 25", "long.mp4", 0.04},
        TimingCase{"LongGapAvi", 0.4, 4.3, 4.8, "-vcodec mpeg4 -r 25", "long.avi", 0.04},
        TimingCase{"LongGapNtscDvd", 0.4, 4.3, 4.8, "-target ntsc-dvd", "long.mpg", 1001.0 / 30000},
        TimingCase{"SteadyIntoNtscRate", 0.0, 0.0, 1.6, "-vcodec mpeg4 -r 30000/1001", "ntsc.mp4", 1001.0 / 30000},
        // A TV capture: the first B-frames of a transport stream are kept.
        TimingCase{"TransportStreamWithBFrames", 0.0, 0.0, 1.2, "-vcodec mpeg4 -r 25", "fromts.mp4", 0.04,
                   "source.ts", "libx264", 3}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vidmill::test
