/*
 * Turns the counts and times in a SourceReach into one verdict, and that verdict into a line of
 * text. JudgeSourceReach returns at the first case that matches, so a missing stream outranks an
 * early end. ShortfallText words the result and uses ClockText for the two times of an early end.
 */
#include "transcoder/SourceReach.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vidmill {

SourceShortfall JudgeSourceReach(const SourceReach& reach) {
    SourceShortfall shortfall;
    const bool no_pictures = reach.wants_pictures && reach.pictures == 0;
    const bool no_sound = reach.wants_sound && reach.sounds == 0;
    // Tested first, so kNoPictures below implies that sound did arrive, and kNoSound that pictures
    // did.
    if (reach.pictures == 0 && reach.sounds == 0 && (reach.wants_pictures || reach.wants_sound)) {
        shortfall.kind = ShortfallKind::kNothing;
        return shortfall;
    }
    if (no_pictures || no_sound) {
        shortfall.kind = no_pictures ? ShortfallKind::kNoPictures : ShortfallKind::kNoSound;
        return shortfall;
    }
    if (reach.duration <= 0 || reach.limited || reach.end == std::numeric_limits<int64_t>::min()) {
        return shortfall;  // nothing to measure the time reached against
    }
    // Streams of one file end a little apart: half a second, or 2% of a long source.
    const double duration = static_cast<double>(reach.duration) / 1e6;
    const double reached = std::max(0.0, static_cast<double>(reach.end) / 1e6);
    // The 2% takes over above 25 s: a 10 s source may end at 9.5 s, a 100 s one at 98 s.
    if (reached < duration - std::max(0.5, duration * 0.02)) {
        shortfall = {ShortfallKind::kEndedEarly, reached, duration};
    }
    return shortfall;
}

std::string ClockText(double seconds) {
    // Cutting to whole tenths before splitting keeps the fields consistent: 59.97 gives 599
    // tenths, shown as 00:00:59.9, never 60 seconds.
    const auto tenths = static_cast<long long>(std::floor(std::max(0.0, seconds) * 10.0));
    char text[48];
    std::snprintf(text, sizeof(text), "%02lld:%02lld:%02lld.%lld", tenths / 36000, tenths / 600 % 60, tenths / 10 % 60,
                  tenths % 10);
    return text;
}

std::string ShortfallText(const SourceShortfall& shortfall) {
    switch (shortfall.kind) {
    case ShortfallKind::kEndedEarly:
        return "The source ended early, at " + ClockText(shortfall.reached) + " of " + ClockText(shortfall.duration) +
               ": the rest of it could not be read";
    case ShortfallKind::kNoPictures:
        return "The source gave no pictures: the output has sound only";
    case ShortfallKind::kNoSound:
        return "The source gave no sound: the output has pictures only";
    case ShortfallKind::kNothing:
        return "Nothing was converted: the source gave no pictures and no sound";
    case ShortfallKind::kNone:
        break;
    }
    // kNone ends here with an empty text.
    return {};
}

}  // namespace vidmill
