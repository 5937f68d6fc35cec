#pragma once

#include "catalogue/ConvertSetting.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vidmill {

// Applies a new value by the parameter's type: "integer" and "float" (any case) are read
// as numbers and clamped to min/max; everything else is stored unchanged. An empty text
// is stored empty.
void SetValueClamped(SubParameters& param, std::string_view text);

// SetValueClamped on the first parameter with the key; false when none has it.
bool SetParameterByKey(ConvertSetting& profile, std::string_view key, std::string_view text);

// The first parameter with the key takes step entry `index` when it is a list and the
// index is in range; otherwise it is left alone. True whenever the key exists. A
// parameter whose key differs from its name (the video-quality list of a
// constant-quality profile: name "vb", key "crf") is also found by its name, so a
// quality level chosen by "vb" applies to it.
bool SetListParameterByIndex(ConvertSetting& profile, std::string_view key, int index);

// Parses a frame size "WxH" (or "WXH"); false unless both numbers are positive.
bool ParseSize(std::string_view text, int& width, int& height);

// Index of the first entry equal to the text, -1 when none.
int IndexOfValue(const std::vector<std::string>& list, std::string_view text);

// Merges another selected task's profile into the shown one: parameters the other lacks
// are removed, list values narrowed to the common entries, and values that differ are
// emptied ("mixed").
void ReconcileProfiles(ConvertSetting& shown, const ConvertSetting& other);

// The bit rates (bits per second) of the source's streams that are copied; 0 for a
// stream that is encoded.
struct CopiedRates {
    std::int64_t video = 0;
    std::int64_t audio = 0;
};

// Estimated output size in bytes of converting a source of the given duration, picture
// size and frame rate (0 when unknown) with the profile (the task list's output-size
// column). A video-quality list of quality levels (key "crf" or "qscale" instead of
// "vb") is estimated with the encoder's bits-per-pixel model at the encoded size. A
// copied stream counts with its source's bit rate.
std::int64_t EstimateOutputSize(const ConvertSetting& profile, std::int64_t durationMicroseconds, int sourceWidth,
                                int sourceHeight, double frameRate = 0.0, const CopiedRates& copied = {});

}  // namespace vidmill
