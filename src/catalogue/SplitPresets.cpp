/*
 * Serves a fixed table of split sizes, smallest first; the returned span views static storage, so
 * it stays valid for as long as the program runs.
 */
#include "catalogue/SplitPresets.h"

#include <array>

namespace vidmill {

namespace {

constexpr std::int64_t kMegabyte = 1024 * 1024;

constexpr std::array<SplitPreset, 7> kPresets{{
    {"210 MB", 210 * kMegabyte},
    {"630 MB", 630 * kMegabyte},
    {"700 MB", 700 * kMegabyte},
    {"800 MB", 800 * kMegabyte},
    {"1 GB", 1000 * kMegabyte},
    {"1.4 GB", 1400 * kMegabyte},
    {"4.7 GB", 4700 * kMegabyte},
}};

}  // namespace

std::span<const SplitPreset> SplitPresets() { return kPresets; }

}  // namespace vidmill
