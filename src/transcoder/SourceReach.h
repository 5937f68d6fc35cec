#pragma once

#include <cstdint>
#include <limits>
#include <string>

// How much of its source a job converted: a source that ends before the time its
// container states (cut or damaged), or that gives no pictures or no sound where
// the output has a stream for them, makes the job end with a warning; one that
// gives nothing at all makes it fail.
namespace vidmill {

enum class ShortfallKind : int {
    kNone = 0,
    kEndedEarly = 1,  // the source ended at `reached` of its stated `duration`
    kNoPictures = 2,  // the output's video stream got no picture
    kNoSound = 3,     // the output's audio stream got no sound
    kNothing = 4,     // no picture and no sound: nothing was converted
};

struct SourceShortfall {
    ShortfallKind kind = ShortfallKind::kNone;
    double reached = 0.0;   // seconds of the source read
    double duration = 0.0;  // seconds the source's container states
};

// What the pieces of one job reached, gathered as they run (carried across pieces).
struct SourceReach {
    int64_t end = std::numeric_limits<int64_t>::min();  // microseconds from the source's start
    int64_t duration = 0;       // the container's stated length; 0 when unknown or only estimated
    bool limited = false;       // a frame count limit may end the job before the source
    int64_t pictures = 0;       // frames given to the outputs' video streams
    int64_t sounds = 0;         // frames given to the outputs' audio streams
    bool wants_pictures = false;
    bool wants_sound = false;
};

SourceShortfall JudgeSourceReach(const SourceReach& reach);

// The line the job's log and the command line show for it, in English.
std::string ShortfallText(const SourceShortfall& shortfall);

// "hh:mm:ss.d" of a time in seconds.
std::string ClockText(double seconds);

}  // namespace vidmill
