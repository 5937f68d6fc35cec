/*
 * Reads a file's packets to the end and returns the shortest time span among its video and audio
 * streams. Every stream gets a running earliest start and latest end, and the types are sorted out
 * only after the reading.
 */
#include "media/StreamSpan.h"

#include "av/AvError.h"
#include "media/MediaFile.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace vidmill {

std::int64_t ShortestStreamSpan(const std::string& path) {
    const av::InputFormatPtr container = OpenMediaFile(path);
    if (!container) {
        return -1;
    }
    struct Span {
        // The extremes are swapped so that the first timed packet replaces both; a stream without
        // one keeps end below first and is skipped later.
        std::int64_t first = std::numeric_limits<std::int64_t>::max();
        std::int64_t end = std::numeric_limits<std::int64_t>::min();
    };
    std::vector<Span> spans(container->nb_streams);
    const av::PacketPtr packet = av::MakePacket();
    // Only the packets' times are wanted: every packet is read, none decoded.
    while (av_read_frame(container.get(), packet.get()) >= 0) {
        const AVStream& stream = *container->streams[packet->stream_index];
        const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (pts != AV_NOPTS_VALUE) {
            Span& span = spans[static_cast<size_t>(packet->stream_index)];
            // Times are converted to microseconds here because each stream has its own time base.
            span.first = std::min(span.first, av_rescale_q(pts, stream.time_base, av::kTimeBaseQ));
            span.end = std::max(span.end,
                                av_rescale_q(pts + std::max<std::int64_t>(packet->duration, 0), stream.time_base,
                                             av::kTimeBaseQ));
        }
        av_packet_unref(packet.get());
    }
    // -1 doubles as "none yet": spans of 10,000,000 and 9,984,000 give 9,984,000.
    std::int64_t shortest = -1;
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        const AVMediaType type = container->streams[i]->codecpar->codec_type;
        if ((type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) && spans[i].end > spans[i].first) {
            const std::int64_t span = spans[i].end - spans[i].first;
            shortest = shortest < 0 ? span : std::min(shortest, span);
        }
    }
    return shortest;
}

}  // namespace vidmill
