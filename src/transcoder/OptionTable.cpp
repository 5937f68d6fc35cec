/*
 * Maps each option name to a row that says how to carry it out: a handler to call, or a member of
 * OptionStaging to fill. Small constexpr builders make the rows, one for each kind, and add the
 * flag that matches the pointer they store, so the two stay in step. Rows hold pointers to members
 * rather than addresses, so one constant table serves the separate staging area of each parse.
 * FindOption turns a name into its row, and names without a row get the ending one.
 */
#include "transcoder/OptionTable.h"

#include "transcoder/OptionHandlers.h"
#include "transcoder/OptionStaging.h"

#include <array>

namespace vidmill {
namespace {

using S = OptionStaging;
namespace h = handlers;

// For a handler that gets the staging area and the argument text but not the option name. No flag
// is added, so a row whose option takes a value must pass A itself: "r" does, while "newvideo"
// passes only V. Fields left out of the initializer keep the defaults of OptionEntry, here and in
// the builders below.
constexpr OptionEntry Func(const char* name, unsigned flags, OptionHandler handler, const char* help,
                           const char* arg_name = "") {
    return {.name = name, .flags = flags, .handler = handler, .help = help, .arg_name = arg_name};
}
// For a handler that also needs the option name, as h::Bitrate does to serve "b", "vb" and "ab".
// The function goes into named_handler instead of handler, and kFuncWithName marks that. kHasArg
// is added too, so these rows leave out A: "loglevel" passes 0 and still takes an argument.
constexpr OptionEntry Named(const char* name, unsigned flags, NamedOptionHandler handler, const char* help,
                            const char* arg_name = "") {
    return {.name = name,
            .flags = flags | kFuncWithName | kHasArg,
            .named_handler = handler,
            .help = help,
            .arg_name = arg_name};
}
// A switch over an int member, without kHasArg: "y" ends up with kBool alone, "intra" with
// kExpert, kVideo and kBool. Members inherited from JobOptions, such as copy_ts, fit as well,
// since a pointer to a base member converts to one of the derived class.
constexpr OptionEntry Bool(const char* name, unsigned flags, int S::*target, const char* help) {
    return {.name = name, .flags = flags | kBool, .int_target = target, .help = help};
}
// An int64_t member does not convert to this pointer type, so a row with the wrong width fails to
// compile. Bool takes the same type, though, so the compiler cannot tell those two apart:
// "loop_output" needs a number, "loop_input" is a switch.
constexpr OptionEntry Int(const char* name, unsigned flags, int S::*target, const char* help,
                          const char* arg_name = "") {
    return {.name = name, .flags = flags | kInt | kHasArg, .int_target = target, .help = help, .arg_name = arg_name};
}
// Serves limit_filesize, which counts bytes: a 32-bit int would end at 2147483647, just under 2
// GiB.
constexpr OptionEntry Int64(const char* name, unsigned flags, int64_t S::*target, const char* help,
                            const char* arg_name = "") {
    return {.name = name,
            .flags = flags | kInt64 | kHasArg,
            .int64_target = target,
            .help = help,
            .arg_name = arg_name};
}
// The row carries no unit: "muxdelay" and "muxpreload" hold seconds, and CreateOutputFile turns
// them into microseconds.
constexpr OptionEntry Float(const char* name, unsigned flags, float S::*target, const char* help,
                            const char* arg_name = "") {
    return {.name = name,
            .flags = flags | kFloat | kHasArg,
            .float_target = target,
            .help = help,
            .arg_name = arg_name};
}
// The target is a std::string, so the staged value owns its characters and does not depend on the
// argument buffer.
constexpr OptionEntry String(const char* name, unsigned flags, std::string S::*target, const char* help,
                             const char* arg_name = "") {
    return {.name = name,
            .flags = flags | kString | kHasArg,
            .string_target = target,
            .help = help,
            .arg_name = arg_name};
}

// Short forms for the rows below, combined with |. A matters only in Func rows, because Named and
// the value builders add kHasArg themselves and Bool rows take no argument. An option may carry
// more than one media flag: "default" has both AU and V.
constexpr unsigned A = kHasArg;
constexpr unsigned X = kExpert;
constexpr unsigned V = kVideo;
constexpr unsigned AU = kAudio;
constexpr unsigned SU = kSubtitle;
constexpr unsigned G = kGrab;

// The search stops at the first match, so of two rows with one name the later would never be
// reached. The empty row must stay last, since its null name ends the search. The size counts that
// row too: adding an option means raising it, or the surplus initializer fails to compile. Related
// options can differ in kind: "an" and "sn" are switches, whereas "vn" has A and goes through
// h::VideoDisable.
const std::array<OptionEntry, 104> kOptionTable{{
    Func("f", A, h::Format, "force format", "fmt"),
    Func("i", A, h::InputFile, "input file name", "filename"),
    Bool("y", 0, &S::file_overwrite, "overwrite output files"),
    Func("map", A | X, h::Map, "set input stream mapping", "file:stream[:syncfile:syncstream]"),
    Func("map_meta_data", A | X, h::MapMetaData, "set meta data information of outfile from infile",
         "outfile:infile"),
    Func("t", A, h::RecordingTime, "record or transcode \"duration\" seconds of audio/video", "duration"),
    Int64("fs", 0, &S::limit_filesize, "set the limit file size in bytes", "limit_size"),
    Func("ss", A, h::StartTime, "set the start time offset", "time_off"),
    Func("itsoffset", A, h::InputTsOffset, "set the input ts offset", "time_off"),
    Func("itsscale", A, h::InputTsScale, "set the input ts scale", "stream:scale"),
    Func("timestamp", A, h::RecTimestamp, "set the timestamp ('now' to set the current time)", "time"),
    Func("metadata", A, h::Metadata, "add metadata", "string=string"),
    Int("dframes", 0, &S::max_data_frames, "set the number of data frames to record", "number"),
    Bool("benchmark", X, &S::do_benchmark, "add timings for benchmarking"),
    Bool("dump", X, &S::do_pkt_dump, "dump each input packet"),
    Bool("hex", X, &S::do_hex_dump, "when dumping packets, also dump the payload"),
    Bool("re", X, &S::rate_emu, "read input at native frame rate"),
    Bool("loop_input", X, &S::loop_input, "loop (current only works with images)"),
    Int("loop_output", X, &S::loop_output, "number of times to loop output in formats that support looping",
        "number"),
    Func("v", A, h::Verbose, "set the verbosity level", "number"),
    Named("loglevel", 0, h::LogLevel, "set libav* logging level", "number"),
    Func("target", A, h::Target, "specify target file type (\"vcd\", \"svcd\", \"dvd\", \"dv\", \"dv50\", ...)",
         "type"),
    Func("threads", A | X, h::ThreadCount, "thread count", "count"),
    Int("vsync", X, &S::video_sync_method, "video sync method", ""),
    Int("async", X, &S::audio_sync_method, "audio sync method", ""),
    Float("adrift_threshold", X, &S::audio_drift_threshold, "audio drift threshold", "threshold"),
    Int("vglobal", X, &S::video_global_header, "video global header storage type", ""),
    Bool("copyts", X, &S::copy_ts, "copy timestamps"),
    Bool("shortest", X, &S::shortest, "finish encoding within shortest input"),
    Float("dts_delta_threshold", X, &S::dts_delta_threshold, "timestamp discontinuity delta threshold",
          "threshold"),
    Int("programid", X, &S::program_id, "desired program number", ""),
    Bool("xerror", 0, &S::exit_on_error, "exit on error"),
    Bool("copyinkf", X, &S::copy_initial_nonkeyframes, "copy initial non-keyframes"),
    Named("b", V, h::Bitrate, "set bitrate (in kbit/s)", "bitrate"),
    Named("vb", V, h::Bitrate, "set bitrate (in kbit/s)", "bitrate"),
    Int("vframes", V, &S::max_video_frames, "set the number of video frames to record", "number"),
    Func("r", A | V, h::FrameRate, "set frame rate (Hz value, fraction or abbreviation)", "rate"),
    Func("s", A | V, h::FrameSize, "set frame size (WxH or abbreviation)", "size"),
    Func("aspect", A | V, h::FrameAspectRatio, "set aspect ratio (4:3, 16:9 or 1.3333, 1.7777)", "aspect"),
    Func("pix_fmt", A | X | V, h::PixelFormat, "set pixel format, 'list' as argument shows all the pixel formats supported",
         "format"),
    Func("croptop", A | V, h::Crop<h::kTopBand>, "set top crop band size (in pixels)", "size"),
    Func("cropbottom", A | V, h::Crop<h::kBottomBand>, "set bottom crop band size (in pixels)", "size"),
    Func("cropleft", A | V, h::Crop<h::kLeftBand>, "set left crop band size (in pixels)", "size"),
    Func("cropright", A | V, h::Crop<h::kRightBand>, "set right crop band size (in pixels)", "size"),
    Func("padtop", A | V, h::Pad<h::kTopBand>, "set top pad band size (in pixels)", "size"),
    Func("padbottom", A | V, h::Pad<h::kBottomBand>, "set bottom pad band size (in pixels)", "size"),
    Func("padleft", A | V, h::Pad<h::kLeftBand>, "set left pad band size (in pixels)", "size"),
    Func("padright", A | V, h::Pad<h::kRightBand>, "set right pad band size (in pixels)", "size"),
    Func("padcolor", A | V, h::PadColor, "set color of pad bands (Hex 000000 thru FFFFFF)", "color"),
    Bool("intra", X | V, &S::intra_only, "use only intra frames"),
    Func("vn", A | V, h::VideoDisable, "disable video", "flag"),
    Int("vdt", X | V, &S::video_discard, "discard threshold", "n"),
    Func("qscale", A | X | V, h::QScale, "use fixed video quantizer scale (VBR)", "q"),
    String("rc_override", X | V, &S::video_rc_override, "rate control override for specific intervals",
           "override"),
    Func("vcodec", A | V, h::VideoCodec, "force video codec ('copy' to copy stream)", "codec"),
    Func("me_threshold", A | X | V, h::MeThreshold, "motion estimaton threshold", "threshold"),
    Bool("sameq", V, &S::same_quality, "use same video quality as source (implies VBR)"),
    Func("pass", A | V, h::Pass, "select the pass number (1 or 2)", "n"),
    String("passlogfile", V, &S::pass_logfile_prefix, "select two pass log file name prefix", "prefix"),
    Bool("deinterlace", X | V, &S::deinterlace, "deinterlace pictures"),
    Func("nodeinterlace", V, h::NoDeinterlace, "keep the fields of interlaced sources as they are"),
    Func("noautorotate", V, h::NoAutoRotate, "use pictures as stored, without turning them by the display matrix"),
    Bool("psnr", X | V, &S::do_psnr, "calculate PSNR of compressed frames"),
    Func("vstats", X | V, h::VStats, "dump video coding statistics to file"),
    Func("vstats_file", A | X | V, h::VStatsFile, "dump video coding statistics to file", "file"),
    Func("intra_matrix", A | X | V, h::IntraMatrix, "specify intra matrix coeffs", "matrix"),
    Func("inter_matrix", A | X | V, h::InterMatrix, "specify inter matrix coeffs", "matrix"),
    Func("top", A | X | V, h::TopFieldFirst, "top=1/bottom=0/auto=-1 field first", ""),
    Int("dc", X | V, &S::intra_dc_precision, "intra_dc_precision", "precision"),
    Func("vtag", A | X | V, h::VideoTag, "force video tag/fourcc", "fourcc/tag"),
    Func("newvideo", V, h::NewVideo, "add a new video stream to the current output stream"),
    Bool("qphist", X | V, &S::qp_hist, "show QP histogram"),
    Bool("force_fps", X | V, &S::force_fps, "force the selected framerate, disable the best supported framerate selection"),
    Named("ab", AU, h::Bitrate, "set bitrate (in kbit/s)", "bitrate"),
    Int("aframes", AU, &S::max_audio_frames, "set the number of audio frames to record", "number"),
    Float("aq", AU, &S::audio_qscale, "set audio quality (codec-specific)", "quality"),
    Func("ar", A | AU, h::AudioRate, "set audio sampling rate (in Hz)", "rate"),
    Func("ac", A | AU, h::AudioChannels, "set number of audio channels", "channels"),
    Bool("an", AU, &S::audio_disable, "disable audio"),
    Func("acodec", A | AU, h::AudioCodec, "force audio codec ('copy' to copy stream)", "codec"),
    Func("atag", A | X | AU, h::AudioTag, "force audio tag/fourcc", "fourcc/tag"),
    Func("vol", A | AU, h::AudioVolume, "change audio volume (0 keeps the level)", "volume"),
    Func("newaudio", AU, h::NewAudio, "add a new audio stream to the current output stream"),
    String("alang", AU, &S::audio_language, "set the ISO 639 language code (3 letters) of the current audio stream",
           "code"),
    Func("sample_fmt", A | X | AU, h::SampleFormat, "set sample format, 'list' as argument shows all the sample formats supported",
         "format"),
    Bool("sn", SU, &S::subtitle_disable, "disable subtitle"),
    Func("scodec", A | SU, h::SubtitleCodec, "force subtitle codec ('copy' to copy stream)", "codec"),
    Func("newsubtitle", SU, h::NewSubtitle, "add a new subtitle stream to the current output stream"),
    String("slang", SU, &S::subtitle_language, "set the ISO 639 language code (3 letters) of the current subtitle stream",
           "code"),
    Func("stag", A | X | SU, h::SubtitleTag, "force subtitle tag/fourcc", "fourcc/tag"),
    Func("vc", A | X | V | G, h::VideoChannel, "set video grab channel (DV1394 only)", "channel"),
    Func("tvstd", A | X | V | G, h::VideoStandard, "set television standard (NTSC, PAL (SECAM))", "standard"),
    Bool("isync", X | G, &S::input_sync, "sync read on input"),
    Float("muxdelay", X, &S::mux_max_delay, "set the maximum demux-decode delay", "seconds"),
    Float("muxpreload", X, &S::mux_preload, "set the initial demux-decode delay", "seconds"),
    Named("absf", AU | X, h::BitstreamFilter, "", "bitstream_filter"),
    Named("vbsf", V | X, h::BitstreamFilter, "", "bitstream_filter"),
    Named("sbsf", SU | X, h::BitstreamFilter, "", "bitstream_filter"),
    Named("apre", AU | X, h::Preset, "set the audio options to the indicated preset", "preset"),
    Named("vpre", V | X, h::Preset, "set the video options to the indicated preset", "preset"),
    Named("spre", SU | X, h::Preset, "set the subtitle options to the indicated preset", "preset"),
    Func("rv40_platform", A, h::Rv40Platform, "RealVideo 4 platform value", "number"),
    Named("default", AU | V | X, h::Default, "generic catch all option", ""),
    OptionEntry{},
}};

}  // namespace

// The span includes the ending row, so a loop over the names must stop at the null one. It views a
// static array and stays valid after the call.
std::span<const OptionEntry> OptionTable() { return kOptionTable; }

// Row names carry no leading dash, so the caller must pass the name without it. Names are compared
// whole: "v" does not match "vn". For "vb" the search passes "b" and returns the next row; "crf"
// has no row and runs to the end. A caller learns whether the option was found by testing the
// returned name for null.
const OptionEntry& FindOption(std::string_view name) {
    for (const OptionEntry& entry : kOptionTable) {
        // The null test has to come first: comparing a string_view with a null char pointer would
        // read through it.
        if (entry.name == nullptr || name == entry.name) {
            return entry;
        }
    }
    // The ending row already stops the loop; this gives the same row and a result on every path.
    return kOptionTable.back();
}

}  // namespace vidmill
