/*
 * Brings a prepared TranscodeContext to the point where packets can flow, and reports the result.
 * Each step returns a refusal text, where empty means success. The first non-empty text stops the
 * steps after it, and the entry point turns it into an error code. The order matters: opened
 * encoders settle the stream parameters and time bases, bitstream filters rewrite them, and the
 * muxers read the result when headers are written.
 */
#include "av/AvError.h"
#include "av/AvLog.h"
#include "av/CodecLock.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/SourceTags.h"
#include "transcoder/TranscodeStages.h"

#include <cstdio>
#include <cstring>
#include <string>

// The second half of RunTranscode's set-up: encoders, decoders, metadata,
// bitstream filters, headers and the printed stream mapping.
namespace vidmill {

// The bytes go into a buffer that the stream owns, so the caller's data need not outlive the call.
bool AddStreamSideData(AVStream* st, const AVPacketSideData& data) {
    uint8_t* copy = av_stream_new_side_data(st, data.type, data.size);
    if (copy == nullptr) {
        return false;
    }
    std::memcpy(copy, data.data, data.size);
    return true;
}

namespace {

// What the encoder tells the muxer beside its parameters, such as the buffer
// model (CPB properties) that MPEG program streams write for disc players.
bool CopyCodedSideData(const AVCodecContext* enc, AVStream* st) {
    // An encoder without side data succeeds at once. After a failure, the entries already copied
    // stay on the stream.
    for (int i = 0; i < enc->nb_coded_side_data; ++i) {
        if (!AddStreamSideData(st, enc->coded_side_data[i])) {
            return false;
        }
    }
    return true;
}

// Opens the encoder and gives the stream its final parameters. Returns the
// refusal message, or an empty text.
std::string OpenEncoder(TranscodeContext& ctx, OutputStreamState& ost) {
    AVCodecContext* enc = ost.encoder;
    // An encoder chosen earlier wins; otherwise the library's default for the codec id is taken
    // and remembered in the stream state.
    const AVCodec* codec = ost.encoder_codec != nullptr ? ost.encoder_codec : avcodec_find_encoder(enc->codec_id);
    const std::string where = StreamText(ost.file_index, ost.stream_index);
    if (codec == nullptr) {
        return "Unsupported codec for output stream " + where;
    }
    ost.encoder_codec = codec;
    // Only an unset or invalid time base is replaced, so one chosen earlier survives.
    if (enc->codec_type == AVMEDIA_TYPE_SUBTITLE && (enc->time_base.num <= 0 || enc->time_base.den <= 0)) {
        enc->time_base = av::kTimeBaseQ;  // subtitle timestamps are microseconds
    }
    // Must exist before the open call, so that the encoder's own error lines are there to quote in
    // the refusal.
    const av::ErrorLineCapture reason;
    if (av::OpenCodecContext(enc, codec, nullptr) < 0) {
        if (!reason.Last().empty()) {  // the encoder said why
            return "Error while opening codec for output stream " + where + ": " + reason.Last();
        }
        return "Error while opening codec for output stream " + where +
               " - maybe incorrect parameters such as bit_rate, rate, width or height";
    }
    ctx.extra_size += enc->extradata_size;
    // Runs after opening, because an encoder may fill in extradata and side data only while it
    // opens.
    if (avcodec_parameters_from_context(ost.stream->codecpar, enc) < 0 || !CopyCodedSideData(enc, ost.stream)) {
        return "Error while opening codec for output stream " + where;
    }
    // InitBitstreamFilters later takes this as the input time base of the first filter.
    ost.stream->time_base = enc->time_base;
    if (enc->codec_type == AVMEDIA_TYPE_VIDEO) {
        // Treats one tick as one frame: a time base of 1001/30000 gives a rate of 30000/1001.
        ost.stream->avg_frame_rate = av_inv_q(enc->time_base);
    }
    return {};
}

// sliced_only: decode pictures with slice threads alone. A frame-threaded decoder
// holds a picture per thread read ahead of the sound beside it, and a piece cut
// by size waits for those pictures to end where its sound ends: more than the
// size check can foresee well.
std::string OpenDecoder(InputStreamState& ist, bool sliced_only) {
    const AVCodec* codec = ist.decoder_codec != nullptr ? ist.decoder_codec
                                                        : avcodec_find_decoder(ist.stream->codecpar->codec_id);
    const std::string where = StreamText(ist.file_index, ist.stream_index);
    if (codec == nullptr || ist.decoder == nullptr) {
        return "Unsupported codec (id=" + std::to_string(ist.stream->codecpar->codec_id) + ") for input stream " +
               where;
    }
    ist.decoder_codec = codec;
    // The thread type has to be set before the open call, which is when the decoder creates its
    // threads.
    if (sliced_only && ist.decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        ist.decoder->thread_type = FF_THREAD_SLICE;
    }
    if (av::OpenCodecContext(ist.decoder, codec, nullptr) < 0) {
        return "Error while opening codec for input stream " + where;
    }
    return {};
}

// Builds the stream's bitstream filter chain; the output parameters of the
// last filter become the stream's.
std::string InitBitstreamFilters(OutputStreamState& ost, const std::vector<std::string>& names) {
    // par and time_base always describe what enters the next filter: first the stream's own
    // values, then each filter's output.
    const AVCodecParameters* par = ost.stream->codecpar;
    AVRational time_base = ost.stream->time_base;
    for (const std::string& name : names) {
        const AVBitStreamFilter* filter = av_bsf_get_by_name(name.c_str());
        AVBSFContext* raw = nullptr;
        if (filter == nullptr || av_bsf_alloc(filter, &raw) < 0) {
            return "Unknown bitstream filter " + name;
        }
        av::BsfContextPtr bsf(raw);
        // A filter needs its input parameters and time base before av_bsf_init, which then works
        // out the output side.
        if (avcodec_parameters_copy(bsf->par_in, par) < 0) {
            return "Unknown bitstream filter " + name;
        }
        bsf->time_base_in = time_base;
        if (av_bsf_init(bsf.get()) < 0) {
            return "Error initializing bitstream filter: " + name;
        }
        // Still valid after the move below: only the owning pointer moves, not the filter context
        // that par points into.
        par = bsf->par_out;
        time_base = bsf->time_base_out;
        ost.bsfs.push_back(std::move(bsf));
    }
    // Without filters par is still the stream's own codecpar. avcodec_parameters_copy clears its
    // destination first, so copying it onto itself would lose the extradata.
    if (!ost.bsfs.empty()) {
        if (avcodec_parameters_copy(ost.stream->codecpar, par) < 0) {
            return "Unknown bitstream filter " + names.back();
        }
        ost.stream->time_base = time_base;
    }
    return {};
}

std::string CopyMetadata(TranscodeContext& ctx) {
    // Explicit maps replace the automatic carrying of tags; the two are not combined.
    if (ctx.meta_data_maps.empty()) {
        CarrySourceTags(ctx);
    }
    for (const MetaDataMap& map : ctx.meta_data_maps) {
        const std::string args = "(" + std::to_string(map.out_file) + "," + std::to_string(map.in_file) + ")";
        // Checked before the cast to size_t, so a negative index is refused too. With two outputs,
        // a map from input 0 to output 2 gives "Invalid output file index 2 map_meta_data(2,0)".
        if (map.out_file < 0 || map.out_file >= static_cast<int>(ctx.output_files.size())) {
            return "Invalid output file index " + std::to_string(map.out_file) + " map_meta_data" + args;
        }
        if (map.in_file < 0 || map.in_file >= static_cast<int>(ctx.input_files.size())) {
            return "Invalid input file index " + std::to_string(map.in_file) + " map_meta_data" + args;
        }
        AVFormatContext* out = ctx.output_files[static_cast<size_t>(map.out_file)].container.get();
        const AVFormatContext* in = ctx.input_files[static_cast<size_t>(map.in_file)].container.get();
        // With flags 0 a key already present is overwritten and other keys stay, so a later map to
        // the same output wins.
        av_dict_copy(&out->metadata, in->metadata, 0);
    }
    return {};
}

std::string WriteHeaders(TranscodeContext& ctx) {
    // False when there are no outputs, so no empty session description is attempted.
    bool all_rtp = !ctx.output_files.empty();
    for (size_t f = 0; f < ctx.output_files.size(); ++f) {
        AVFormatContext* oc = ctx.output_files[f].container.get();
        if (avformat_write_header(oc, nullptr) < 0) {
            return "Could not write header for output file #" + std::to_string(f) + " (incorrect codec parameters ?)";
        }
        all_rtp = all_rtp && std::string(oc->oformat->name) == "rtp";
        if (f == 0) {
            // Only the first output's header size is recorded, as the write position just after
            // it; a muxer without an I/O context counts as 0.
            ctx.header_bytes = oc->pb != nullptr ? avio_tell(oc->pb) : 0;
        }
    }
    // One description covers all outputs together, so a single output of another format suppresses
    // it. Failing to build it does not refuse the job.
    if (all_rtp) {
        std::vector<AVFormatContext*> outputs;
        for (OutputFile& output : ctx.output_files) {
            outputs.push_back(output.container.get());
        }
        char sdp[16384];
        if (av_sdp_create(outputs.data(), static_cast<int>(outputs.size()), sdp, sizeof(sdp)) >= 0) {
            std::printf("SDP:\n%s\n", sdp);
            // Stdout is buffered when piped; flushing lets a reader have the description before
            // transcoding starts.
            std::fflush(stdout);
        }
    }
    return {};
}

// Subtitle encoders take the styles header that their source's decoder makes
// when it opens: that decoder opens first.
std::string PassSubtitleHeader(TranscodeContext& ctx, OutputStreamState& ost) {
    // Must run before OpenEncoder, since the encoder reads the header while opening.
    InputStreamState& ist = ctx.input_streams[static_cast<size_t>(ost.source_index)];
    if (ost.encoder->codec_type != AVMEDIA_TYPE_SUBTITLE || ist.decoder == nullptr) {
        return {};
    }
    // Outputs can share a source, so the decoder may already be open from an earlier one.
    if (avcodec_is_open(ist.decoder) == 0) {
        std::string refusal = OpenDecoder(ist, ctx.limit_filesize > 0);
        if (!refusal.empty()) {
            return refusal;
        }
    }
    if (ist.decoder->subtitle_header != nullptr && ost.encoder->subtitle_header == nullptr) {
        const int size = ist.decoder->subtitle_header_size;
        // The extra zero byte ends the text but is not counted: a 500-byte header takes 501 bytes
        // and records 500. It comes from the av_ allocator because the codec context frees it.
        ost.encoder->subtitle_header = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(size) + 1));
        if (ost.encoder->subtitle_header == nullptr) {
            return "Error while opening codec for output stream #" + std::to_string(ost.file_index) + "." +
                   std::to_string(ost.stream_index);
        }
        std::memcpy(ost.encoder->subtitle_header, ist.decoder->subtitle_header, static_cast<size_t>(size));
        ost.encoder->subtitle_header_size = size;
    }
    return {};
}

