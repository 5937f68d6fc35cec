#pragma once

#include <array>
#include <string>

namespace vidmill {

struct VideoTask;

// The media properties dialog's fourteen field texts for a task, in the order of the
// labels "prop_item_0" to "prop_item_13": container, duration, file size, path and
// creation time; video codec and pixel format, bit rate, frame size and frame rate;
// audio codec and sample format, bit rate, bits per sample, sample rate and channels.
// The video fields are empty for a source without video, the audio fields for one
// without sound.
inline constexpr int kPropertyFieldCount = 14;
using PropertyTexts = std::array<std::string, kPropertyFieldCount>;

PropertyTexts MakePropertyTexts(const VideoTask& task);

}  // namespace vidmill
