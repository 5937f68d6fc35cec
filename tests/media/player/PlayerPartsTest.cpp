#include "media/player/DisplayFit.h"
#include "media/player/FrameTiming.h"
#include "media/player/PacketQueue.h"
#include "media/player/SeekRequest.h"

#include <gtest/gtest.h>

#include <future>
#include <ostream>

namespace vidmill {

void PrintTo(const PictureRect& r, std::ostream* os) {
    *os << "{" << r.left << "," << r.top << " " << r.width << "x" << r.height << "}";
}
bool operator==(const PictureRect& a, const PictureRect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

namespace {

struct FitCase {
    const char* name;
    AVRational sample_aspect;
    int width, height;  // coded size
    ScreenSize screen;
    PictureRect expected;
    av::PictureOrientation orientation{};  // the stream's display matrix
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, PictureKeepsItsShapeCentredInTheScreen) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitPicture(DisplayAspect(c.sample_aspect, c.width, c.height, c.orientation), c.screen), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FitTest,
    ::testing::Values(FitCase{"SameShape", {1, 1}, 160, 120, {320, 240}, {0, 0, 320, 240}},
                      FitCase{"WideIntoFourThree", {1, 1}, 320, 180, {320, 240}, {0, 30, 320, 180}},
                      FitCase{"FourThreeIntoWide", {1, 1}, 160, 120, {400, 200}, {67, 0, 266, 200}},
                      FitCase{"AnamorphicPal", {16, 11}, 720, 576, {640, 360}, {0, 4, 640, 352}},
                      FitCase{"UnknownAspectCountsAsSquare", {0, 1}, 160, 120, {320, 240}, {0, 0, 320, 240}},
                      FitCase{"NegativeAspectCountsAsSquare", {-4, 3}, 160, 120, {320, 240}, {0, 0, 320, 240}},
                      FitCase{"OddSidesBecomeEven", {1, 1}, 100, 100, {101, 99}, {1, 0, 98, 99}},
                      // A phone clip stored 640x360 and turned by a quarter shows 360 wide.
                      FitCase{"PortraitPhone", {1, 1}, 640, 360, {320, 240}, {93, 0, 134, 240}, {90, false}},
                      FitCase{"PortraitPhoneMirrored", {1, 1}, 640, 360, {320, 240}, {93, 0, 134, 240}, {270, true}},
                      // The sample aspect widens the stored picture before the turn: 1024x576 on its side.
                      FitCase{"AnamorphicOnItsSide", {64, 45}, 720, 576, {360, 640}, {0, 0, 360, 640}, {270, false}},
                      FitCase{"UpsideDownKeepsItsShape", {1, 1}, 320, 180, {320, 240}, {0, 30, 320, 180}, {180, true}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FrameTimingTest, DelayFollowsPictureTimesAndTheAudioClock) {
    FrameTiming timing(100.0);
    // The first picture starts the schedule at now with the default delay.
    EXPECT_NEAR(timing.NextWait(0.0, 0.0, 100.0, true), 0.04, 1e-9);
    // In step with the audio: the gap between picture times.
    EXPECT_NEAR(timing.NextWait(0.04, 0.04, 100.04, false), 0.04, 1e-9);
    // A late picture (audio ahead by more than a frame) is followed at once.
    EXPECT_NEAR(timing.NextWait(0.08, 0.2, 100.08, false), FrameTiming::kMinimumWait, 1e-9);
    // An early picture waits twice its delay.
    FrameTiming early(0.0);
    early.NextWait(0.0, std::nullopt, 0.0, true);
    EXPECT_NEAR(early.NextWait(0.04, -0.1, 0.04, false), 0.08, 1e-9);
    // Ten seconds apart or more, the clocks are not compared.
    EXPECT_NEAR(early.NextWait(0.08, 20.0, 0.12, false), 0.04, 1e-9);
    // A picture time that goes back keeps the last delay.
    EXPECT_NEAR(early.NextWait(0.0, std::nullopt, 0.16, false), 0.04, 1e-9);
    // Without audio nothing but the picture times count.
    EXPECT_NEAR(early.NextWait(0.1, std::nullopt, 0.20, false), 0.1, 1e-9);
}

TEST(FrameTimingTest, ResumeMovesTheScheduleByThePausedTime) {
    FrameTiming timing(0.0);
    timing.NextWait(0.0, std::nullopt, 0.0, true);
    // Paused at 0.04 for 5 s; the next picture comes one frame after the resume.
    timing.Shift(5.0);
    EXPECT_NEAR(timing.NextWait(0.04, std::nullopt, 5.04, false), 0.04, 1e-9);
    // Without the shift it would come at once, and so would every later one.
    FrameTiming stale(0.0);
    stale.NextWait(0.0, std::nullopt, 0.0, true);
    EXPECT_NEAR(stale.NextWait(0.04, std::nullopt, 5.04, false), FrameTiming::kMinimumWait, 1e-9);
}

TEST(FrameTimingTest, TheFirstPictureAfterASeekStartsTheScheduleAfresh) {
    FrameTiming timing(0.0);
    timing.NextWait(0.0, std::nullopt, 0.0, true);
    timing.NextWait(0.04, std::nullopt, 0.04, false);
    // Five seconds further on: shown at once and followed a frame later, not after 5 s.
    EXPECT_NEAR(timing.NextWait(5.0, std::nullopt, 0.1, true), 0.04, 1e-9);
    EXPECT_NEAR(timing.NextWait(5.04, std::nullopt, 0.14, false), 0.04, 1e-9);
}

TEST(SeekRequestTest, ASecondSeekWhileOneIsPendingIsDropped) {
    SeekRequest seek;
    EXPECT_FALSE(seek.Pending());
    EXPECT_TRUE(seek.Request(1000000));
    EXPECT_FALSE(seek.Request(2000000));
    EXPECT_EQ(seek.Pending(), 1000000);
    seek.Clear();
    EXPECT_TRUE(seek.Request(3000000));
    EXPECT_EQ(seek.Pending(), 3000000);
}

av::PacketPtr Payload(int size) {
    av::PacketPtr packet = av::MakePacket();
    EXPECT_EQ(av_new_packet(packet.get(), size), 0);
    return packet;
}

TEST(PacketQueueTest, CountsPayloadPlusOverheadAndKeepsOrder) {
    PacketQueue queue;
    queue.Put(Payload(1000));
    queue.PutFlush();
    queue.Put(Payload(10));
    EXPECT_EQ(queue.Count(), 3);
    EXPECT_EQ(queue.Bytes(), 1010 + 3 * PacketQueue::kEntryOverhead);

    PacketQueue::Entry entry;
    ASSERT_TRUE(queue.Get(entry, false));
    EXPECT_EQ(entry.packet->size, 1000);
    ASSERT_TRUE(queue.Get(entry, false));
    EXPECT_EQ(entry.kind, PacketQueue::Kind::kFlush);
    EXPECT_EQ(queue.Bytes(), 10 + PacketQueue::kEntryOverhead);

    queue.Flush();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Bytes(), 0);
    EXPECT_FALSE(queue.Get(entry, false));
}

// The end counts as handled only when the reader marks it after taking the marker, and
// only until a seek flushes the queue or new entries come: a seek while the reader still
// drains its decoder leaves the mark unset.
TEST(PacketQueueTest, EndIsHandledUntilTheQueueIsFlushedOrFilledAgain) {
    struct Case {
        const char* name;
        void (*after_take)(PacketQueue& queue);  // between taking the end and marking it
        void (*after_mark)(PacketQueue& queue);
        bool handled;
    };
    auto nothing = [](PacketQueue&) {};
    auto flush = [](PacketQueue& queue) {
        queue.Flush();
        queue.PutFlush();
    };
    auto packet = [](PacketQueue& queue) { queue.Put(Payload(5)); };
    const Case cases[] = {
        {"marked", nothing, nothing, true},
        {"sought while draining", flush, nothing, false},
        {"sought after the end", nothing, flush, false},
        {"more packets", nothing, packet, false},
    };
    for (const Case& c : cases) {
        PacketQueue queue;
        queue.Put(Payload(1));
        queue.PutEnd();
        PacketQueue::Entry entry;
        ASSERT_TRUE(queue.Get(entry, false));
        queue.MarkEndHandled();
        EXPECT_FALSE(queue.EndHandled()) << c.name << ": no end taken yet";
        ASSERT_TRUE(queue.Get(entry, false));
        ASSERT_EQ(entry.kind, PacketQueue::Kind::kEnd);
        c.after_take(queue);
        queue.MarkEndHandled();
        c.after_mark(queue);
        EXPECT_EQ(queue.EndHandled(), c.handled) << c.name;
    }
}

TEST(PacketQueueTest, AbortWakesAWaitingReader) {
    PacketQueue queue;
    std::promise<void> asking;
    auto reader = std::async(std::launch::async, [&] {
        PacketQueue::Entry entry;
        asking.set_value();
        return queue.Get(entry, true);
    });
    // Counted from the call, however late the reader's thread got to run.
    asking.get_future().wait();
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    queue.Abort();
    EXPECT_FALSE(reader.get());
    queue.Put(Payload(1));
    PacketQueue::Entry entry;
    EXPECT_FALSE(queue.Get(entry, true));
}

}  // namespace
}  // namespace vidmill