std::string OpenEverything(TranscodeContext& ctx) {
    // Encoders, each with its source decoder's subtitle styles where it needs them.
    for (OutputStreamState& ost : ctx.output_streams) {
        if (ost.encoding_needed) {
            std::string refusal = PassSubtitleHeader(ctx, ost);
            if (refusal.empty()) {
                refusal = OpenEncoder(ctx, ost);
            }
            if (!refusal.empty()) {
                return refusal;
            }
        }
    }
    // Decoders of the used streams; every input stream starts afresh.
    for (InputStreamState& ist : ctx.input_streams) {
        // Skips decoders that PassSubtitleHeader has already opened.
        if (ist.decoding_needed && avcodec_is_open(ist.decoder) == 0) {
            std::string refusal = OpenDecoder(ist, ctx.limit_filesize > 0);
            if (!refusal.empty()) {
                return refusal;
            }
        }
        if (ist.discard) {
            ist.stream->discard = AVDISCARD_ALL;  // nobody reads it: let the demuxer skip it
        }
        ist.pts = 0;
        ist.next_pts = av::kNoPts;
        ist.last_dts = av::kNoPts;
        ist.next_dts = av::kNoPts;
        ist.first_time = av::kNoPts;
        ist.is_start = true;
    }
    std::string refusal = CopyMetadata(ctx);
    if (!refusal.empty()) {
        return refusal;
    }
    for (OutputStreamState& ost : ctx.output_streams) {
        const OutputFile& output = ctx.output_files[static_cast<size_t>(ost.file_index)];
        // Runs for copied streams as well as encoded ones.
        refusal = InitBitstreamFilters(ost, output.streams[static_cast<size_t>(ost.stream_index)].bitstream_filters);
        if (!refusal.empty()) {
            return refusal;
        }
    }
    return WriteHeaders(ctx);
}

}  // namespace

// Returns 0, or the EINVAL error whichever step refused; the printed text tells the steps apart.
int OpenCodecsAndHeaders(TranscodeContext& ctx, ITranscodeHost& /*host*/) {
    const std::string refusal = OpenEverything(ctx);
    // The mapping is printed even when set-up refused, before the refusal.
    std::string mapping = "Stream mapping:\n";
    for (const OutputStreamState& ost : ctx.output_streams) {
        const InputStreamState& source = ctx.input_streams[static_cast<size_t>(ost.source_index)];
        mapping += "  Stream " + StreamText(source.file_index, source.stream_index) + " -> " +
                   StreamText(ost.file_index, ost.stream_index);
        // The sync source is named only when timing follows a different input stream.
        if (ost.sync_index != ost.source_index) {
            const InputStreamState& sync = ctx.input_streams[static_cast<size_t>(ost.sync_index)];
            mapping += " [sync " + StreamText(sync.file_index, sync.stream_index) + "]";
        }
        mapping += "\n";
    }
    PrintDiagnostic("%s", mapping.c_str());
    if (!refusal.empty()) {
        PrintDiagnostic("%s\n", refusal.c_str());
        return av::ErrorFromErrno(EINVAL);
    }
    return 0;
}

}  // namespace vidmill
