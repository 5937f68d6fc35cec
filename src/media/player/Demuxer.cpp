/*
 * Feeds a playback: it opens the input, opens up to one audio and one video component, and moves
 * packets into their queues until an abort or an input error, then closes the components. The loop
 * shares PlayerState with other threads and looks at abort, pause and seek on each turn. It naps
 * briefly when a queue is over its limit or the input has ended, so it still answers a seek then.
 * A successful seek empties the queues and leaves a flush marker for each decoder.
 */
#include "media/player/Demuxer.h"

#include "av/AvError.h"
#include "media/player/PlayerState.h"

#include <cstdio>
#include <limits>

namespace vidmill {
namespace {

// The streams whose components opened; -1 for none.
struct OpenStreams {
    int audio = -1;
    int video = -1;
};

// Lets an abort end a read or an open that waits on its input.
int Interrupted(void* state) { return static_cast<PlayerState*>(state)->abort ? 1 : 0; }

av::InputFormatPtr OpenInput(PlayerState& state) {
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) return nullptr;
    // Has to be in place before the open, which can itself block on its input.
    raw->interrupt_callback.callback = Interrupted;
    raw->interrupt_callback.opaque = &state;
    const char* name = state.filename.c_str();
    // On failure this call frees the context and nulls raw, so nothing is left to release; on
    // success the InputFormatPtr below takes it over.
    const int error = avformat_open_input(&raw, name, nullptr, nullptr);
    if (error < 0) {
        if (!state.abort) std::fprintf(stderr, "%s: %s\n", name, av::ErrorText(error).c_str());
        return nullptr;
    }
    av::InputFormatPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        if (!state.abort) std::fprintf(stderr, "%s: could not find codec parameters\n", name);
        return nullptr;
    }
    // Reading the stream information may have reached the end of a short file.
    if (input->pb != nullptr) input->pb->eof_reached = 0;
    return input;
}

// The first stream of a type; a cover picture is no video.
int FirstStream(const AVFormatContext& input, AVMediaType type) {
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVStream* stream = input.streams[i];
        if (stream->codecpar->codec_type == type && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Either component may fail to open without stopping the other; its index then stays -1 and its
// has_ flag is not set.
OpenStreams OpenComponents(PlayerState& state, AVFormatContext& input) {
    for (unsigned i = 0; i < input.nb_streams; ++i) input.streams[i]->discard = AVDISCARD_ALL;
    OpenStreams open;
    const int audio = FirstStream(input, AVMEDIA_TYPE_AUDIO);
    if (audio >= 0 && state.audio.Open(input.streams[audio])) {
        open.audio = audio;
        state.has_audio = true;
    }
    const int video = FirstStream(input, AVMEDIA_TYPE_VIDEO);
    if (video >= 0 && state.video.Open(input.streams[video])) {
        open.video = video;
        state.has_video = true;
    }
    // With no video component, as for a sound file whose only picture is its cover, the samples
    // are kept for the waveform.
    if (open.video < 0) state.audio.SetShowWaveform(true);
    return open;
}

void CloseComponents(PlayerState& state) {
    // Each flag falls before its component closes, so it does not announce a component that is
    // already gone.
    state.has_audio = false;
    state.audio.Close();
    state.has_video = false;
    state.video.Close();
}

// Seeks to the pending offset from the container's start; on success the decoders get
// flush markers in place of what was queued.
void CarryOutSeek(PlayerState& state, AVFormatContext& input, const OpenStreams& open, int64_t offset) {
    // Offsets count from the start of the file's own timeline: with a start time of 1400000 and an
    // offset of 10000000 microseconds, the target is 11400000.
    const int64_t start = input.start_time != av::kNoPts ? input.start_time : 0;
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    const int64_t highest = std::numeric_limits<int64_t>::max();
    // Stream -1 makes the target count in microseconds, and the open bounds let the demuxer settle
    // on a point on either side of it. On failure the queues keep their packets and reading goes
    // on.
    if (avformat_seek_file(&input, -1, lowest, start + offset, highest, 0) < 0) {
        std::fprintf(stderr, "%s: error while seeking\n", state.filename.c_str());
        return;
    }
    if (open.audio >= 0) {
        // Flush must come first, as it would otherwise remove the marker that tells the decoder to
        // drop its old state.
        state.audio_queue.Flush();
        state.audio_queue.PutFlush();
    }
    if (open.video >= 0) {
        state.video_queue.Flush();
        state.video_queue.PutFlush();
    }
}

void ReadPackets(PlayerState& state, AVFormatContext& input, const OpenStreams& open) {
    bool handed_pause = false;
    bool ended = false;       // the input has no more packets
    bool end_marked = false;  // the video queue has had its end marker since
    av::PacketPtr packet = av::MakePacket();
    while (!state.abort) {
        // Read once, so the test and the call below agree even if another thread changes it; the
        // demuxer is told only of changes.
        const bool paused = state.paused;
        if (paused != handed_pause) {
            handed_pause = paused;
            if (paused) {
                av_read_pause(&input);
            } else {
                av_read_play(&input);
            }
        }
        // Comes before the limit and end checks, so a seek is carried out even with full queues or
        // after the end of the input.
        if (const auto offset = state.seek.Pending()) {
            CarryOutSeek(state, input, open, *offset);
            state.seek.Clear();
            // Lets reading resume after the end. If the seek failed there, the next read finds the
            // end again and a new end marker follows.
            ended = false;
            end_marked = false;
        }
        // Either queue over its limit holds up reading for both, since packets of the two streams
        // come from one input.
        if (state.audio_queue.Bytes() > kAudioQueueLimit || state.video_queue.Bytes() > kVideoQueueLimit) {
            state.Nap(10);
            continue;
        }
        if (ended) {
            // One marker is queued for each time the input ends, not one for each turn of the
            // loop.
            if (open.video >= 0 && !end_marked) {
                state.video_queue.PutEnd();
                end_marked = true;
            }
            state.Nap(10);
            continue;
        }
        const int error = av_read_frame(&input, packet.get());
        if (error < 0) {
            // An I/O error ends the loop for good. Other failures are retried after a nap, unless
            // the error code or the I/O context reports the end.
            if (input.pb != nullptr && input.pb->error != 0) break;
            state.Nap(100);
            if (error == av::kErrorEof || (input.pb != nullptr && avio_feof(input.pb))) ended = true;
            continue;
        }
        // A component that did not open has index -1, which no packet carries, so its stream's
        // packets are dropped below.
        PacketQueue* queue = packet->stream_index == open.audio   ? &state.audio_queue
                             : packet->stream_index == open.video ? &state.video_queue
                                                                  : nullptr;
        if (queue == nullptr) {
            av_packet_unref(packet.get());
            continue;
        }
        av::PacketPtr queued = av::MakePacket();
        // Moves the payload without copying it and leaves packet blank for the next read; the
        // queue owns the new shell.
        av_packet_move_ref(queued.get(), packet.get());
        queue->Put(std::move(queued));
    }
}

}  // namespace

void RunDemuxer(PlayerState& state) {
    // The components read the container's streams: the container outlives them.
    const av::InputFormatPtr input = OpenInput(state);
    const OpenStreams open = input ? OpenComponents(state, *input) : OpenStreams{};
    // Set on failure too: it says that the attempt to open is over, not that it succeeded.
    state.opened = true;
    if (open.audio >= 0 || open.video >= 0) {
        ReadPackets(state, *input, open);
    } else if (input) {
        std::fprintf(stderr, "%s: could not open codecs\n", state.filename.c_str());
    }
    CloseComponents(state);
}

}  // namespace vidmill
