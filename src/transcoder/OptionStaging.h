#pragma once

#include "av/Handles.h"
#include "transcoder/JobOptions.h"
#include "transcoder/MediaFiles.h"
#include "transcoder/TranscodeAbort.h"
#include "transcoder/TranscodeLimits.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vidmill {

// An option that no generic context knows but an encoder's or muxer's private
// class does ("crf", "preset", "muxrate"...): kept by name and applied to the
// streams or files whose encoder or muxer knows it.
struct PrivateOption {
    std::string name;
    std::string value;
};

// Media type slots of the per-type codec defaults.
enum DefaultsSlot { kVideoDefaults = 0, kAudioDefaults, kDataDefaults, kSubtitleDefaults, kAttachmentDefaults };

// The option staging area: what the options of one argument string set, with
// the lists built while parsing. The part a job keeps is its JobOptions base;
// the rest serves the parse only. Each parse has one of its own.
struct OptionStaging : JobOptions {
    // --- mode (kept across Reset) ---------------------------------------
    // When false, -i and output names are only recorded and preset files are
    // never looked up: nothing touches the disk (the option fuzzer's mode).
    bool allow_files = true;
    std::vector<std::string> recorded_inputs;
    std::vector<std::string> recorded_outputs;
    // When set, every input is read through this I/O context (owned by the
    // caller) instead of opening its name: the whole-transcoder fuzzer's mode.
    AVIOContext* input_io = nullptr;
    // The RealVideo 4 platform value survives every reset.
    int64_t rv40_platform = 0;

    // --- formats -----------------------------------------------------------
    const AVInputFormat* file_iformat = nullptr;
    const AVOutputFormat* file_oformat = nullptr;
    int pgmyuv_compat = 0;

    // --- lists built while parsing ------------------------------------------
    std::array<double, kMaxStreamsPerFile> next_ts_scale{};  // for the next input

    // --- plain settings --------------------------------------------------------
    int file_overwrite = 0;
    int64_t limit_filesize = 0;  // -fs in bytes; 0 means none
    int do_benchmark = 0, do_pkt_dump = 0, do_hex_dump = 0, rate_emu = 0;
    int loop_input = 0;
    int loop_output = -1;
    int64_t thread_count = 0;  // 0: the libraries choose (one thread per core)
    int video_global_header = 0;
    int exit_on_error = 0;

    // video
    AVRational frame_rate{0, 0};
    int frame_width = 0, frame_height = 0;
    // Display aspect of the last input's picture, or of the whole output frame
    // when -aspect came after the last input (aspect_given).
    float frame_aspect_ratio = 0.0f;
    int aspect_given = 0;
    int input_width = 0, input_height = 0;  // picture size of the last input (as shown)
    // Pictures of the inputs that follow are turned upright by their display
    // matrix; -noautorotate clears it.
    int autorotate = 1;
    AVPixelFormat frame_pix_fmt = AV_PIX_FMT_NONE;
    int intra_only = 0;
    int video_disable = 0;
    int video_discard = 0;
    float video_qscale = 0.0f;
    std::string video_rc_override;
    std::string video_codec_name;
    int do_psnr = 0;
    std::vector<uint16_t> intra_matrix, inter_matrix;  // empty or 64 entries
    int intra_dc_precision = 8;
    unsigned video_codec_tag = 0;
    int qp_hist = 0;
    int force_fps = 0;

    // audio
    float audio_qscale = -99999.0f;  // none
    int64_t audio_sample_rate = 22050;
    int64_t audio_channels = 2;
    uint64_t audio_channel_mask = 0;  // layout of the last input's audio, 0 unknown
    std::string audio_codec_name;
    unsigned audio_codec_tag = 0;
    std::string audio_language;
    AVSampleFormat audio_sample_fmt = AV_SAMPLE_FMT_NONE;

    // subtitles
    std::string subtitle_codec_name;
    std::string subtitle_language;
    unsigned subtitle_codec_tag = 0;

    // capture
    int video_channel = 0;
    std::string video_standard;

    float mux_max_delay = 0.7f;
    float mux_preload = 0.5f;

    // pending bitstream filter chains for the next stream of each type
    std::vector<std::string> video_bitstream_filters, audio_bitstream_filters, subtitle_bitstream_filters;

    // --- option defaults -------------------------------------------------------
    std::array<av::CodecContextPtr, 5> codec_defaults;  // see DefaultsSlot
    av::FormatContextPtr format_defaults;
    av::SwsContextPtr sws_defaults;
    std::vector<std::string> generic_names;  // options the catch-all has set
    std::vector<PrivateOption> encoder_options;
    std::vector<PrivateOption> muxer_options;

    // Restores every default (keeping the mode and rv40_platform) and releases
    // whatever the staging area still holds.
    void Reset();
    // Creates the five codec defaults, the container default and the scaler
    // default (16x16 to 16x16, pixel format 0, bicubic). False when memory ran out.
    bool CreateDefaults();
    bool HasDefaults() const { return static_cast<bool>(format_defaults); }
};

// Releases every output created and input opened so far, the matrices, the
// generic option names, the forced codec names and the option defaults, and
// empties all lists. With a refusal code (kRefusedArguments, kRefusedFiles)
// it then raises TranscodeAbort carrying it; with 0 it returns, and the
// staging area starts over with fresh defaults.
void AbortStaging(OptionStaging& staging, int code);

// Prints a message on standard error and aborts the parse with the refusal.
[[noreturn]] void AbortWithMessage(OptionStaging& staging, const std::string& message,
                                   int refusal = kRefusedArguments);

}  // namespace vidmill
