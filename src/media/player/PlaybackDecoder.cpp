/*
 * Builds a decoder from a stream's parameters, sets the playback options before opening it, since
 * they take effect at opening, and hands ownership to the caller.
 */
#include "media/player/PlaybackDecoder.h"

#include "av/CodecLock.h"

namespace vidmill {

av::CodecContextPtr OpenPlaybackDecoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    av::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) return nullptr;
    decoder->pkt_timebase = stream->time_base;
    decoder->workaround_bugs = FF_BUG_AUTODETECT;
    decoder->err_recognition = AV_EF_CAREFUL;
    decoder->error_concealment = FF_EC_GUESS_MVS | FF_EC_DEBLOCK;
    decoder->thread_count = 1;
    if (av::OpenCodecContext(decoder.get(), codec, nullptr) < 0) {
        av::FreeCodecContext(decoder);
        return nullptr;
    }
    // Reached only once the decoder is open, so a stream that failed keeps its former discard
    // setting.
    stream->discard = AVDISCARD_DEFAULT;
    return decoder;
}

}  // namespace vidmill
