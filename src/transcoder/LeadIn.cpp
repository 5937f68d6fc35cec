#include "av/AvError.h"
#include "transcoder/TranscodeStages.h"

#include <algorithm>
#include <limits>

// Where an output's sound and pictures begin. A source's start time is that of
// its earliest stream, also of one no output uses (a short stray track, a data
// stream), and the libraries give streams they did not reach while probing
// that same start. Silence from there would be encoded for as long as the
// streams used lie ahead of it, all in one go before a frame or time limit can
// end the job. The packets read tell where the streams used begin: they come
// in time order, so a stream not read yet begins no earlier than those read.
namespace vidmill {

double LeadIn(const TranscodeContext& ctx, int output_file) {
    int64_t earliest = std::numeric_limits<int64_t>::max();
    for (const OutputStreamState& ost : ctx.output_streams) {
        if (ost.file_index != output_file) {
            continue;
        }
        const InputStreamState& ist = ctx.input_streams[static_cast<size_t>(ost.source_index)];
        const AVMediaType type = ist.stream->codecpar->codec_type;
        if ((type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO) && ist.first_time != av::kNoPts) {
            earliest = std::min(earliest, ist.first_time);
        }
    }
    if (earliest == std::numeric_limits<int64_t>::max()) {
        return 0.0;
    }
    return static_cast<double>(std::max<int64_t>(earliest - ctx.start_time, 0)) / av::kTimeBase;
}

}  // namespace vidmill
