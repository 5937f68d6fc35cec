/*
 * Turns the staged options into streams of one output. Each creator calls AddStream, then either
 * marks the stream as a copy or lets ChooseEncoder build a real encoder context, which the generic
 * options, the encoder options and the values worked out here fill in that order. The staging
 * object is shared by all of them: the video, audio and subtitle creators use up its pending
 * bitstream filters, codec name and copy flag, so those choices apply to one stream and the next
 * starts afresh.
 */
#include "transcoder/Diagnostics.h"
#include "transcoder/EncoderSize.h"
#include "transcoder/GenericOptions.h"
#include "transcoder/LevelRate.h"
#include "transcoder/MediaSetup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Creating the video, audio and subtitle streams of an output.
namespace vidmill {
namespace {

// Adds a stream with an encoder context of the given type.
OutputStreamSetup& AddStream(OptionStaging& s, OutputFile& output, AVMediaType type,
                             std::vector<std::string>& pending_filters, unsigned codec_tag) {
    if (static_cast<int>(output.streams.size()) >= kMaxStreamsPerFile) {
        AbortWithMessage(s, "Too many streams in one output file (at most 20)\n");
    }
    AVStream* st = avformat_new_stream(output.container.get(), nullptr);
    if (st == nullptr) {
        AbortWithMessage(s, "Could not alloc stream\n");
    }
    output.streams.emplace_back();
    OutputStreamSetup& setup = output.streams.back();
    setup.stream = st;
    setup.type = type;
    setup.bitstream_filters = std::move(pending_filters);
    // A moved-from vector has no promised content, so it is cleared to make sure the next stream
    // starts without filters.
    pending_filters.clear();
    // This context has no codec. A copied stream keeps it; for an encoded one ChooseEncoder
    // replaces it.
    setup.encoder_context.reset(avcodec_alloc_context3(nullptr));
    if (!setup.encoder_context) {
        AbortWithMessage(s, "Could not alloc stream\n");
    }
    setup.encoder_context->codec_type = type;
    if (codec_tag != 0) {
        setup.encoder_context->codec_tag = codec_tag;
    }
    return setup;
}

// Chooses the encoder and gives the stream a context made for it, keeping
// what AddStream set.
void ChooseEncoder(OptionStaging& s, OutputFile& output, OutputStreamSetup& setup, const std::string& forced_name) {
    AVFormatContext* oc = output.container.get();
    AVCodecID id = AV_CODEC_ID_NONE;
    const AVCodec* encoder = nullptr;
    if (!forced_name.empty()) {
        encoder = FindForcedCodec(s, forced_name, setup.type, true);
        id = encoder->id;
    } else if (setup.type != AVMEDIA_TYPE_SUBTITLE) {
        // Without a forced name the container format and the output's name decide the codec. A
        // subtitle stream gets no such guess and keeps the id NONE with a null encoder. The
        // encoder is also null when the library has none for the guessed id, which is why later
        // steps test it.
        id = av_guess_codec(oc->oformat, nullptr, oc->url, nullptr, setup.type);
        encoder = avcodec_find_encoder(id);
    }
    // The reset below destroys the old context, so the tag is saved first and put back afterwards.
    // The context is made anew because avcodec_alloc_context3 loads an encoder's private options
    // and defaults only when given that encoder.
    const unsigned tag = setup.encoder_context->codec_tag;
    setup.encoder_context.reset(avcodec_alloc_context3(encoder));
    if (!setup.encoder_context) {
        AbortWithMessage(s, "Could not alloc stream\n");
    }
    setup.encoder = encoder;
    setup.encoder_context->codec_type = setup.type;
    setup.encoder_context->codec_id = id;
    setup.encoder_context->codec_tag = tag;
}

// Sets the global-header flags on the encoder and the video defaults.
void ApplyGlobalHeader(OptionStaging& s, OutputFile& output, AVCodecContext* enc, bool video) {
    const bool format_wants = (output.container->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    AVCodecContext* defaults = s.codec_defaults[video ? kVideoDefaults : kAudioDefaults].get();
    if (video) {
        // Bit 1 asks for global headers and bit 2 for local ones; 0 follows the container format.
        // A value of 2 therefore gives local headers alone, even when the format wants global
        // ones.
        if ((s.video_global_header & 1) != 0 || (s.video_global_header == 0 && format_wants)) {
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            // The flag is set in the defaults too, because the creators pass them to
            // ApplyGenericOptions right after this for the same encoder.
            defaults->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if ((s.video_global_header & 2) != 0) {
            enc->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
            defaults->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
        }
    } else if (format_wants) {
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        defaults->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
}

// The sample aspect of an output picture of width x height (pad bands
// included). An explicit -aspect is the display aspect of the whole frame.
// Otherwise the picture between the pad bands shows the kept part of the
// input (without its crop bands) in its true shape, so letterboxed square
// pixels stay square.
AVRational SampleAspect(const OptionStaging& s, int width, int height) {
    if (width <= 0 || height <= 0 || s.frame_width <= 0 || s.frame_height <= 0) {
        // 0/1 is how the libraries write an unknown sample aspect.
        return AVRational{0, 1};
    }
    if (s.aspect_given != 0) {
        // A 16:9 display on a 720x576 frame gives 1.7778 * 576 / 720 = 1.4222, that is 64/45.
        return av_d2q(static_cast<double>(s.frame_aspect_ratio) * height / width, 255);
    }
    double display = s.frame_aspect_ratio;
    const int kept_width = s.input_width - s.crop_left - s.crop_right;
    const int kept_height = s.input_height - s.crop_top - s.crop_bottom;
    if (kept_width > 0 && kept_height > 0) {
        // Cropping 140 rows from the top and bottom of a 1920x1080 input shown at 16:9 keeps
        // 1920x800, so the display aspect becomes 1.7778 * 1080 / 800 = 2.4. At a frame of
        // 1920x800 the sample aspect is then 2.4 * 800 / 1920 = 1, square as before.
        display *= static_cast<double>(kept_width) / s.input_width * s.input_height / kept_height;
    }
    return av_d2q(display * s.frame_height / s.frame_width, 255);
}

// A picture kept at an odd source size loses its last column or row, so its
// pixels keep their shape; one larger than its codec allows is scaled down
// into the limit. A frame with pad bands has the size it was given.
void FitFrameSize(OptionStaging& s, const AVCodecContext* enc) {
    if (s.pad_top != 0 || s.pad_bottom != 0 || s.pad_left != 0 || s.pad_right != 0) {
        return;
    }
    // The limits depend on codec and pixel format, so both must already be set in the encoder
    // context.
    const EncoderSize fitted = FitEncoderSize(enc->codec_id, enc->pix_fmt, s.frame_width, s.frame_height);
    if (fitted.width == s.frame_width && fitted.height == s.frame_height) {
        return;
    }
    if (fitted.scaled_down) {
        PrintDiagnostic("%dx%d is larger than %s allows: the picture is scaled down to %dx%d\n", s.frame_width,
                        s.frame_height, avcodec_get_name(enc->codec_id), fitted.width, fitted.height);
    } else {
        PrintDiagnostic("%dx%d is not whole samples of %s: the picture is cut to %dx%d\n", s.frame_width,
                        s.frame_height, av_get_pix_fmt_name(enc->pix_fmt), fitted.width, fitted.height);
        // When the frame is exactly the kept part of the input, no scaling was asked for. The lost
        // columns and rows are then added to the crop, which keeps it that way: an input 853 wide
        // fitted to 852 gets crop_right 1, and 853 - 1 matches the new frame width. A frame that
        // is being scaled anyway only changes its target size.
        if (s.frame_width == s.input_width - s.crop_left - s.crop_right &&
            s.frame_height == s.input_height - s.crop_top - s.crop_bottom) {
            s.crop_right += s.frame_width - fitted.width;
            s.crop_bottom += s.frame_height - fitted.height;
        }
    }
    // The staged size is changed as well, since the encoder's size and the sample aspect are
    // computed from it afterwards.
    s.frame_width = fitted.width;
    s.frame_height = fitted.height;
}

uint16_t* CopyMatrix(const std::vector<uint16_t>& matrix) {
    // A matrix that was not given is empty, and the null result leaves the encoder on its built-in
    // one.
    if (matrix.size() != 64) {
        return nullptr;
    }
    // The codec context frees its matrices with av_free when it is destroyed, so each one needs
    // its own av_malloc block.
    auto* copy = static_cast<uint16_t*>(av_malloc(64 * sizeof(uint16_t)));
    if (copy != nullptr) {
        std::copy(matrix.begin(), matrix.end(), copy);
    }
    return copy;
}

// "start,end,q/start,end,q/...": a positive q is a quantiser, 0 or less a
// quality factor of -q/100.
void ParseRcOverride(OptionStaging& s, AVCodecContext* enc) {
    const std::string& text = s.video_rc_override;
    if (text.empty()) {
        return;
    }
    std::vector<RcOverride> entries;
    size_t pos = 0;
    // The <= makes a trailing slash an error: for "0,10,5/" the last round starts at the very end,
    // reads an empty entry and aborts. Without the slash, pos ends one past the size and the loop
    // stops.
    while (pos <= text.size()) {
        const size_t end = std::min(text.find('/', pos), text.size());
        const std::string entry = text.substr(pos, end - pos);
        int start = 0;
        int stop = 0;
        int q = 0;
        if (std::sscanf(entry.c_str(), "%d,%d,%d", &start, &stop, &q) != 3) {
            AbortWithMessage(s, "error parsing rc_override\n");
        }
        RcOverride rc{};
        rc.start_frame = start;
        rc.end_frame = stop;
        if (q > 0) {
            rc.qscale = q;
            rc.quality_factor = 1.0f;
        } else {
            rc.qscale = 0;
            // An entry "0,99,-150" gives frames 0 to 99 a quality factor of 1.5, while "0,99,4"
            // fixes their quantiser at 4.
            rc.quality_factor = -static_cast<float>(q) / 100.0f;
        }
        entries.push_back(rc);
        pos = end + 1;
    }
    // The context takes ownership of this array and frees it with av_free, so the vector's own
    // storage can't be handed over.
    auto* array = static_cast<RcOverride*>(av_malloc_array(entries.size(), sizeof(RcOverride)));
    if (array == nullptr) {
        AbortWithMessage(s, "error parsing rc_override\n");
    }
    std::copy(entries.begin(), entries.end(), array);
    enc->rc_override = array;
    enc->rc_override_count = static_cast<int>(entries.size());
}

// Keeps the format of the frames when the encoder lists it, which avoids a conversion, and
// otherwise takes the first one listed. An encoder without a list states no limits, so the format
// stays.
void ChoosePixelFormat(const OptionStaging& s, AVCodecContext* enc, const AVCodec* encoder) {
    enc->pix_fmt = s.frame_pix_fmt;
    if (encoder == nullptr || encoder->pix_fmts == nullptr) {
        return;
    }
    for (const AVPixelFormat* p = encoder->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) {
        if (*p == enc->pix_fmt) {
            return;
        }
    }
    enc->pix_fmt = encoder->pix_fmts[0];
}

// Same rule as ChoosePixelFormat, for samples. A staged format of NONE is in no list, so it too
// ends up as the encoder's first.
void ChooseSampleFormat(const OptionStaging& s, AVCodecContext* enc, const AVCodec* encoder) {
    enc->sample_fmt = s.audio_sample_fmt;
    if (encoder == nullptr || encoder->sample_fmts == nullptr) {
        return;
    }
    for (const AVSampleFormat* p = encoder->sample_fmts; *p != AV_SAMPLE_FMT_NONE; ++p) {
        if (*p == enc->sample_fmt) {
            return;
        }
    }
    enc->sample_fmt = encoder->sample_fmts[0];
}

void SetChannelLayout(const OptionStaging& s, AVChannelLayout* layout) {
    av_channel_layout_uninit(layout);
    const int channels = static_cast<int>(s.audio_channels);
    // The mask is used only when it names as many speakers as there are channels. A 5.1 mask has 6
    // bits set, so with 2 channels it is passed over and the default layout, stereo, is taken.
    if (s.audio_channel_mask != 0 && av_popcount64(s.audio_channel_mask) == channels) {
        av_channel_layout_from_mask(layout, s.audio_channel_mask);
    } else {
        av_channel_layout_default(layout, channels);
    }
}

void SetLanguage(AVStream* st, std::string& language) {
    if (!language.empty()) {
        av_dict_set(&st->metadata, "language", language.c_str(), 0);
        // The metadata holds its own copy of the text. Clearing the option keeps the language from
        // reaching the next stream.
        language.clear();
    }
}

}  // namespace

// Adds a video stream to the output from the current video options. For an encoded stream the
// order matters: the pixel format comes before the size fitting, the size before the sample aspect
// and the level check, and the generic options before the fields set directly here, which
// therefore win.
void NewVideoStream(OptionStaging& s, OutputFile& output) {
    OutputStreamSetup& setup = AddStream(s, output, AVMEDIA_TYPE_VIDEO, s.video_bitstream_filters, s.video_codec_tag);
    AVStream* st = setup.stream;
    if (s.video_stream_copy != 0) {
        setup.stream_copy = true;
        ApplyGlobalHeader(s, output, setup.encoder_context.get(), true);
        st->sample_aspect_ratio = SampleAspect(s, s.frame_width, s.frame_height);
        setup.encoder_context->thread_count = static_cast<int>(s.thread_count);
    } else {
        ChooseEncoder(s, output, setup, s.video_codec_name);
        AVCodecContext* enc = setup.encoder_context.get();
        enc->thread_count = static_cast<int>(s.thread_count);
        ApplyGlobalHeader(s, output, enc, true);
        ApplyGenericOptions(s, s.codec_defaults[kVideoDefaults].get(), enc,
                            AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
        ApplyEncoderOptions(s, enc);

        AVRational fps = s.frame_rate.num > 0 && s.frame_rate.den > 0 ? s.frame_rate : AVRational{25, 1};
        if (setup.encoder != nullptr && setup.encoder->supported_framerates != nullptr && s.force_fps == 0) {
            // The rate moves to the nearest one the encoder supports, unless force_fps is set:
            // with 24, 25 and 30 on offer, 26 becomes 25.
            fps = setup.encoder->supported_framerates[av_find_nearest_q_idx(fps, setup.encoder->supported_framerates)];
        }
        // One tick lasts one frame: 30000/1001 pictures a second give a time base of 1001/30000.
        enc->time_base = av_inv_q(fps);
        enc->framerate = fps;
        st->time_base = enc->time_base;
        st->avg_frame_rate = fps;

        ChoosePixelFormat(s, enc, setup.encoder);
        FitFrameSize(s, enc);
        // The staged size covers the picture without its pad bands; the encoder sees both
        // together.
        enc->width = s.frame_width + s.pad_left + s.pad_right;
        enc->height = s.frame_height + s.pad_top + s.pad_bottom;
        enc->sample_aspect_ratio = SampleAspect(s, enc->width, enc->height);
        st->sample_aspect_ratio = enc->sample_aspect_ratio;
        const AVRational within = RateWithinLevel(enc, fps);
        if (av_cmp_q(within, fps) != 0) {
            PrintDiagnostic("%dx%d at %.3f pictures a second is beyond the encoder's level: %.3f are kept\n",
                            enc->width, enc->height, av_q2d(fps), av_q2d(within));
            // A lowered rate has to replace all four values set above, or the time base and the
            // stated rates would disagree.
            fps = within;
            enc->time_base = av_inv_q(fps);
            enc->framerate = fps;
            st->time_base = enc->time_base;
            st->avg_frame_rate = fps;
        }

        if (s.intra_only != 0) {
            // A group size of 0 makes every picture an intra picture.
            enc->gop_size = 0;
        }
        // With same_quality alone the flag is set while the quality may stay 0. Otherwise the
        // quantiser is converted to the library's lambda units of 118 each, so a qscale of 5
        // becomes 590.
        if (s.video_qscale > 0.0f || s.same_quality != 0) {
            enc->flags |= AV_CODEC_FLAG_QSCALE;
            enc->global_quality = static_cast<int>(FF_QP2LAMBDA * s.video_qscale);
        }
        enc->intra_matrix = CopyMatrix(s.intra_matrix);
        enc->inter_matrix = CopyMatrix(s.inter_matrix);
        ParseRcOverride(s, enc);
        // A start occupancy already set through the options is kept.
        if (enc->rc_initial_buffer_occupancy == 0) {
            enc->rc_initial_buffer_occupancy = enc->rc_buffer_size * 3 / 4;
        }
        // The option counts bits while the encoder field counts from 8, so 10 bits are stored as
        // 2.
        enc->intra_dc_precision = s.intra_dc_precision - 8;
        if (s.do_psnr != 0) {
            enc->flags |= AV_CODEC_FLAG_PSNR;
        }
        if (s.pass == 1) {
            enc->flags |= AV_CODEC_FLAG_PASS1;
        } else if (s.pass == 2) {
            enc->flags |= AV_CODEC_FLAG_PASS2;
        }
    }
    // The next video stream has to ask for its codec or copy mode again. Size, rate, quality and
    // the other video settings stay staged and apply to it as well.
    s.video_disable = 0;
    s.video_codec_name.clear();
    s.video_stream_copy = 0;
}

// Adds an audio stream to the output. Channel layout, sample rate and time base are set for copied
// and encoded streams alike; quality and sample format only when encoding.
void NewAudioStream(OptionStaging& s, OutputFile& output) {
    OutputStreamSetup& setup = AddStream(s, output, AVMEDIA_TYPE_AUDIO, s.audio_bitstream_filters, s.audio_codec_tag);
    AVStream* st = setup.stream;
    if (s.audio_stream_copy != 0) {
        setup.stream_copy = true;
        ApplyGlobalHeader(s, output, setup.encoder_context.get(), false);
        setup.encoder_context->thread_count = static_cast<int>(s.thread_count);
        SetChannelLayout(s, &setup.encoder_context->ch_layout);
    } else {
        ChooseEncoder(s, output, setup, s.audio_codec_name);
        AVCodecContext* enc = setup.encoder_context.get();
        enc->thread_count = static_cast<int>(s.thread_count);
        ApplyGlobalHeader(s, output, enc, false);
        ApplyGenericOptions(s, s.codec_defaults[kAudioDefaults].get(), enc,
                            AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
        ApplyEncoderOptions(s, enc);
        // Values at or below -99999 mean no quality was given, which leaves 0 and negative numbers
        // free as real settings.
        if (s.audio_qscale > -99999.0f) {
            enc->flags |= AV_CODEC_FLAG_QSCALE;
            // The clamp keeps the product inside the int range before the cast. A quality of 2
            // gives 236.
            enc->global_quality = static_cast<int>(std::clamp(FF_QP2LAMBDA * s.audio_qscale, -2.0e9f, 2.0e9f));
        }
        SetChannelLayout(s, &enc->ch_layout);
        ChooseSampleFormat(s, enc, setup.encoder);
    }
    // Fetched after the branches because ChooseEncoder replaces the context that AddStream made.
    AVCodecContext* enc = setup.encoder_context.get();
    enc->sample_rate = static_cast<int>(s.audio_sample_rate);
    // One tick is one sample, 1/48000 at 48 kHz. A rate of 0 would give a zero denominator, so at
    // least 1 is used.
    enc->time_base = AVRational{1, std::max(1, enc->sample_rate)};
    st->time_base = enc->time_base;
    SetLanguage(st, s.audio_language);
    s.audio_disable = 0;
    s.audio_codec_name.clear();
    s.audio_stream_copy = 0;
}

void NewSubtitleStream(OptionStaging& s, OutputFile& output) {
    OutputStreamSetup& setup =
        AddStream(s, output, AVMEDIA_TYPE_SUBTITLE, s.subtitle_bitstream_filters, s.subtitle_codec_tag);
    if (s.subtitle_stream_copy != 0) {
        setup.stream_copy = true;
    } else {
        // With no codec name there is no encoder here and the codec id stays NONE.
        ChooseEncoder(s, output, setup, s.subtitle_codec_name);
        ApplyGenericOptions(s, s.codec_defaults[kSubtitleDefaults].get(), setup.encoder_context.get(),
                            AV_OPT_FLAG_SUBTITLE_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
        ApplyEncoderOptions(s, setup.encoder_context.get());
    }
    SetLanguage(setup.stream, s.subtitle_language);
    s.subtitle_disable = 0;
    s.subtitle_codec_name.clear();
    s.subtitle_stream_copy = 0;
}

void NewCoverStream(OptionStaging& s, OutputFile& output) {
    // An empty local list is passed so that the staged video filters are left for the next
    // ordinary video stream. The other video options are neither used nor reset here either.
    std::vector<std::string> no_filters;
    OutputStreamSetup& setup = AddStream(s, output, AVMEDIA_TYPE_VIDEO, no_filters, 0);
    setup.stream_copy = true;
    setup.cover_art = true;
    setup.stream->disposition |= AV_DISPOSITION_ATTACHED_PIC;
}

}  // namespace vidmill
