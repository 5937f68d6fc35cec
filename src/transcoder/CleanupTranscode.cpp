/*
 * Ends a transcode by releasing what the context holds, then throws TranscodeAbort if asked to.
 */
#include "transcoder/Diagnostics.h"
#include "transcoder/RunTranscode.h"
#include "transcoder/TranscodeAbort.h"
#include "transcoder/TranscodeStages.h"

#include <cstdio>
#include <mutex>

namespace vidmill {

void CleanupTranscode(TranscodeContext& ctx, ITranscodeHost& host, bool abort) {
    {
        // The caller must not hold this lock already, as std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(host.JobLock());
        host.SetState(0);
        ReleasePiece(ctx);  // codecs closed under the codec lock first
        ctx.output_files.clear();  // closes each file and frees its container
        ctx.input_files.clear();
        ctx.stream_maps.clear();
        ctx.meta_data_maps.clear();
        ctx.vstats_file.reset();
        ctx.vstats_filename.clear();
        ctx.sws_defaults.reset();
        for (av::CodecContextPtr& defaults : ctx.codec_defaults) {
            defaults.reset();
        }
    }
    // Thrown outside the block above, so the job lock is free before any handler runs.
    if (abort) {
        throw TranscodeAbort(-1);
    }
}

// Never returns, so callers need no error path after it.
void AbortTranscode(TranscodeContext& ctx, ITranscodeHost& host, const std::string& message) {
    PrintDiagnostic("%s", message.c_str());
    CleanupTranscode(ctx, host, true);
    throw TranscodeAbort(-1);  // not reached: CleanupTranscode raises
}

}  // namespace vidmill
