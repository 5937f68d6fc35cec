#pragma once

#include "av/Handles.h"
#include "transcoder/MediaFiles.h"
#include "transcoder/StreamRecords.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vidmill {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Everything one conversion job needs after its argument string was parsed.
// Owned by the encoder object; filled by PrepareTranscode, consumed by
// RunTranscode, emptied by CleanupTranscode. Nothing in it is shared with the
// option staging area or another job. Unless a field says otherwise it is
// used only by the job's worker thread (and by PrepareTranscode before the
// worker runs).
struct TranscodeContext {
    // Opened inputs (with timestamp offsets, scales and forced decoders per
    // stream) and created outputs (with their streams and forced encoders).
    std::vector<InputFile> input_files;
    std::vector<OutputFile> output_files;
    std::vector<StreamMap> stream_maps;
    std::vector<MetaDataMap> meta_data_maps;

    // Pad bands and colour (Y, Cb, Cr), crop bands, in pixels.
    int pad_top = 0, pad_bottom = 0, pad_left = 0, pad_right = 0;
    int pad_color_y = 16, pad_color_u = 128, pad_color_v = 128;
    int crop_top = 0, crop_bottom = 0, crop_left = 0, crop_right = 0;

    // Frame limits per media type: video, audio, data, subtitle.
    std::array<int, 4> max_frames{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                                  std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};

    int same_quality = 0;
    int deinterlace = 0;
    int top_field_first = -1;  // -1 automatic, 0 bottom first, 1 top first
    int me_threshold = 0;
    int audio_disable = 0;
    int subtitle_disable = 0;

    // Microseconds.
    int64_t recording_time = std::numeric_limits<int64_t>::max();
    int64_t start_time = 0;
    int64_t rec_timestamp = 0;
    int64_t input_ts_offset = 0;

    // Output metadata still to write (normally already given to the outputs).
    std::vector<std::pair<std::string, std::string>> metadata;

    int pass = 0;  // 0, 1 or 2
    std::string pass_logfile_prefix;  // empty: "ffmpeg2pass"
    int audio_stream_copy = 0, video_stream_copy = 0, subtitle_stream_copy = 0;

    int video_sync_method = -1;
    int audio_sync_method = 0;
    float audio_drift_threshold = 0.1f;
    int copy_ts = 0;
    int shortest = 0;

    std::string vstats_filename;
    FilePtr vstats_file;
    int program_id = 0;
    int copy_initial_nonkeyframes = 0;
    int audio_volume = 256;  // 256 keeps the level

    int64_t video_size = 0, audio_size = 0, extra_size = 0;
    int nb_frames_dup = 0, nb_frames_drop = 0;

    int input_sync = 0;
    int64_t limit_filesize = 0;  // bytes; 0 means none (-fs minus 307200)

    // Split state, carried across pieces by the encoder; the hand-over never
    // writes these three.
    int input_finished = 0;
    int piece_number = 0;
    double elapsed_seconds = 0.0;

    float dts_delta_threshold = 10.0f;  // seconds
    int sws_flags = SWS_BICUBIC;
    int64_t timer_start = 0;  // microseconds

    int encode_buffer_size = 262144;
    int verbose = 1;

    // Written by the encoder's Stop on the user-interface thread, read by the
    // worker at the top of every loop pass.
    std::atomic<int> stop{0};

    // Option defaults the job took over: scaler and per media type codec
    // defaults (video, audio, data, subtitle, attachment).
    av::SwsContextPtr sws_defaults;
    std::array<av::CodecContextPtr, 5> codec_defaults;

    // Set by the FFmpeg encoder when SRT subtitles are burnt in.
    int subtitle_overlay = 0;

    // --- per piece: built by RunTranscode's set-up, released when the piece
    // ends (and by CleanupTranscode); worker thread only ----------------------
    std::vector<InputStreamState> input_streams;
    std::vector<OutputStreamState> output_streams;
    std::vector<InputFileState> input_states;
    av::PacketPtr read_packet;  // every packet read from an input
    av::PacketPtr copy_packet;  // stream copy and subtitle packets
    // Frame count of the first output stream, kept until the host has it.
    int64_t first_stream_frames = 0;
};

}  // namespace vidmill
