#pragma once

#include "catalogue/ConvertSetting.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vidmill::cli {

// What the parameter panel would let a user choose for the tasks of a run.
struct ConvertChoices {
    std::optional<std::string> size;  // "WxH", or "0x0" for the source's size
    std::optional<int> quality;       // 0 highest ... 4 lowest
    std::optional<std::int64_t> splitMegabytes;
    std::optional<std::int64_t> splitMinutes;
    int subtitleChoice = 0;  // 0 automatic, 1 none, 2 the file in subtitlePath
    std::string subtitlePath;
    bool stretch = false;
    int deinterlace = -1;  // -1 sources that say they are interlaced, 0 never, 1 always
    // Copy the streams that already fit the profile; none: as the settings say.
    std::optional<bool> copyStreams;
    // Parameter values set by transcoder key or by name, applied last (NAME, VALUE).
    std::vector<std::pair<std::string, std::string>> values;
};

// "auto", "on" or "off" (also "1" and "0") as a deinterlace choice; none for another text.
std::optional<int> DeinterlaceChoice(const std::string& text);

// The quality levels by name, in order: "highest", "higher", "normal", "lower", "lowest".
std::optional<int> QualityLevel(const std::string& name);

// Writes the choices into the profile as the parameter panel does: the frame size into
// "s", the quality level into the "vb" and "ab" lists, a split into "fs" (megabytes x
// 1,048,576) or "t" (minutes x 60) with the other emptied, then the values by key or
// name (a key is looked for first).
// False, with the reason, when the profile has no parameter for a choice.
bool ApplyChoices(const ConvertChoices& choices, ConvertSetting& profile, std::string& error);

}  // namespace vidmill::cli
