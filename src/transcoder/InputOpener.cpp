/*
 * Opens an input at the moment the parser meets it, using the settings staged so far and leaving
 * the input's own sizes, rates and formats staged for what follows. OpenInputFile looks up the
 * forced decoders, opens and probes the container, seeks if asked, then prepares a decoder context
 * for each stream that is not data and appends the result to input_files. Settings meant for one
 * input are cleared last. KeepStoredOrientation can later take back the turn applied to the newest
 * input.
 */
#include "av/AvError.h"
#include "av/MediaFormats.h"
#include "av/SampleAspect.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/GenericOptions.h"
#include "transcoder/MediaSetup.h"
#include "transcoder/TranscodeAbort.h"

#include <cstdio>
#include <string>
#include <utility>

// Opening an input file for -i.
namespace vidmill {
namespace {

const AVCodec* ForcedDecoder(OptionStaging& s, const std::string& name, AVMediaType type) {
    return name.empty() ? nullptr : FindForcedCodec(s, name, type, false);
}

// Demuxer options standing for the current settings; only demuxers that know
// them (raw formats, capture devices) use them.
av::DictionaryPtr FormatParameters(const OptionStaging& s) {
    // The library allocates the dictionary on the first entry; the handle returned at the end
    // takes over freeing it.
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "sample_rate", s.audio_sample_rate, 0);
    av_dict_set_int(&options, "channels", s.audio_channels, 0);
    // The rate is passed as a fraction so that one like 30000/1001 reaches the demuxer unrounded;
    // an unset rate is left out.
    if (s.frame_rate.num > 0 && s.frame_rate.den > 0) {
        av_dict_set(&options, "framerate",
                    (std::to_string(s.frame_rate.num) + "/" + std::to_string(s.frame_rate.den)).c_str(), 0);
    }
    // The pad bands count towards the size asked for: a 640x480 frame with 60 lines of padding
    // above and below gives "640x600".
    const int width = s.frame_width + s.pad_left + s.pad_right;
    const int height = s.frame_height + s.pad_top + s.pad_bottom;
    if (width > 0 && height > 0) {
        av_dict_set(&options, "video_size", (std::to_string(width) + "x" + std::to_string(height)).c_str(), 0);
    }
    if (s.frame_pix_fmt != AV_PIX_FMT_NONE) {
        av_dict_set(&options, "pixel_format", av_get_pix_fmt_name(s.frame_pix_fmt), 0);
    }
    if (s.video_channel != 0) {
        av_dict_set_int(&options, "channel", s.video_channel, 0);
    }
    if (!s.video_standard.empty()) {
        av_dict_set(&options, "standard", s.video_standard.c_str(), 0);
    }
    return av::DictionaryPtr(options);
}

// Pictures of the stream are shown with its display matrix applied: the sizes
// and the shape the options work on are those of the upright picture.
void TurnUpright(OptionStaging& s, InputStreamSetup& setup, const av::PictureOrientation& orientation) {
    setup.orientation = orientation;
    // A quarter turn exchanges width and height and inverts the shape: 1920x1080 at 1.778 becomes
    // 1080x1920 at 0.5625. An aspect of 0 means unknown and is not divided by.
    if (orientation.SwapsSides()) {
        std::swap(s.frame_width, s.frame_height);
        std::swap(s.input_width, s.input_height);
        if (s.frame_aspect_ratio > 0.0f) {
            s.frame_aspect_ratio = 1.0f / s.frame_aspect_ratio;
        }
    }
}

// Each video stream overwrites the staged sizes, aspect, pixel format and rate, so with several in
// one file the last one's values remain.
void SetUpVideoStream(OptionStaging& s, AVStream* st, InputStreamSetup& setup, const AVCodec* forced) {
    AVCodecParameters* par = st->codecpar;
    ApplyGenericOptions(s, s.codec_defaults[kVideoDefaults].get(), setup.decoder_context.get(),
                        AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_DECODING_PARAM);
    s.frame_width = s.input_width = par->width;
    s.frame_height = s.input_height = par->height;
    // The aspect now comes from the stream; KeepStoredOrientation inverts it only while this is
    // still 0.
    s.aspect_given = 0;
    // The container's sample aspect wins over the codec's unless its numerator is 0, the library's
    // mark for unknown.
    const AVRational sar = st->sample_aspect_ratio.num != 0 ? st->sample_aspect_ratio : par->sample_aspect_ratio;
    double aspect = 1.0;
    if (av::PlausibleSampleAspect(sar.num, sar.den)) {
        aspect = av_q2d(sar);
    } else if (sar.num != 0) {
        PrintDiagnostic("Stream #%d has a sample aspect of %d:%d, which no picture has; its pixels are taken as "
                        "square\n",
                        st->index, sar.num, sar.den);
    }
    // Display aspect is pixel shape times frame shape: 720x576 with 16:15 pixels gives 1.333. A
    // height of 0 gives 0, which TurnUpright leaves alone.
    s.frame_aspect_ratio = par->height > 0 ? static_cast<float>(aspect * par->width / par->height) : 0.0f;
    std::string note;
    const av::PictureOrientation orientation = av::StreamOrientation(*st, &note);
    if (!note.empty()) {
        PrintDiagnostic("Stream #%d: %s", st->index, note.c_str());
    }
    // This has to follow the size and aspect assignments above, because it swaps them in place.
    if (s.autorotate != 0) {
        TurnUpright(s, setup, orientation);
    } else {
        setup.keep_display_matrix = true;
    }
    s.frame_pix_fmt = av::PixelFormatOf(par->format);
    const AVRational real = st->r_frame_rate;
    const AVRational average = st->avg_frame_rate;
    // Both rates must be usable before they are compared, and the comparison is by value, so 50/2
    // and 25/1 do not differ.
    if (s.verbose >= 0 && real.num > 0 && real.den > 0 && average.num > 0 && average.den > 0 &&
        av_cmp_q(real, average) != 0) {
        PrintDiagnostic("\nSeems stream %d codec frame rate differs from container frame rate: %2.2f (%d/%d) -> %2.2f "
                        "(%d/%d)\n",
                        st->index, av_q2d(average), average.num, average.den, av_q2d(real), real.num, real.den);
    }
    s.frame_rate = real;
    setup.forced_decoder = forced;
    // Disabling video wins over a chosen discard level. The stream is set up either way, so its
    // sizes and rate are staged even when its packets are dropped.
    if (s.video_disable != 0) {
        st->discard = AVDISCARD_ALL;
    } else if (s.video_discard != 0) {
        st->discard = static_cast<AVDiscard>(s.video_discard);
    }
}

void SetUpAudioStream(OptionStaging& s, AVStream* st, InputStreamSetup& setup, const AVCodec* forced) {
    AVCodecParameters* par = st->codecpar;
    ApplyGenericOptions(s, s.codec_defaults[kAudioDefaults].get(), setup.decoder_context.get(),
                        AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_DECODING_PARAM);
    s.audio_channels = par->ch_layout.nb_channels;
    s.audio_sample_rate = par->sample_rate;
    s.audio_sample_fmt = av::SampleFormatOf(par->format);
    // The mask is valid only for native channel order; 0 stands for a layout that has none.
    s.audio_channel_mask = par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? par->ch_layout.u.mask : 0;
    setup.forced_decoder = forced;
    if (s.audio_disable != 0) {
        st->discard = AVDISCARD_ALL;
    }
}

}  // namespace

