/*
 * Carries out the options that need more than a plain store into a field. Each handler parses its
 * text and then either changes the staging area or passes the work to the input, stream, preset or
 * generic option code. Options take effect in the order given, so several handlers depend on what
 * was opened or created before them. Handlers that receive the option name return an int, and some
 * pick the media type from the name's first letter.
 */
#include "transcoder/OptionHandlers.h"

#include "i18n/NumberText.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/GenericOptions.h"
#include "transcoder/MediaSetup.h"
#include "transcoder/ParseOptions.h"
#include "transcoder/Presets.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Handlers for files, formats, timing, maps, presets and the catch-all.
namespace vidmill::handlers {
namespace {

// A double holds every 32-bit int exactly, so these bounds are not rounded.
constexpr double kIntMin = INT_MIN;
constexpr double kIntMax = INT_MAX;

// Reads a number with a base prefix allowed and moves p past it.
int ReadNumber(const char*& p) {
    size_t used = 0;
    const int value = ParseIntPrefix(p, 0, &used);
    p += used;
    return value;
}

// Reads "a:b[:c:d]" style numbers: each with a base prefix allowed, any one
// character between them skipped.
int NextNumber(const char*& p) {
    const int value = ReadNumber(p);
    // Stopping at the terminator keeps p inside the string when later numbers are absent.
    if (*p != '\0') {
        ++p;
    }
    return value;
}

}  // namespace

void Format(OptionStaging& s, const std::string& arg) {
    std::string name = arg;
    if (name == "pgmyuv") {
        PrintDiagnostic("pgmyuv format is deprecated, use image2\n");
        // The flag makes OpenInputFile force the pgmyuv decoder, whatever video codec was named.
        s.pgmyuv_compat = 1;
        name = "image2";
    }
    s.file_iformat = av_find_input_format(name.c_str());
    s.file_oformat = av_guess_format(name.c_str(), nullptr, nullptr);
    // One match is enough, because the same option may precede an input or an output and some
    // formats can only be read or only be written.
    if (s.file_iformat == nullptr && s.file_oformat == nullptr) {
        AbortWithMessage(s, "Unknown input or output format: " + name + "\n");
    }
}

void InputFile(OptionStaging& s, const std::string& arg) { OpenInputFile(s, arg); }

void NoAutoRotate(OptionStaging& s, const std::string&) { KeepStoredOrientation(s); }

void NoDeinterlace(OptionStaging& s, const std::string&) { s.deinterlace = 0; }

void Map(OptionStaging& s, const std::string& arg) {
    if (static_cast<int>(s.stream_maps.size()) >= kMaxStreamMaps) {
        AbortWithMessage(s, "Too many stream maps (at most 400)\n");
    }
    StreamMap map;
    const char* p = arg.c_str();
    map.file_index = NextNumber(p);
    // ReadNumber leaves p on the separator, so the next test can tell whether a sync pair follows.
    // "0:1:0:2" maps stream 1 of file 0 and syncs it to stream 2; "0:1" syncs the stream to
    // itself.
    map.stream_index = ReadNumber(p);
    if (*p != '\0') {
        ++p;
        map.sync_file_index = NextNumber(p);
        map.sync_stream_index = ReadNumber(p);
    } else {
        map.sync_file_index = map.file_index;
        map.sync_stream_index = map.stream_index;
    }
    s.stream_maps.push_back(map);
}

void MapMetaData(OptionStaging& s, const std::string& arg) {
    if (static_cast<int>(s.meta_data_maps.size()) >= kMaxMetaDataMaps) {
        AbortWithMessage(s, "Too many metadata maps (at most 20)\n");
    }
    MetaDataMap map;
    const char* p = arg.c_str();
    // The output comes first: "1:0" sets out_file to 1 and in_file to 0.
    map.out_file = NextNumber(p);
    map.in_file = ReadNumber(p);
    s.meta_data_maps.push_back(map);
}

void RecordingTime(OptionStaging& s, const std::string& arg) { s.recording_time = ParseTimeValue(s, "t", arg, true); }

// One field serves two uses: OpenInputFile seeks by it and resets it to 0, while a value given
// after -i remains as the output start time.
void StartTime(OptionStaging& s, const std::string& arg) { s.start_time = ParseTimeValue(s, "ss", arg, true); }

void InputTsOffset(OptionStaging& s, const std::string& arg) {
    s.input_ts_offset = ParseTimeValue(s, "itsoffset", arg, true);
}

// "1:0.5" stages scale 0.5 for stream 1 of the next input opened, after which OpenInputFile clears
// the table. The index is checked before it is used on the fixed-size table.
void InputTsScale(OptionStaging& s, const std::string& arg) {
    const char* p = arg.c_str();
    const int stream = NextNumber(p);
    const double scale = ParseDouble(p);
    if (stream < 0 || stream >= kMaxStreamsPerFile) {
        AbortStaging(s, kRefusedArguments);
    }
    s.next_ts_scale[static_cast<size_t>(stream)] = scale;
}

void RecTimestamp(OptionStaging& s, const std::string& arg) {
    // The parsed time is in microseconds and the field in whole seconds, so any fraction is
    // dropped.
    s.rec_timestamp = ParseTimeValue(s, "timestamp", arg, false) / 1000000;
}

void Metadata(OptionStaging& s, const std::string& arg) {
    // Only the first equals sign separates, so "comment=a=b" has the value "a=b" and "title=" an
    // empty one.
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) {
        AbortWithMessage(s, "Missing =\n");
    }
    s.metadata.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
}

