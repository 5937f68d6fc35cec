/*
 * Decides how a subtitle stream reaches a container by looking at the codec's properties, the
 * container's abilities and the encoders and decoders available. The checks run from text to
 * picture to neither, and each path returns a complete plan, so failure is expressed as a LeftOut
 * plan with a reason.
 */
#include "transcoder/SubtitleCarriage.h"

namespace vidmill {
namespace {

// The query can also return a negative value when the format cannot tell. Comparing with 1 treats
// that as a refusal, so a codec is used only on a definite yes.
bool ContainerTakes(const AVOutputFormat* format, AVCodecID id) {
    return id != AV_CODEC_ID_NONE && avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) == 1;
}

std::string CodecName(AVCodecID id) {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(id);
    return descriptor != nullptr ? descriptor->name : "unknown";
}

SubtitleCarriage LeftOut(const AVOutputFormat* format, AVCodecID id, const std::string& why) {
    SubtitleCarriage carriage;
    carriage.reason = CodecName(id) + " subtitles are left out: " + why + " (" + format->name + ")";
    return carriage;
}

}  // namespace

SubtitleCarriage PlanSubtitleCarriage(const AVOutputFormat* format, const AVCodecParameters& source) {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(source.codec_id);
    const int properties = descriptor != nullptr ? descriptor->props : 0;
    if ((properties & AV_CODEC_PROP_TEXT_SUB) != 0) {
        // Text is re-encoded even when the codec stays the same, so a decoder is needed in every
        // text case.
        if (avcodec_find_decoder(source.codec_id) == nullptr) {
            return LeftOut(format, source.codec_id, "they cannot be decoded");
        }
        // Order is preference, and the first usable entry wins. The container's default may be
        // AV_CODEC_ID_NONE, which ContainerTakes rejects, and repeated entries do no harm.
        const AVCodecID choices[] = {source.codec_id,   format->subtitle_codec, AV_CODEC_ID_ASS,
                                     AV_CODEC_ID_SUBRIP, AV_CODEC_ID_WEBVTT,     AV_CODEC_ID_MOV_TEXT};
        for (const AVCodecID id : choices) {
            const AVCodec* encoder = avcodec_find_encoder(id);
            if (encoder != nullptr && ContainerTakes(format, id)) {
                SubtitleCarriage carriage;
                carriage.kind = SubtitleCarriage::Kind::Encode;
                carriage.encoder = encoder->name;
                return carriage;
            }
        }
        return LeftOut(format, source.codec_id, "the container holds no text subtitles");
    }
    if ((properties & AV_CODEC_PROP_BITMAP_SUB) != 0) {
        if (ContainerTakes(format, source.codec_id)) {
            SubtitleCarriage carriage;
            carriage.kind = SubtitleCarriage::Kind::Copy;
            return carriage;
        }
        return LeftOut(format, source.codec_id, "the container cannot hold these picture subtitles");
    }
    // A codec without a descriptor also ends here, because its properties count as 0.
    return LeftOut(format, source.codec_id, "they are neither text nor pictures");
}

}  // namespace vidmill
