/*
 * Links the opened containers and codec contexts through flat vectors of stream records that refer
 * to one another by index. SetUpStreams drives the rest in a fixed order: input records, checks of
 * the outputs and maps, one output record with its source, then the parameters. The discard flag
 * ties the choices together: inputs start out unused, and taking one as a source clears its flag
 * and so steers the next automatic choice. A copied stream only receives parameters, while an
 * encoded one marks its input for decoding. The first encoded output of a video input settles the
 * picture plan that its later outputs share.
 */
#include "av/AvError.h"
#include "av/ColourTags.h"
#include "av/MediaFormats.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/TranscodeStages.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

// The first half of RunTranscode's set-up: the stream records, the choice of each
// output stream's source, and the parameters of copied and encoded streams.
namespace vidmill {
namespace {

AVMediaType TypeOf(const InputStreamState& ist) { return ist.stream->codecpar->codec_type; }

// Turns a file and stream number into an index into ctx.input_streams, or -1 when either is out of
// range. It reads input_states, so BuildInputRecords must have run. If file 0 has three streams
// and file 1 has two, stream 1 of file 1 is 3 + 1 = 4, and stream 2 of file 1 gives -1.
int FindInputStream(const TranscodeContext& ctx, int file, int stream) {
    if (file < 0 || file >= static_cast<int>(ctx.input_states.size())) {
        return -1;
    }
    const InputFileState& state = ctx.input_states[static_cast<size_t>(file)];
    return stream >= 0 && stream < state.stream_count ? state.first_stream + stream : -1;
}

// Lays the streams of all input files end to end, in file order, so that one integer identifies a
// stream. The records borrow the stream and decoder pointers from ctx.input_files, which must
// therefore outlive them.
void BuildInputRecords(TranscodeContext& ctx) {
    ctx.input_streams.clear();
    ctx.input_states.clear();
    for (size_t f = 0; f < ctx.input_files.size(); ++f) {
        InputFile& input = ctx.input_files[f];
        InputFileState state;
        // Taken before this file's streams are appended, so the current length is the index its
        // first stream will get. A file without streams gets a count of 0, and FindInputStream
        // then rejects every stream number for it.
        state.first_stream = static_cast<int>(ctx.input_streams.size());
        state.stream_count = static_cast<int>(input.streams.size());
        ctx.input_states.push_back(state);
        for (size_t s = 0; s < input.streams.size(); ++s) {
            InputStreamState ist;
            ist.file_index = static_cast<int>(f);
            ist.stream_index = static_cast<int>(s);
            ist.stream = input.streams[s].stream;
            ist.decoder = input.streams[s].decoder_context.get();
            ist.decoder_codec = input.streams[s].forced_decoder;
            ist.ts_scale = input.streams[s].ts_scale;
            ist.orientation = input.streams[s].orientation;
            ist.keep_display_matrix = input.streams[s].keep_display_matrix;
            ctx.input_streams.push_back(std::move(ist));
        }
    }
}

bool IsCoverPicture(const InputStreamState& ist) {
    return (ist.stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

// The source of an output stream without maps: a program's stream, else the first unused stream of
// the type, else the last stream of the type even if used. A cover output takes only attached
// pictures, and other video outputs never take them: a cover is no video to convert.
int ChooseSource(TranscodeContext& ctx, AVMediaType type, bool cover) {
    // A program id of 0 means that no program was selected. With one selected, only its streams
    // qualify and a used stream is not taken again: when none is left the result is -1, without
    // falling back to the streams outside the program.
    if (ctx.program_id != 0) {
        for (size_t f = 0; f < ctx.input_files.size(); ++f) {
            const AVFormatContext* ic = ctx.input_files[f].container.get();
            for (unsigned p = 0; p < ic->nb_programs; ++p) {
                const AVProgram* program = ic->programs[p];
                if (program->id != ctx.program_id) {
                    continue;
                }
                for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
                    const int index = FindInputStream(ctx, static_cast<int>(f),
                                                      static_cast<int>(program->stream_index[k]));
                    // The discard flag doubles as the mark for a stream no output has taken yet.
                    // The index is tested first because a program may list a stream number that
                    // has no record.
                    if (index >= 0 && ctx.input_streams[static_cast<size_t>(index)].discard &&
                        TypeOf(ctx.input_streams[static_cast<size_t>(index)]) == type) {
                        return index;
                    }
                }
            }
        }
        return -1;
    }
    int last = -1;
    int first_unused = -1;
    for (size_t i = 0; i < ctx.input_streams.size(); ++i) {
        const InputStreamState& ist = ctx.input_streams[i];
        if (TypeOf(ist) != type || (type == AVMEDIA_TYPE_VIDEO && IsCoverPicture(ist) != cover)) {
            continue;
        }
        // Sound: the track flagged default wins over the tracks before it.
        if (ist.discard && (type != AVMEDIA_TYPE_AUDIO || (ist.stream->disposition & AV_DISPOSITION_DEFAULT) != 0)) {
            // Example with two audio tracks, A without the default flag and B with it: the first
            // output returns B here, the second gets A through first_unused, and a third gets B
            // again through last. For types other than audio, the first unused match ends the
            // search at once.
            return static_cast<int>(i);
        }
        if (ist.discard && first_unused < 0) {
            first_unused = static_cast<int>(i);
        }
        last = static_cast<int>(i);
    }
    // The result is -1 when no stream of the type exists, which the caller has to check before
    // using it as an index.
    return first_unused >= 0 ? first_unused : last;
}

// An absent tag and an empty one give the same text, so the report has something to print for each
// track.
std::string LanguageOf(const InputStreamState& ist) {
    const AVDictionaryEntry* language = av_dict_get(ist.stream->metadata, "language", nullptr, 0);
    return language != nullptr && language->value[0] != '\0' ? language->value : "no language";
}

// With several sound tracks, says which one a stream converts and the others' languages.
void ReportAudioChoice(const TranscodeContext& ctx, int source) {
    const InputStreamState& chosen = ctx.input_streams[static_cast<size_t>(source)];
    std::string others;
    // Tracks are told apart by the address of their record, so chosen must be a reference into the
    // same vector and not a copy. With a single audio track the list stays empty and nothing is
    // printed.
    for (const InputStreamState& ist : ctx.input_streams) {
        if (&ist != &chosen && TypeOf(ist) == AVMEDIA_TYPE_AUDIO) {
            others += (others.empty() ? "" : ", ") + StreamText(ist.file_index, ist.stream_index) + " (" +
                      LanguageOf(ist) + ")";
        }
    }
    if (!others.empty()) {
        PrintDiagnostic("Audio track %s (%s%s) is converted; other audio tracks: %s\n",
                        StreamText(chosen.file_index, chosen.stream_index).c_str(), LanguageOf(chosen).c_str(),
                        (chosen.stream->disposition & AV_DISPOSITION_DEFAULT) != 0 ? ", default" : "",
                        others.c_str());
    }
}

// The side data of the source stream (display matrix, HDR mastering and light
// levels, stereo mode) that goes to an output: all of it for a copy, one type
// (type) for an encoded stream.
void CopyStreamSideData(TranscodeContext& ctx, ITranscodeHost& host, const AVStream* source, AVStream* output,
                        std::optional<AVPacketSideDataType> type = std::nullopt) {
    for (int i = 0; i < source->nb_side_data; ++i) {
        const AVPacketSideData& data = source->side_data[i];
        // Without a type every entry passes the filter. AddStreamSideData is reached only for
        // entries that pass it, so a skipped entry cannot cause the abort.
        if ((!type || data.type == *type) && !AddStreamSideData(output, data)) {
            AbortTranscode(ctx, host, "Could not copy the stream parameters\n");
        }
    }
}

// The muxer writes a copied stream's colour tags into the container: only
// values the libraries name get there, the others become unspecified.
void KeepNamedColourTags(const InputStreamState& ist, AVCodecParameters& par) {
    const av::ColourTags tags = av::ReadColourTags(par);
    for (const std::string& note : tags.notes) {
        PrintDiagnostic("Stream #%d.%d: %s", ist.file_index, ist.stream_index, note.c_str());
    }
    av::WriteColourTags(tags, par);
}

// Fills the output stream from the source's codec parameters, then adjusts what the output
// container needs different. The order matters: avcodec_parameters_copy replaces the whole of par,
// so the tag, block alignment, colour and aspect ratio changes have to follow it.
void CopyParameters(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& ist) {
    AVCodecParameters* par = ost.stream->codecpar;
    const AVCodecParameters* src = ist.stream->codecpar;
    // A copied stream has an encoder context too, which here only carries the codec tag that was
    // asked for; 0 means none was. The pointer must therefore be set for copies as well.
    const unsigned forced_tag = ost.encoder->codec_tag;
    const AVRational sar = ost.stream->sample_aspect_ratio;
    if (avcodec_parameters_copy(par, src) < 0) {
        AbortTranscode(ctx, host, "Could not copy the stream parameters\n");
    }
    // Keep the source tag only where the output format accepts it.
    const AVOutputFormat* format = ctx.output_files[static_cast<size_t>(ost.file_index)].container->oformat;
    // The lookup needs somewhere to put its answer, but only its return value is used. The source
    // tag stays in three cases: the format has no tag table, its table maps the tag to the same
    // codec, or the table knows no tag for the codec at all. Otherwise the tag is set to 0, which
    // leaves the choice to the muxer.
    unsigned tag = 0;
    if (forced_tag != 0) {
        par->codec_tag = forced_tag;
    } else if (format->codec_tag == nullptr || av_codec_get_id(format->codec_tag, src->codec_tag) == src->codec_id ||
               av_codec_get_tag2(format->codec_tag, src->codec_id, &tag) == 0) {
        par->codec_tag = src->codec_tag;
    } else {
        par->codec_tag = 0;
    }
    ost.stream->time_base = ist.stream->time_base;
    ost.stream->avg_frame_rate = ist.stream->avg_frame_rate;
    ost.stream->r_frame_rate = ist.stream->r_frame_rate;
    CopyStreamSideData(ctx, host, ist.stream, ost.stream);
    switch (par->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
        // Only the value 256 is let through, because changing the volume needs decoded samples and
        // a copy passes packets on untouched.
        if (ctx.audio_volume != 256) {
            AbortTranscode(ctx, host, "-acodec copy and -vol are incompatible (frames are not decoded)\n");
        }
        // An alignment of 1 for MP3, and whatever alignment AC-3 declares, is not handed on. The 0
        // tells the muxer that the value is unset.
        if ((par->block_align == 1 && par->codec_id == AV_CODEC_ID_MP3) || par->codec_id == AV_CODEC_ID_AC3) {
            par->block_align = 0;
        }
        break;
    case AVMEDIA_TYPE_VIDEO:
        KeepNamedColourTags(ist, *par);
        // A valid aspect ratio already on the output stream wins over the source's. Otherwise the
        // source's ratio is put on the stream too, so that the stream and its codec parameters
        // agree.
        if (sar.num > 0 && sar.den > 0) {
            par->sample_aspect_ratio = sar;
        } else {
            ost.stream->sample_aspect_ratio = par->sample_aspect_ratio;
        }
        break;
    default:
        break;
    }
}

// Whether the pictures of a stream are deinterlaced: when asked, or by
// default when the stream says its pictures are interlaced and the output
// codes them as progressive pictures.
bool Deinterlaces(const TranscodeContext& ctx, const InputStreamState& ist, const OutputStreamState& ost) {
    // A negative setting means automatic; 0 and positive values are explicit orders that skip the
    // look at the field order and the message.
    if (ctx.deinterlace >= 0) {
        return ctx.deinterlace > 0;
    }
    const AVFieldOrder order = ist.stream->codecpar->field_order;
    const char* first = order == AV_FIELD_TT || order == AV_FIELD_TB   ? "top"
                        : order == AV_FIELD_BB || order == AV_FIELD_BT ? "bottom"
                                                                       : nullptr;
    const bool interlaced_output =
        (ost.encoder->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME)) != 0;
    // A field order that is progressive or unknown leaves first null, so such streams are not
    // filtered. An encoder set to interlaced coding can keep the fields as they are.
    if (first == nullptr || interlaced_output) {
        return false;
    }
    PrintDiagnostic("Stream #%d.%d is interlaced (%s field first): its pictures are deinterlaced\n", ist.file_index,
                    ist.stream_index, first);
    return true;
}

// Chooses, at the first encoded output of a video stream, what its pictures
// go through before the outputs: deinterlacing, turning upright, tone mapping.
// Every output of the stream gets the colour tags of the pictures it is given.
void PlanPictures(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& ist) {
    const AVCodecParameters* src = ist.stream->codecpar;
    // The plan belongs to the input stream, not to the output, so it is made once. Later outputs
    // share its filters and picture size, including a deinterlacing choice and colour plan that
    // were based on the first output's encoder.
    if (!ist.pictures_planned) {
        ist.pictures_planned = true;
        ist.colours = PlanColours(*src, ost.encoder->pix_fmt);
        for (const std::string& note : ist.colours.notes) {
            PrintDiagnostic("Stream #%d.%d: %s", ist.file_index, ist.stream_index, note.c_str());
        }
        std::string chain;
        // Joins the filter descriptions with commas and skips empty ones, since an empty link
        // would make the chain invalid. When nothing applies, the chain stays empty.
        auto add = [&chain](const std::string& filters) {
            if (!filters.empty()) {
                chain += (chain.empty() ? "" : ",") + filters;
            }
        };
        if (Deinterlaces(ctx, ist, ost)) {
            // Deinterlacing has to come before turning: after a quarter turn the fields would no
            // longer lie on alternate rows. In yadif, mode 0 gives one picture per input picture,
            // and deint 0 treats every picture, whether or not it is flagged interlaced.
            add("yadif=mode=0:deint=0");
        }
        add(OrientationFilters(ist.orientation));
        add(ist.colours.tone_mapping);
        ist.filters.SetChain(chain);
        const bool swapped = ist.orientation.SwapsSides();
        // The outputs must be shaped for the pictures that leave the filters. A 1920x1080 source
        // given a quarter turn therefore counts as 1080x1920 from here on.
        ist.picture_width = swapped ? src->height : src->width;
        ist.picture_height = swapped ? src->width : src->height;
        ist.picture_format = ist.colours.tone_mapping.empty() ? av::PixelFormatOf(src->format)
                                                              : ist.colours.tone_mapped_format;
    }
    // From here on the work is per output, so it stays outside the planned block: each encoder
    // needs its own tags, and each output stream its own copy of a kept display matrix.
    TagEncoder(ist.colours, ost.encoder);
    if (ist.keep_display_matrix) {
        CopyStreamSideData(ctx, host, ist.stream, ost.stream, AV_PKT_DATA_DISPLAYMATRIX);
    }
}

std::string SystemError() { return std::strerror(errno); }

// Connects an encoder to its statistics file, or returns at once when neither pass flag is set.
// The overall output index is part of the name, so several outputs do not share a file: with no
// prefix given, output 0 uses ffmpeg2pass-0.log. Both passes must see the same prefix and output
// order to find the same file.
void SetUpTwoPass(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, int overall_index) {
    AVCodecContext* enc = ost.encoder;
    if ((enc->flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2)) == 0) {
        return;
    }
    const std::string prefix = ctx.pass_logfile_prefix.empty() ? "ffmpeg2pass" : ctx.pass_logfile_prefix;
    const std::string name = prefix + "-" + std::to_string(overall_index) + ".log";
    // libx264 keeps its statistics itself, in the file named by its option.
    if (ost.encoder_codec != nullptr && std::strcmp(ost.encoder_codec->name, "libx264") == 0) {
        // The option lives in the encoder's private data, so it is set there. Neither pass_log nor
        // pass_stats is filled for libx264.
        av_opt_set(enc->priv_data, "stats", name.c_str(), 0);
        return;
    }
    if ((enc->flags & AV_CODEC_FLAG_PASS1) != 0) {
        ost.pass_log.reset(std::fopen(name.c_str(), "wb"));
        if (!ost.pass_log) {
            AbortTranscode(ctx, host, "Cannot write log file '" + name + "' for pass-1 encoding: " + SystemError() + "\n");
        }
        return;
    }
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        AbortTranscode(ctx, host, "Cannot read log file '" + name + "' for pass-2 encoding: " + SystemError() + "\n");
    }
    // Reads to the end in blocks, so the file's size need not be known. A short count can mean the
    // end or an error, and only ferror tells them apart.
    std::string text;
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0) {
        text.append(block, got);
    }
    const bool failed = std::ferror(file) != 0;
    // Closed before the error check, because file is a plain pointer that nothing else would close
    // on the abort path.
    std::fclose(file);
    if (failed) {
        AbortTranscode(ctx, host, "Cannot read log file '" + name + "' for pass-2 encoding: " + SystemError() + "\n");
    }
    ost.pass_stats.reset(static_cast<char*>(av_malloc(text.size() + 1)));
    if (!ost.pass_stats) {
        AbortTranscode(ctx, host, "Could not allocate log buffer\n");
    }
    // The extra byte carries the terminating zero, as the encoder reads stats_in as a C string.
    // The encoder only borrows the buffer; ost.pass_stats owns it and must live as long as the
    // encoder uses it.
    std::memcpy(ost.pass_stats.get(), text.c_str(), text.size() + 1);
    enc->stats_in = ost.pass_stats.get();
}

}  // namespace

