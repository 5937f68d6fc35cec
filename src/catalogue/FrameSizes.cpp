/*
 * Translates between frame-size names and pixel dimensions by scanning one constant table from the
 * top, in either direction.
 */
#include "catalogue/FrameSizes.h"

#include "i18n/AsciiCase.h"

#include <array>

namespace vidmill {

namespace {

// Order decides which name a shared size gets: 352x288 gives "qpal" because it stands before
// "cif", so "cif" turned into a size and back comes out as "qpal". The count must match the rows,
// as a larger one would leave entries with a null name.
constexpr std::array<FrameSizeAbbreviation, 37> kAbbreviations{{
    {"ntsc", 720, 480},      {"pal", 720, 576},       {"qntsc", 352, 240},     {"qpal", 352, 288},
    {"sntsc", 640, 480},     {"spal", 768, 576},      {"film", 352, 240},      {"ntsc-film", 352, 240},
    {"sqcif", 128, 96},      {"qcif", 176, 144},      {"cif", 352, 288},       {"4cif", 704, 576},
    {"16cif", 1408, 1152},   {"qqvga", 160, 120},     {"qvga", 320, 240},      {"vga", 640, 480},
    {"svga", 800, 600},      {"xga", 1024, 768},      {"uxga", 1600, 1200},    {"qxga", 2048, 1536},
    {"sxga", 1280, 1024},    {"qsxga", 2560, 2048},   {"hsxga", 5120, 4096},   {"wvga", 852, 480},
    {"wxga", 1366, 768},     {"wsxga", 1600, 1024},   {"wuxga", 1920, 1200},   {"woxga", 2560, 1600},
    {"wqsxga", 3200, 2048},  {"wquxga", 3840, 2400},  {"whsxga", 6400, 4096},  {"whuxga", 7680, 4800},
    {"cga", 320, 200},       {"ega", 640, 350},       {"hd480", 852, 480},     {"hd720", 1280, 720},
    {"hd1080", 1920, 1080},
}};

}  // namespace

// The span views the static table, so it stays valid for the whole run and the caller frees
// nothing.
std::span<const FrameSizeAbbreviation> FrameSizeAbbreviations() { return kAbbreviations; }

std::string SizeToAbbreviation(int width, int height) {
    for (const FrameSizeAbbreviation& entry : kAbbreviations) {
        if (entry.width == width && entry.height == height) {
            return entry.name;
        }
    }
    return {};
}

bool AbbreviationToSize(std::string_view name, int& width, int& height) {
    for (const FrameSizeAbbreviation& entry : kAbbreviations) {
        if (EqualsIgnoreCase(entry.name, name)) {
            width = entry.width;
            height = entry.height;
            return true;
        }
    }
    // A failed lookup overwrites the caller's numbers too, so a default has to be set after the
    // call.
    width = 0;
    height = 0;
    return false;
}

}  // namespace vidmill
