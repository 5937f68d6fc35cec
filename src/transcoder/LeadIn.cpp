#include "av/AvError.h"
#include "transcoder/TranscodeStages.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Where an output's sound and pictures begin. A source's start time is that of
// its earliest stream, also of one no output uses (a short stray track, a data
// stream). Silence from there would be encoded for as long as the streams used
// lie ahead of it, all in one go before a frame or time limit can end the job.
// A stream used begins at its first packet read, or, before that is read, where
// probing the source found it to begin (the libraries give a stream that
// probing did not reach the source's start, which keeps the silence).
namespace vidmill {
namespace {

// Where probing found the stream to begin, in output time (microseconds); the
// source's start (0) when it does not tell.
int64_t ProbedStart(const TranscodeContext& ctx, const InputStreamState& ist) {
    const AVStream* st = ist.stream;
    if (st->start_time == av::kNoPts) {
        return ctx.start_time;
    }
    int64_t start = av_rescale_q(st->start_time, st->time_base, av::kTimeBaseQ) +
                    ctx.input_files[static_cast<size_t>(ist.file_index)].ts_offset;
    if (ist.ts_scale != 0.0) {
        start = std::llround(static_cast<double>(start) * ist.ts_scale);
    }
    return start;
}

}  // namespace

double LeadIn(const TranscodeContext& ctx, int output_file) {
    int64_t earliest = std::numeric_limits<int64_t>::max();
    for (const OutputStreamState& ost : ctx.output_streams) {
        if (ost.file_index != output_file) {
            continue;
        }
        const InputStreamState& ist = ctx.input_streams[static_cast<size_t>(ost.source_index)];
        const AVMediaType type = ist.stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO) {
            earliest = std::min(earliest, ist.first_time != av::kNoPts ? ist.first_time : ProbedStart(ctx, ist));
        }
    }
    if (earliest == std::numeric_limits<int64_t>::max()) {
        return 0.0;
    }
    return static_cast<double>(std::max<int64_t>(earliest - ctx.start_time, 0)) / av::kTimeBase;
}

}  // namespace vidmill
