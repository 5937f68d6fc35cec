#pragma once

#include <string_view>

namespace vidmill {

enum class EncoderKind {
    kNone,     // the output cannot be converted (its file name has no extension)
    kFFmpeg,   // the built-in transcoder
    kDpg,      // the built-in transcoder, twice, into a DPG container
    kRealMedia,
};

// Chooses the encoder by the output file name's last extension, without regard to
// case: ".rmvb", ".rm" and ".ra" are RealMedia, ".dpg" is DPG, any other the FFmpeg
// encoder; a file name without a point gives kNone.
EncoderKind ChooseEncoder(std::string_view outputPath);

}  // namespace vidmill
