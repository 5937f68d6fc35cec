/*
 * Checks the verdict on how much of a source a job got through, without running any conversion.
 * Each table row is copied into a SourceReach, judged by JudgeSourceReach, and compared by kind;
 * the row that ends early also has its message checked. A last check covers the clock format used
 * in that message.
 */
#include "transcoder/SourceReach.h"

#include <gtest/gtest.h>

// What a job's reach over its source amounts to at its end.
namespace vidmill {
namespace {

// Times in the table are in microseconds, so 9600000 is 9.6 s.
constexpr int64_t kSecond = 1000000;

TEST(SourceReachTest, JudgesTheTimeReachedAgainstTheStatedLengthAndWhatTheOutputsGot) {
    const struct {
        const char* label;
        // The lowest int64_t stands for no time reached at all.
        int64_t end;
        // 0 means there is no length to compare with, so 5 s reached is no shortfall.
        int64_t duration;
        bool limited;
        int64_t pictures, sounds;
        bool wants_pictures, wants_sound;
        ShortfallKind kind;
    } cases[] = {
        {"whole", 10 * kSecond, 10 * kSecond, false, 250, 430, true, true, ShortfallKind::kNone},
        {"streams ending a little apart", 9600000, 10 * kSecond, false, 250, 430, true, true, ShortfallKind::kNone},
        {"cut at 60%", 5900000, 10 * kSecond, false, 147, 254, true, true, ShortfallKind::kEndedEarly},
        {"2% of a long source", 3528 * kSecond, 3600 * kSecond, false, 9, 9, true, true, ShortfallKind::kNone},
        {"length unknown or estimated", 5 * kSecond, 0, false, 125, 215, true, true, ShortfallKind::kNone},
        {"a frame limit ends the job", 1 * kSecond, 10 * kSecond, true, 25, 43, true, true, ShortfallKind::kNone},
        {"no pictures", 10 * kSecond, 10 * kSecond, false, 0, 430, true, true, ShortfallKind::kNoPictures},
        {"no sound", 10 * kSecond, 10 * kSecond, false, 250, 0, true, true, ShortfallKind::kNoSound},
        {"sound only, as asked", 10 * kSecond, 10 * kSecond, false, 0, 430, false, true, ShortfallKind::kNone},
        {"nothing", std::numeric_limits<int64_t>::min(), 0, false, 0, 0, false, true, ShortfallKind::kNothing},
    };
    // No fixed number of seconds fits these rows: 72 s missing from an hour passes, while 4.1 s
    // missing from ten seconds counts as ended early.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SourceReach reach;
        reach.end = c.end;
        reach.duration = c.duration;
        reach.limited = c.limited;
        reach.pictures = c.pictures;
        reach.sounds = c.sounds;
        reach.wants_pictures = c.wants_pictures;
        reach.wants_sound = c.wants_sound;
        const SourceShortfall shortfall = JudgeSourceReach(reach);
        EXPECT_EQ(shortfall.kind, c.kind);
        if (c.kind == ShortfallKind::kEndedEarly) {
            EXPECT_DOUBLE_EQ(shortfall.reached, 5.9);
            EXPECT_EQ(ShortfallText(shortfall),
                      "The source ended early, at 00:00:05.9 of 00:00:10.0: the rest of it could not be read");
        }
    }
    // Tenths are cut, not rounded: 3725.97 s is 1 h 2 min 5.97 s, and rounding would show 06.0.
    EXPECT_EQ(ClockText(3725.97), "01:02:05.9");
}

}  // namespace
}  // namespace vidmill
