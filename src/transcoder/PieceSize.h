#pragma once

#include "transcoder/TranscodeContext.h"

#include <cstdint>

// The size a piece of a size-split job will have when it is cut now. The
// muxers hold part of what they were given (interleaving queues, Matroska
// clusters, MPEG packs), the encoders hold pictures not yet coded (look-ahead,
// B-frames, threads) and are drained at the cut, and the trailer adds an index
// per packet: the file's write position alone says too little.
namespace vidmill {

// Bytes the first output will take once its streams have reached the cut time,
// the encoders are drained and the trailer is written, if the piece is cut now.
int64_t ProjectedPieceSize(const TranscodeContext& ctx);

// Bytes the piece may grow by before the loop looks again: one more coded
// frame of the stream with the largest frames.
int64_t PieceSizeStep(const TranscodeContext& ctx);

// Where a size cut made now ends the piece, in microseconds of output time: where
// the output stream that has taken most of the source is, on a picture's end. The
// other streams catch up to it before the piece ends, so that all of them end
// there and the next piece starts there.
int64_t PieceCutTime(const TranscodeContext& ctx);

// True when the piece must end now to stay within ctx.limit_filesize.
bool PieceSizeReached(const TranscodeContext& ctx);

}  // namespace vidmill
