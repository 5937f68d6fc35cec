/*
 * Turns SRT text into subtitle entries. ParseSrtText first brings line ends to CR LF, then cuts
 * the text at blank lines and gives each piece to ParseBlock. That splits a piece into index,
 * timing line and text, and leaves the timing line to ParseTimingLine, which reads both times and
 * the optional positions. A piece that fails at any of these stages is left out, and parsing goes
 * on with the next. The pieces are views into one local string; an entry gets its own copy of its
 * text.
 */
#include "media/subtitles/SrtParser.h"

#include "i18n/NumberText.h"
#include "i18n/Utf8Text.h"

#include <limits>

namespace vidmill {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBlockEnd = "\r\n\r\n";

// While a space lies this close to the front of what follows the start time, the
// part before it is the arrow (or padding) and is dropped.
constexpr size_t kArrowWidth = 8;

// Covers ASCII white space only, whatever the C locale, so the bytes of multi-byte UTF-8
// characters are not trimmed.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The four label:number pairs after the end time, in the file's order x1, x2, y1, y2.
bool ParsePositions(std::string_view rest, SubtitleEntry& entry) {
    // Labels are not compared; only the order counts. "X1:40 X2:600 Y1:20 Y2:50" fills x1, x2, y1
    // and y2 in turn. If the pairs run out early, the remaining fields keep their values and the
    // line is still accepted, but a negative number rejects it.
    int32_t* const targets[] = {&entry.x1, &entry.x2, &entry.y1, &entry.y2};
    size_t pos = 0;
    for (int32_t* target : targets) {
        const size_t colon = rest.find(':', pos);
        if (colon == std::string_view::npos) {
            break;
        }
        const int64_t value = ParseIntPrefix(rest.substr(colon + 1));
        if (value < 0) {
            return false;
        }
        *target = static_cast<int32_t>(value);
        const size_t next = rest.find(' ', colon + 1);
        if (next == std::string_view::npos) {
            break;
        }
        pos = next + 1;
    }
    return true;
}

bool ParseBlock(std::string_view block, SubtitleEntry& entry) {
    // Also removes the CR LF left in front by the previous separator, which would otherwise look
    // like an empty index line.
    block = TrimSpace(block);
    const size_t firstEnd = block.find(kLineEnd);
    if (firstEnd == std::string_view::npos) {
        return false;  // no timing line
    }
    const int64_t index = ParseIntPrefix(block.substr(0, firstEnd));
    if (index < 0) {
        return false;
    }
    const std::string_view rest = block.substr(firstEnd + kLineEnd.size());
    const size_t secondEnd = rest.find(kLineEnd);
    // Without a second line end this takes all that remains; the text is then empty and the block
    // is rejected below.
    const std::string_view timing = TrimSpace(rest.substr(0, secondEnd));
    const std::string_view text =
        secondEnd == std::string_view::npos ? std::string_view() : TrimSpace(rest.substr(secondEnd + kLineEnd.size()));
    if (timing.empty() || text.empty()) {
        return false;
    }
    // Clears whatever the caller passed in, so positions missing from the timing line stay at
    // their defaults.
    entry = SubtitleEntry{};
    entry.index = static_cast<int32_t>(index);
    if (!ParseTimingLine(timing, entry)) {
        return false;
    }
    entry.text.assign(utf8::Prefix(text, kMaxEntryChars));
    return true;
}

}  // namespace

std::string_view TrimSpace(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    // The result points into the caller's characters and is empty when they are all white space.
    return text.substr(begin, end - begin);
}

// Reads hours:minutes:seconds with an optional comma and milliseconds: "01:02:03,500" gives
// 3723500. Both colons are required. Fields are not limited to their usual range, so 75 minutes
// count as 4500000.
std::optional<int32_t> ParseSrtTime(std::string_view value) {
    const size_t firstColon = value.find(':');
    if (firstColon == std::string_view::npos) {
        return std::nullopt;
    }
    const size_t secondColon = value.find(':', firstColon + 1);
    if (secondColon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view seconds = value.substr(secondColon + 1);
    const size_t comma = seconds.find(',');
    const int64_t hours = ParseIntPrefix(value.substr(0, firstColon));
    const int64_t minutes = ParseIntPrefix(value.substr(firstColon + 1, secondColon - firstColon - 1));
    const int64_t secs = ParseIntPrefix(seconds.substr(0, comma));
    const int64_t millis = comma == std::string_view::npos ? 0 : ParseIntPrefix(seconds.substr(comma + 1));
    const int64_t total = hours * 3'600'000 + minutes * 60'000 + secs * 1000 + millis;
    // The sum is kept in 64 bits so that this test comes before narrowing; the largest time
    // accepted is 596:31:23,647.
    if (total < std::numeric_limits<int32_t>::min() || total > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(total);
}

bool ParseTimingLine(std::string_view line, SubtitleEntry& entry) {
    const size_t firstSpace = line.find(' ');
    if (firstSpace == std::string_view::npos) {
        return false;
    }
    const std::optional<int32_t> start = ParseSrtTime(line.substr(0, firstSpace));
    std::string_view rest = line.substr(firstSpace + 1);
    size_t space = rest.find(' ');
    // For "00:00:01,000 --> 00:00:02,500 X1:40", rest begins at the arrow with a space at 3, so
    // the arrow is dropped. The next space is at 12, which ends the loop and marks the end of the
    // second time. With no space left, the whole rest is the end time.
    while (space != std::string_view::npos && space < kArrowWidth) {
        rest = rest.substr(space + 1);
        space = rest.find(' ');
    }
    const std::optional<int32_t> end = ParseSrtTime(rest.substr(0, space));
    // A start of 0 is valid, but an end of 0 is not.
    if (!start || !end || *start < 0 || *end <= 0) {
        return false;
    }
    entry.start = *start;
    entry.end = *end;
    if (space != std::string_view::npos && !ParsePositions(rest.substr(space + 1), entry)) {
        return false;
    }
    return true;
}

std::vector<SubtitleEntry> ParseSrtText(std::string_view text) {
    // Files written with bare LF line ends read like CR LF ones.
    std::string padded;
    // Leaves room for one added CR per 16 bytes; text with shorter lines merely makes the string
    // grow.
    padded.reserve(text.size() + text.size() / 16 + kBlockEnd.size());
    const std::string_view trimmed = TrimSpace(text);
    for (size_t i = 0; i < trimmed.size(); ++i) {
        // A CR is added only where one is missing, so files with mixed line ends work too. The
        // test for i comes first because there is no character before index 0.
        if (trimmed[i] == '\n' && (i == 0 || trimmed[i - 1] != '\r')) {
            padded += '\r';
        }
        padded += trimmed[i];
    }
    // The loop sees a block only when a separator follows it, so the last block needs this one.
    // Empty input becomes a single empty block, which is rejected.
    padded += kBlockEnd;
    // Taken after the last append, since growing the string could move its characters.
    const std::string_view all(padded);
    std::vector<SubtitleEntry> entries;
    size_t pos = 0;
    // The search goes on two characters after each separator, so its second CR LF
    // opens the next block (and is trimmed away with it).
    for (size_t found = all.find(kBlockEnd, pos); found != std::string_view::npos;
         pos = found + kLineEnd.size(), found = all.find(kBlockEnd, pos)) {
        SubtitleEntry entry;
        // Extra blank lines produce empty blocks, which fail here without harm to their
        // neighbours.
        if (ParseBlock(all.substr(pos, found - pos), entry)) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

}  // namespace vidmill