void KeepStoredOrientation(OptionStaging& s) {
    s.autorotate = 0;
    if (s.input_files.empty()) {
        return;
    }
    for (InputStreamSetup& setup : s.input_files.back().streams) {
        if (setup.orientation.SwapsSides()) {
            // Equal frame and input sizes mean that no -s intervened, so both go back. After -s
            // 640x360 the frame size stays and only the input size is swapped. The test must come
            // before the input size changes.
            if (s.frame_width == s.input_width && s.frame_height == s.input_height) {
                std::swap(s.frame_width, s.frame_height);
            }
            std::swap(s.input_width, s.input_height);
            if (s.frame_aspect_ratio > 0.0f && s.aspect_given == 0) {
                s.frame_aspect_ratio = 1.0f / s.frame_aspect_ratio;
            }
        }
        // Clearing the turn keeps a second call from swapping the same sizes again.
        setup.orientation = {};
        setup.keep_display_matrix = true;
    }
}

void OpenInputFile(OptionStaging& s, const std::string& arg) {
    // Without file access the name is only noted; no setting is consumed or cleared.
    if (!s.allow_files) {
        s.recorded_inputs.push_back(arg);
        return;
    }
    if (static_cast<int>(s.input_files.size()) >= kMaxInputFiles) {
        AbortWithMessage(s, "Too many input files (at most 20)\n");
    }
    const std::string filename = arg == "-" ? "pipe:" : arg;
    InputFile input;
    // This tests for a prefix, so "pipe:0" counts as well as the "pipe:" made from "-".
    input.is_pipe = filename.rfind("pipe:", 0) == 0 || filename == "/dev/stdin";

    const AVCodec* video_decoder = ForcedDecoder(s, s.pgmyuv_compat != 0 ? "pgmyuv" : s.video_codec_name,
                                                 AVMEDIA_TYPE_VIDEO);
    const AVCodec* audio_decoder = ForcedDecoder(s, s.audio_codec_name, AVMEDIA_TYPE_AUDIO);
    const AVCodec* subtitle_decoder = ForcedDecoder(s, s.subtitle_codec_name, AVMEDIA_TYPE_SUBTITLE);

    AVFormatContext* ic = avformat_alloc_context();
    if (ic == nullptr) {
        ReportOpenError(av::ErrorFromErrno(ENOMEM), filename);
        AbortStaging(s, kRefusedFiles);
    }
    // The forced ids must be in place before opening, since they steer the library's probing;
    // AV_CODEC_ID_NONE leaves detection to it.
    ic->video_codec_id = video_decoder != nullptr ? video_decoder->id : AV_CODEC_ID_NONE;
    ic->audio_codec_id = audio_decoder != nullptr ? audio_decoder->id : AV_CODEC_ID_NONE;
    ic->subtitle_codec_id = subtitle_decoder != nullptr ? subtitle_decoder->id : AV_CODEC_ID_NONE;
    ic->flags |= AVFMT_FLAG_NONBLOCK;
    if (s.input_io != nullptr) {
        ic->pb = s.input_io;
        // With this flag the library does not close the caller's I/O context when the container is
        // closed.
        ic->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    ApplyGenericOptions(s, s.format_defaults.get(), ic, AV_OPT_FLAG_DECODING_PARAM);

    av::DictionaryPtr parameters = FormatParameters(s);
    // The open call frees the dictionary it is given and hands back one with the entries it did
    // not use. The handle therefore lets go first and takes the leftover afterwards, which avoids
    // a double free.
    AVDictionary* options = parameters.release();
    const int opened = avformat_open_input(&ic, filename.c_str(), s.file_iformat, &options);
    parameters.reset(options);
    if (opened < 0) {  // avformat_open_input freed ic
        ReportOpenError(opened, filename);
        AbortStaging(s, kRefusedFiles);
    }
    input.container.reset(ic);

    // The number is compared with stream ids, and 0 selects everything. Other streams are
    // discarded rather than removed, so stream indexes do not shift.
    if (s.program_id != 0) {
        for (unsigned i = 0; i < ic->nb_streams; ++i) {
            if (ic->streams[i]->id != s.program_id) {
                ic->streams[i]->discard = AVDISCARD_ALL;
            }
        }
    }

    if (avformat_find_stream_info(ic, nullptr) < 0 && s.verbose >= 0) {
        PrintDiagnostic("%s: could not find codec parameters\n", filename.c_str());
        AbortStaging(s, kRefusedFiles);
    }

    // The seek target counts from the container's own start: -ss 10 on a file starting at 1.4
    // seconds gives 11400000. It is computed without a seek too, because ts_offset needs it.
    int64_t timestamp = s.start_time;
    if (ic->start_time != av::kNoPts) {
        timestamp += ic->start_time;
    }
    if (s.start_time != 0) {
        // A failed seek is reported but not fatal; reading goes on from where the file stands.
        if (av_seek_frame(ic, -1, timestamp, AVSEEK_FLAG_BACKWARD) < 0) {
            PrintDiagnostic("%s: could not seek to position %0.3f\n", filename.c_str(),
                            static_cast<double>(timestamp) / av::kTimeBase);
        }
        // Consumed here, so that only an -ss given after this input sets the output start time.
        s.start_time = 0;
    }

    // Every stream gets an entry, data streams included, so that an index here equals the
    // container's stream index.
    input.streams.resize(ic->nb_streams);
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        AVStream* st = ic->streams[i];
        InputStreamSetup& setup = input.streams[i];
        setup.stream = st;
        setup.ts_scale = i < s.next_ts_scale.size() ? s.next_ts_scale[i] : 0.0;
        const AVMediaType type = st->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_DATA) {
            continue;
        }
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE &&
            type != AVMEDIA_TYPE_ATTACHMENT && type != AVMEDIA_TYPE_UNKNOWN) {
            AbortWithMessage(s, "Stream #" + std::to_string(i) + " of " + filename + " has an unknown media type\n",
                             kRefusedFiles);
        }
        const AVCodec* forced = type == AVMEDIA_TYPE_VIDEO   ? video_decoder
                                : type == AVMEDIA_TYPE_AUDIO ? audio_decoder
                                : type == AVMEDIA_TYPE_SUBTITLE ? subtitle_decoder
                                                                : nullptr;
        // No decoder may exist for the codec id; a context is still allocated and filled from the
        // stream's parameters.
        const AVCodec* decoder = forced != nullptr ? forced : avcodec_find_decoder(st->codecpar->codec_id);
        setup.decoder_context.reset(avcodec_alloc_context3(decoder));
        if (!setup.decoder_context || avcodec_parameters_to_context(setup.decoder_context.get(), st->codecpar) < 0) {
            ReportOpenError(av::ErrorFromErrno(ENOMEM), filename);
            AbortStaging(s, kRefusedFiles);
        }
        setup.decoder_context->thread_count = static_cast<int>(s.thread_count);
        // Lets the decoder interpret packet timestamps, which are in the stream's time base.
        setup.decoder_context->pkt_timebase = st->time_base;
        if (type == AVMEDIA_TYPE_VIDEO) {
            SetUpVideoStream(s, st, setup, forced);
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            SetUpAudioStream(s, st, setup, forced);
        } else if (type == AVMEDIA_TYPE_SUBTITLE) {
            setup.forced_decoder = forced;
            if (s.subtitle_disable != 0) {
                st->discard = AVDISCARD_ALL;
            }
        }
    }

    // Subtracting the target moves the requested start to zero: with a target of 11400000 and no
    // -itsoffset, a packet at 11.4 seconds lands at 0. With copy_ts the original times stay.
    input.ts_offset = s.input_ts_offset - (s.copy_ts != 0 ? 0 : timestamp);
    s.input_files.push_back(std::move(input));
    // These settings belong to one input and must not leak into the next file. Sizes, rates and
    // sample formats stay as defaults for the outputs.
    s.next_ts_scale.fill(0.0);
    s.file_iformat = nullptr;
    s.file_oformat = nullptr;
    s.video_channel = 0;
    s.video_codec_name.clear();
    s.audio_codec_name.clear();
    s.subtitle_codec_name.clear();
}

}  // namespace vidmill
