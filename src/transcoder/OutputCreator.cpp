/*
 * Turns an output name and the options staged before it into an open output at the end of
 * s.output_files. CreateOutputFile settles the container format first, then which of video, audio
 * and subtitles to create, then the metadata, and opens the file only after the name has passed
 * its checks. Muxer settings follow, and the forced formats and metadata are cleared for the next
 * output. Failures go through AbortStaging or AbortWithMessage, which release what was built and
 * throw.
 */
#include "av/AvError.h"
#include "transcoder/GenericOptions.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/MediaSetup.h"
#include "transcoder/SubtitleCarriage.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>

// Creating an output file for a bare name.
namespace vidmill {
namespace {

const AVStream* FirstInputStream(const OptionStaging& s, AVMediaType type) {
    for (const InputFile& input : s.input_files) {
        for (const InputStreamSetup& setup : input.streams) {
            if (setup.stream->codecpar->codec_type == type) {
                return setup.stream;
            }
        }
    }
    return nullptr;
}

bool InputsHave(const OptionStaging& s, AVMediaType type) { return FirstInputStream(s, type) != nullptr; }

// Video streams other than attached pictures (cover art is no video).
bool InputsHaveMovingPictures(const OptionStaging& s) {
    for (const InputFile& input : s.input_files) {
        for (const InputStreamSetup& setup : input.streams) {
            if (setup.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                (setup.stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Without a subtitle codec asked for, the source's subtitles go where the
// container takes them (encoded or copied) and are otherwise left out with a
// line in the log. Returns whether the output gets a subtitle stream.
bool PlanSubtitles(OptionStaging& s, const AVOutputFormat* format) {
    // Granted without looking at the source; CreateOutputFile still drops the stream when inputs
    // are open but none has subtitles.
    if (s.subtitle_stream_copy != 0 || !s.subtitle_codec_name.empty()) {
        return true;
    }
    const AVStream* source = FirstInputStream(s, AVMEDIA_TYPE_SUBTITLE);
    if (source == nullptr) {
        return s.input_files.empty() && format->subtitle_codec != AV_CODEC_ID_NONE;
    }
    const SubtitleCarriage carriage = PlanSubtitleCarriage(format, *source->codecpar);
    switch (carriage.kind) {
    case SubtitleCarriage::Kind::Encode:
        s.subtitle_codec_name = carriage.encoder;
        return true;
    case SubtitleCarriage::Kind::Copy:
        s.subtitle_stream_copy = 1;
        return true;
    case SubtitleCarriage::Kind::LeftOut:
        break;
    }
    PrintDiagnostic("%s\n", carriage.reason.c_str());
    return false;
}

// A muxer whose default video codec is PNG (mp3, flac...) takes a cover
// picture, not a video: converting to such a format is an audio job.
bool FormatWantsVideo(const AVOutputFormat* format) {
    return format->video_codec != AV_CODEC_ID_NONE && format->video_codec != AV_CODEC_ID_PNG;
}

// Seconds given as an option to microseconds, kept within [0, max].
int64_t SecondsToMicros(float seconds, int64_t max) {
    // For example, 0.7f gives about 699999.988 in double, which rounds to 700000.
    const double us = static_cast<double>(seconds) * 1000000.0;
    // Written as a negated test so that NaN gives 0, as negative values do.
    if (!(us > 0.0)) {
        return 0;
    }
    // Compared before rounding, since llround has no defined result for values beyond its range.
    return us >= static_cast<double>(max) ? max : std::llround(us);
}

void SetCreationTime(AVFormatContext* oc, int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (gmtime_r(&time, &utc) == nullptr) {
        return;
    }
    char text[32];
    // A four-digit year takes 27 characters plus the terminator. If a longer one does not fit,
    // strftime returns 0 and no tag is set.
    if (std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S.000000Z", &utc) > 0) {
        av_dict_set(&oc->metadata, "creation_time", text, 0);
    }
}

}  // namespace

void CreateOutputFile(OptionStaging& s, const std::string& arg) {
    if (!s.allow_files) {
        s.recorded_outputs.push_back(arg);
        return;
    }
    if (static_cast<int>(s.output_files.size()) >= kMaxOutputFiles) {
        AbortWithMessage(s, "Too many output files (at most 20)\n");
    }
    // "pipe:" has no extension to guess from, so standard output needs a format set with -f.
    const std::string filename = arg == "-" ? "pipe:" : arg;
    const AVOutputFormat* format = s.file_oformat;
    if (format == nullptr) {
        format = av_guess_format(nullptr, filename.c_str(), nullptr);
    }
    if (format == nullptr) {
        AbortWithMessage(s, "Unable to find a suitable output format for '" + filename + "'\n");
    }
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, format, nullptr, filename.c_str()) < 0 || raw == nullptr) {
        ReportOpenError(av::ErrorFromErrno(ENOMEM), filename);
        AbortStaging(s, kRefusedFiles);
    }
    // From here the staging area owns the context, so the aborts below release it.
    s.output_files.emplace_back();
    OutputFile& output = s.output_files.back();
    output.container.reset(raw);
    AVFormatContext* oc = raw;

    if (std::string(format->name) == "ffm" && filename.rfind("http:", 0) == 0) {
        ReportOpenError(-1, filename);
        AbortStaging(s, kRefusedArguments);
    }

    // A copy request or a named codec asks for a stream even when the format has no default for
    // it. Open inputs then rule out kinds they lack, and the disable switches have the last word.
    bool use_video = FormatWantsVideo(format) || s.video_stream_copy != 0 || !s.video_codec_name.empty();
    bool use_audio = format->audio_codec != AV_CODEC_ID_NONE || s.audio_stream_copy != 0 || !s.audio_codec_name.empty();
    // Testing subtitle_disable first keeps PlanSubtitles from logging or changing the staged codec
    // when subtitles are off.
    bool use_subtitle = s.subtitle_disable == 0 && PlanSubtitles(s, format);
    if (!s.input_files.empty()) {
        use_video = use_video && InputsHaveMovingPictures(s);
        use_audio = use_audio && InputsHave(s, AVMEDIA_TYPE_AUDIO);
        use_subtitle = use_subtitle && InputsHave(s, AVMEDIA_TYPE_SUBTITLE);
    }
    use_video = use_video && s.video_disable == 0;
    use_audio = use_audio && s.audio_disable == 0;
    use_subtitle = use_subtitle && s.subtitle_disable == 0;
    if (use_video) {
        NewVideoStream(s, output);
    }
    if (use_audio) {
        NewAudioStream(s, output);
    }
    if (use_subtitle) {
        NewSubtitleStream(s, output);
    }
    if (use_audio && !use_video) {
        KeepCoverArt(s, output);
    }

    if (s.rec_timestamp != 0) {
        SetCreationTime(oc, s.rec_timestamp);
    }
    // av_dict_set replaces an existing key, so walking backwards lets the entry nearest the front
    // win: with title=A before title=B, B is written first and A stays. A creation_time entry also
    // replaces the one set above.
    for (auto it = s.metadata.rbegin(); it != s.metadata.rend(); ++it) {
        av_dict_set(&oc->metadata, it->first.c_str(), it->second.c_str(), 0);
    }
    s.metadata.clear();

    // Such formats need a numbered pattern such as img%03d.png. The test comes before avio_open,
    // so a refused name creates no file.
    if ((format->flags & AVFMT_NEEDNUMBER) != 0 && av_filename_number_test(filename.c_str()) == 0) {
        ReportOpenError(av::ErrorFromErrno(EDOM), filename);
        AbortStaging(s, kRefusedArguments);
    }

    // Formats with AVFMT_NOFILE do their own opening, so pb is left alone for them.
    if ((format->flags & AVFMT_NOFILE) == 0) {
        if (avio_open(&oc->pb, filename.c_str(), AVIO_FLAG_WRITE) < 0) {
            AbortWithMessage(s, "Could not open '" + filename + "'\n", kRefusedFiles);
        }
    }

    oc->max_delay = static_cast<int>(SecondsToMicros(s.mux_max_delay, INT32_MAX));
    oc->flags |= AVFMT_FLAG_NONBLOCK;
    ApplyGenericOptions(s, s.format_defaults.get(), oc, AV_OPT_FLAG_ENCODING_PARAM);
    ApplyMuxerOptions(s, oc);
    // The preload and loop count are private options of the muxers that have them.
    if (oc->priv_data != nullptr) {
        // av_opt_set_int changes nothing in a muxer without such an option. loop_output starts at
        // -1, which leaves the muxer's own loop default in place, while 0 is passed on.
        av_opt_set_int(oc->priv_data, "preload", SecondsToMicros(s.mux_preload, INT32_MAX), 0);
        if (s.loop_output >= 0) {
            av_opt_set_int(oc->priv_data, "loop", s.loop_output, 0);
        }
    }
    // A forced format serves one file: the next output needs its own -f or is guessed from its
    // name.
    s.file_iformat = nullptr;
    s.file_oformat = nullptr;
}

}  // namespace vidmill
