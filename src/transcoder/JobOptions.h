#pragma once

#include "transcoder/MediaFiles.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vidmill {

// What a parsed argument string asks of one conversion job: the files it
// opened and created and the settings the conversion reads. The option
// staging area fills it while parsing; PrepareTranscode moves it whole into
// the job's TranscodeContext.
struct JobOptions {
    // Opened inputs (with timestamp offsets, scales and forced decoders per
    // stream), created outputs (with their streams and forced encoders), and
    // the stream and metadata maps.
    std::vector<InputFile> input_files;
    std::vector<OutputFile> output_files;
    std::vector<StreamMap> stream_maps;
    std::vector<MetaDataMap> meta_data_maps;

    // Pad bands and colour (Y, Cb, Cr), crop bands, in pixels.
    int pad_top = 0, pad_bottom = 0, pad_left = 0, pad_right = 0;
    int pad_color_y = 16, pad_color_u = 128, pad_color_v = 128;
    int crop_top = 0, crop_bottom = 0, crop_left = 0, crop_right = 0;

    // Frame limits per media type (subtitles have none).
    int max_video_frames = std::numeric_limits<int>::max();
    int max_audio_frames = std::numeric_limits<int>::max();
    int max_data_frames = std::numeric_limits<int>::max();

    int same_quality = 0;
    int deinterlace = -1;  // -1 when the source says it is interlaced, 0 never, 1 always
    int top_field_first = -1;  // -1 automatic, 0 bottom first, 1 top first
    int64_t me_threshold = 0;
    int audio_disable = 0;
    int subtitle_disable = 0;

    // Microseconds: each piece's length (-t), the output start time (-ss
    // after -i), the input timestamp offset (-itsoffset).
    int64_t recording_time = std::numeric_limits<int64_t>::max();
    int64_t start_time = 0;
    int64_t rec_timestamp = 0;  // seconds since the epoch (-timestamp)
    int64_t input_ts_offset = 0;

    // Output metadata not yet given to an output (key, value).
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
    int program_id = 0;
    int copy_initial_nonkeyframes = 0;
    int audio_volume = 256;  // 256 keeps the level
    int input_sync = 0;
    float dts_delta_threshold = 10.0f;  // seconds
    int64_t verbose = 1;
    // The job's own library log level (-loglevel, or debug for -debug); empty
    // when not asked for. Parsing it changes no other job: the process's level
    // stays; the job's log takes its lines up to this level, and
    // vidmill-transcode, which runs one job, makes it the process's level.
    std::optional<int> log_level;
};

}  // namespace vidmill
