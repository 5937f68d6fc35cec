#pragma once

#include <cstdint>
#include <span>

namespace vidmill {

// One entry of the split control after "nosplit": its label and the size limit ("fs")
// it sets, in bytes (the label's figure times 1024 x 1024; "1 GB" counts 1000 MB).
struct SplitPreset {
    const char* label;
    std::int64_t bytes;
};

std::span<const SplitPreset> SplitPresets();

}  // namespace vidmill
