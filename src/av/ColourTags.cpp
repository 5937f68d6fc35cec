/*
 * Moves colour descriptions between FFmpeg stream parameters and ColourTags. On reading, each
 * field goes through Trusted, which checks the raw number against the enum's size and the
 * library's own name lookup, and adds a note to the shared list when it has to fall back. Writing
 * copies the five fields back and leaves the notes behind.
 */
#include "av/ColourTags.h"

#include <cstring>

namespace vidmill::av {
namespace {

// The number an enum field holds, read without loading it as the enum.
template <typename Enum>
int RawValue(const Enum& field) {
    static_assert(sizeof(Enum) == sizeof(int), "the C enums of the libraries are int-sized");
    int raw = 0;
    // Copying the bytes avoids an enum load, so the compiler cannot assume the number is in range
    // and drop the checks made on it later.
    std::memcpy(&raw, &field, sizeof raw);
    return raw;
}

// The field's value when the libraries name it (and it lies inside the enum
// this program was built with), else unspecified with a note.
template <typename Enum>
Enum Trusted(const Enum& field, int count, const char* (*name)(Enum), Enum unspecified, const char* what,
             std::vector<std::string>& notes) {
    const int raw = RawValue(field);
    // The range test must come before the cast; the name lookup then catches gaps inside the
    // range. Primaries 15, for example, is below AVCOL_PRI_NB but has no name, so it ends as
    // unspecified.
    if (raw >= 0 && raw < count && name(static_cast<Enum>(raw)) != nullptr) {
        return static_cast<Enum>(raw);
    }
    notes.push_back("The source's " + std::string(what) + " value " + std::to_string(raw) +
                    " is not a known one; it is taken as unspecified\n");
    return unspecified;
}

}  // namespace

ColourTags ReadColourTags(const AVCodecParameters& par) {
    ColourTags tags;
    tags.primaries = Trusted(par.color_primaries, AVCOL_PRI_NB, &av_color_primaries_name, AVCOL_PRI_UNSPECIFIED,
                             "colour primaries", tags.notes);
    tags.transfer = Trusted(par.color_trc, AVCOL_TRC_NB, &av_color_transfer_name, AVCOL_TRC_UNSPECIFIED,
                            "transfer characteristic", tags.notes);
    tags.matrix =
        Trusted(par.color_space, AVCOL_SPC_NB, &av_color_space_name, AVCOL_SPC_UNSPECIFIED, "colour matrix", tags.notes);
    tags.range = Trusted(par.color_range, AVCOL_RANGE_NB, &av_color_range_name, AVCOL_RANGE_UNSPECIFIED,
                         "colour range", tags.notes);
    tags.chroma_location = Trusted(par.chroma_location, AVCHROMA_LOC_NB, &av_chroma_location_name,
                                   AVCHROMA_LOC_UNSPECIFIED, "chroma location", tags.notes);
    return tags;
}

void WriteColourTags(const ColourTags& tags, AVCodecParameters& par) {
    par.color_primaries = tags.primaries;
    par.color_trc = tags.transfer;
    par.color_space = tags.matrix;
    par.color_range = tags.range;
    par.chroma_location = tags.chroma_location;
}

}  // namespace vidmill::av