void Verbose(OptionStaging& s, const std::string& arg) {
    s.verbose = static_cast<int64_t>(ParseNumberInRange(s, "v", arg, NumberKind::kInt64, -10, 10));
}

int LogLevel(OptionStaging& s, const char* name, const std::string& arg) {
    s.log_level = static_cast<int>(ParseNumberInRange(s, name, arg, NumberKind::kInt, kIntMin, kIntMax));
    return 0;
}

void Target(OptionStaging& s, const std::string& arg) { ApplyTargetPreset(s, arg); }

void ThreadCount(OptionStaging& s, const std::string& arg) {
    // The upper bound matters because OpenInputFile narrows the count to int.
    s.thread_count = static_cast<int64_t>(ParseNumberInRange(s, "threads", arg, NumberKind::kInt64, 0, kIntMax));
}

void Rv40Platform(OptionStaging& s, const std::string& arg) {
    s.rv40_platform = static_cast<int64_t>(ParseNumberInRange(s, "rv40_platform", arg, NumberKind::kInt64, -10, 10));
}

void SubtitleCodec(OptionStaging& s, const std::string& arg) {
    // Copying is a separate flag; a codec name staged earlier stays as it was.
    if (arg == "copy") {
        s.subtitle_stream_copy = 1;
    } else {
        s.subtitle_codec_name = arg;
    }
}

void NewSubtitle(OptionStaging& s, const std::string&) {
    // The stream joins the output created last, so the option must follow an output's name.
    if (s.output_files.empty()) {
        AbortWithMessage(s, "At least one output file must be specified\n");
    }
    NewSubtitleStream(s, s.output_files.back());
}


void VideoChannel(OptionStaging& s, const std::string& arg) {
    s.video_channel = ParseIntPrefix(arg, 0);
}

void VideoStandard(OptionStaging& s, const std::string& arg) { s.video_standard = arg; }

int BitstreamFilter(OptionStaging& s, const char* name, const std::string& arg) {
    // Checking the name here stops a misspelt filter during parsing. Repeated options append,
    // which keeps the filters in the order given.
    if (av_bsf_get_by_name(arg.c_str()) == nullptr) {
        AbortWithMessage(s, "Unknown bitstream filter " + arg + "\n");
    }
    if (name[0] == 'a') {
        s.audio_bitstream_filters.push_back(arg);
    } else if (name[0] == 'v') {
        s.video_bitstream_filters.push_back(arg);
    } else {
        s.subtitle_bitstream_filters.push_back(arg);
    }
    return 0;
}

int Preset(OptionStaging& s, const char* name, const std::string& arg) {
    const AVMediaType type = name[0] == 'a'   ? AVMEDIA_TYPE_AUDIO
                             : name[0] == 'v' ? AVMEDIA_TYPE_VIDEO
                                              : AVMEDIA_TYPE_SUBTITLE;
    ApplyPresetFile(s, type, arg);
    return 0;
}

// The result is passed on unchanged, since a negative one marks the option as unrecognised.
int Default(OptionStaging& s, const char* name, const std::string& arg) { return SetGenericOption(s, name, arg); }

}  // namespace vidmill::handlers
