#pragma once

#include "transcoder/TranscodeContext.h"

// The first input's tags and chapters carried into every output, when no
// -map_meta_data chose otherwise.
namespace vidmill {

// The global tags a converted file keeps, as the libraries name them.
inline constexpr const char* kCarriedTags[] = {"title", "artist", "album", "album_artist", "track",
                                               "disc",  "date",   "genre", "comment"};

// Copies the carried tags (from the first input's global tags, else from its
// first audio stream's, as Ogg keeps them) into each output without
// overwriting tags set by -metadata, and the chapters that overlap the
// converted span, moved and clipped to it. The muxers write what their
// container holds and ignore the rest.
void CarrySourceTags(TranscodeContext& ctx);

}  // namespace vidmill
