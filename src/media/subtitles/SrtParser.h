#pragma once

#include "media/subtitles/SubtitleEntry.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vidmill {

// Parses SRT text (UTF-8). Lines end at CR LF or a bare LF (read as CR LF); blocks
// end at an empty line; a block is an index line,
// a timing line and the text. Blocks that do not parse are skipped; entries keep
// the order of the text.
std::vector<SubtitleEntry> ParseSrtText(std::string_view text);

// "h:m:s,ms" (or "h:m:s") in milliseconds; each piece counts its leading digits.
// Empty when the value has fewer than two ':' or does not fit 32 bits.
std::optional<int32_t> ParseSrtTime(std::string_view value);

// Fills start, end and the optional positions of entry from a trimmed timing line
// such as "00:00:01,500 --> 00:00:04,000 X1:10 X2:200 Y1:5 Y2:40". False rejects the block.
bool ParseTimingLine(std::string_view line, SubtitleEntry& entry);

// Removes ASCII white space at both ends.
std::string_view TrimSpace(std::string_view text);

}  // namespace vidmill
