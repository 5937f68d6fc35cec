/*
 * Looks up a codec by name, as encoder or decoder, and calls AbortWithMessage when the name is
 * unknown or the codec found handles another media type than the one asked for.
 */
#include "transcoder/MediaSetup.h"

namespace vidmill {

const AVCodec* FindForcedCodec(OptionStaging& s, const std::string& name, AVMediaType type, bool encoder) {
    const char* kind = encoder ? "encoder" : "decoder";
    const AVCodec* codec =
        encoder ? avcodec_find_encoder_by_name(name.c_str()) : avcodec_find_decoder_by_name(name.c_str());
    if (codec == nullptr) {
        AbortWithMessage(s, std::string("Unknown ") + kind + " '" + name + "'\n");
    }
    if (codec->type != type) {
        AbortWithMessage(s, std::string("Invalid ") + kind + " type '" + name + "'\n");
    }
    return codec;
}

}  // namespace vidmill