// Returns 0, or a negative error code when a packet, frame or FIFO cannot be allocated. Bad maps,
// missing sources and unusable parameters go through AbortTranscode with a message instead.
int SetUpStreams(TranscodeContext& ctx, ITranscodeHost& host) {
    BuildInputRecords(ctx);

    // Every output needs a stream.
    int total_outputs = 0;
    for (size_t f = 0; f < ctx.output_files.size(); ++f) {
        if (ctx.output_files[f].streams.empty()) {
            AbortTranscode(ctx, host, "Output file #" + std::to_string(f) + " does not contain any stream\n");
        }
        total_outputs += static_cast<int>(ctx.output_files[f].streams.size());
    }

    // Stream maps, when given, name one existing source per output stream.
    if (!ctx.stream_maps.empty()) {
        // Maps are matched to outputs by position across all output files, so the counts must be
        // equal. With two files of two streams each, map 2 belongs to the first stream of the
        // second file.
        if (static_cast<int>(ctx.stream_maps.size()) != total_outputs) {
            AbortTranscode(ctx, host, "Number of stream maps must match number of output streams\n");
        }
        // Checking all maps up front lets the loop below use the looked-up indices without testing
        // for -1 again.
        for (const StreamMap& map : ctx.stream_maps) {
            if (FindInputStream(ctx, map.file_index, map.stream_index) < 0) {
                AbortTranscode(ctx, host,
                               "Could not find input stream " + StreamText(map.file_index, map.stream_index) + "\n");
            }
            if (FindInputStream(ctx, map.sync_file_index, map.sync_stream_index) < 0) {
                AbortTranscode(ctx, host, "Could not find sync stream " +
                                              StreamText(map.sync_file_index, map.sync_stream_index) + "\n");
            }
        }
    }

    // One record per output stream, with its source.
    ctx.output_streams.clear();
    for (size_t f = 0; f < ctx.output_files.size(); ++f) {
        OutputFile& output = ctx.output_files[f];
        for (size_t s = 0; s < output.streams.size(); ++s) {
            OutputStreamSetup& setup = output.streams[s];
            OutputStreamState ost;
            ost.file_index = static_cast<int>(f);
            ost.stream_index = static_cast<int>(s);
            ost.stream = setup.stream;
            ost.encoder = setup.encoder_context.get();
            ost.encoder_codec = setup.encoder;
            ost.stream_copy = setup.stream_copy;
            // The index this record will have once it is appended. It also selects the stream map
            // and is what the input record stores in its outputs list.
            const size_t position = ctx.output_streams.size();
            int source = -1;
            if (!ctx.stream_maps.empty()) {
                const StreamMap& map = ctx.stream_maps[position];
                source = FindInputStream(ctx, map.file_index, map.stream_index);
                if (TypeOf(ctx.input_streams[static_cast<size_t>(source)]) != setup.type) {
                    AbortTranscode(ctx, host, "Codec type mismatch for mapping " +
                                                  StreamText(map.file_index, map.stream_index) + " -> " +
                                                  StreamText(static_cast<int>(f), static_cast<int>(s)) + "\n");
                }
                ost.sync_index = FindInputStream(ctx, map.sync_file_index, map.sync_stream_index);
            } else {
                source = ChooseSource(ctx, setup.type, setup.cover_art);
                if (source < 0) {
                    AbortTranscode(ctx, host, "Could not find input stream matching output stream " +
                                                  StreamText(static_cast<int>(f), static_cast<int>(s)) + "\n");
                }
                // Without a map, a stream is synchronised to its own source; a map can name a
                // different one.
                ost.sync_index = source;
                if (setup.type == AVMEDIA_TYPE_AUDIO) {
                    ReportAudioChoice(ctx, source);
                }
            }
            ost.source_index = source;
            // Must happen before the next output is handled, because ChooseSource prefers streams
            // that still have discard set. It is what gives two audio outputs two different
            // tracks.
            ctx.input_streams[static_cast<size_t>(source)].discard = false;
            ctx.input_streams[static_cast<size_t>(source)].outputs.push_back(static_cast<int>(position));
            ost.packet = av::MakePacket();
            if (!ost.packet) {
                return av::ErrorFromErrno(ENOMEM);
            }
            ctx.output_streams.push_back(std::move(ost));
        }
    }

    // Parameters of copied and encoded streams, and their two-pass files.
    for (size_t i = 0; i < ctx.output_streams.size(); ++i) {
        OutputStreamState& ost = ctx.output_streams[i];
        InputStreamState& ist = ctx.input_streams[static_cast<size_t>(ost.source_index)];
        const AVDictionaryEntry* language = av_dict_get(ist.stream->metadata, "language", nullptr, 0);
        // A language already set on the output is kept; the source's only fills the gap. This runs
        // before the copy branch, so copied and encoded streams are treated alike.
        if (language != nullptr && av_dict_get(ost.stream->metadata, "language", nullptr, 0) == nullptr) {
            av_dict_set(&ost.stream->metadata, "language", language->value, 0);
        }
        if (ost.stream_copy) {
            CopyParameters(ctx, host, ost, ist);
            // A copy skips the decoding and two-pass steps. Its input is still decoded if another
            // output encodes the same stream.
            continue;
        }
        ost.encoder->bits_per_raw_sample = ist.stream->codecpar->bits_per_raw_sample;
        switch (ost.encoder->codec_type) {
        case AVMEDIA_TYPE_AUDIO:
            // The 1024 samples are only a starting size, as the FIFO grows when more is written.
            // At least one channel is requested because an allocation for zero channels fails.
            ost.fifo.reset(av_audio_fifo_alloc(ost.encoder->sample_fmt,
                                               std::max(1, ost.encoder->ch_layout.nb_channels), 1024));
            ost.audio_frame = av::MakeFrame();
            if (!ost.fifo || !ost.audio_frame) {
                return av::ErrorFromErrno(ENOMEM);
            }
            ost.audio_resample = ost.encoder->sample_rate != ist.stream->codecpar->sample_rate ||
                                 ctx.audio_sync_method > 1;
            if (ctx.recording_time != std::numeric_limits<int64_t>::max()) {
                // Turns the time limit from microseconds into samples, rounding up so that a
                // partial sample counts as whole. A limit of 1500000 at 48000 Hz gives 72000
                // samples. Without a limit, sample_limit keeps its maximum default.
                ost.sample_limit =
                    av_rescale_rnd(ctx.recording_time, ost.encoder->sample_rate, av::kTimeBase, AV_ROUND_UP);
            }
            break;
        case AVMEDIA_TYPE_VIDEO:
            PlanPictures(ctx, host, ost, ist);
            SetUpPictureShaping(ctx, host, ost, ist);
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            break;
        default:
            AbortTranscode(ctx, host, "Output stream " + StreamText(ost.file_index, ost.stream_index) +
                                          " has an unknown media type\n");
        }
        ost.encoding_needed = true;
        ist.decoding_needed = true;
        SetUpTwoPass(ctx, host, ost, static_cast<int>(i));
    }
    // Runs after all outputs are known, so an input feeding several encoders gets one shared
    // frame, and inputs that are only copied or discarded get none.
    for (InputStreamState& ist : ctx.input_streams) {
        if (ist.decoding_needed) {
            ist.decoded = av::MakeFrame();
            if (!ist.decoded) {
                return av::ErrorFromErrno(ENOMEM);
            }
        }
    }
    ctx.read_packet = av::MakePacket();
    ctx.copy_packet = av::MakePacket();
    if (!ctx.read_packet || !ctx.copy_packet) {
        return av::ErrorFromErrno(ENOMEM);
    }
    return 0;
}

}  // namespace vidmill
