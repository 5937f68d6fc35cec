#pragma once

#include "av/Handles.h"
#include "transcoder/JobOptions.h"
#include "transcoder/SourceReach.h"
#include "transcoder/StreamRecords.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace vidmill {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Everything one conversion job needs after its argument string was parsed:
// the options the parse handed over (JobOptions, moved in whole) and the
// job's own state. Owned by the encoder object; filled by PrepareTranscode,
// consumed by RunTranscode, emptied by CleanupTranscode. Nothing in it is
// shared with the option staging area or another job. Unless a field says
// otherwise it is used only by the job's worker thread (and by
// PrepareTranscode before the worker runs).
struct TranscodeContext : JobOptions {
    // Bytes each piece may take, trailer included (-fs); 0 means no limit.
    int64_t limit_filesize = 0;
    // The first output's size after its header was written.
    int64_t header_bytes = 0;

    FilePtr vstats_file;

    int64_t video_size = 0, audio_size = 0, extra_size = 0;
    int nb_frames_dup = 0, nb_frames_drop = 0;

    // Split state, carried across pieces by the encoder; the hand-over never
    // writes these three.
    int input_finished = 0;
    int piece_number = 0;
    double elapsed_seconds = 0.0;
    // How much of the source the pieces reached, for the job's end.
    SourceReach reach;

    int sws_flags = SWS_BICUBIC;
    int64_t timer_start = 0;  // microseconds

    int encode_buffer_size = 262144;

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
    // A picture was left out because it lies beyond the piece's time limit. The
    // decoders hold pictures read ahead (one per thread), so the input can end
    // while the outputs are still short of the limit and the pictures drained
    // at the end pass it: the source then goes on after this piece.
    bool picture_beyond_time_limit = false;
    // The loop ended because an input ended with -shortest.
    bool shortest_input_ended = false;
    // The loop ended because the piece reached its size limit.
    bool piece_size_reached = false;
    // A time-limited piece whose pictures are copied ends at a key frame instead of
    // at its limit (see PlanKeyFrameCut): the input stream of those pictures (-1:
    // none), the key frame's time once it was read (microseconds), and per input
    // stream whether it has reached that time.
    int key_cut_source = -1;
    int64_t key_cut_time = 0;
    std::vector<bool> past_key_cut;
};

}  // namespace vidmill
