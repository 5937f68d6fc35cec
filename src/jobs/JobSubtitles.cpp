/*
 * Builds the subtitle renderer for one job: the job's mode and paths decide what is loaded, and
 * margin and font size are applied only after loading succeeds.
 */
#include "jobs/JobSubtitles.h"

namespace vidmill {

std::unique_ptr<SubtitleRenderer> LoadJobSubtitles(const EncoderJob& job) {
    if (job.subtitleMode == EncoderJob::kSubtitleNone) {
        return nullptr;
    }
    auto renderer = std::make_unique<SubtitleRenderer>();
    if (LoadSubtitles(job.subtitleMode, *renderer, job.sourcePath, job.subtitlePath) < 0) {
        return nullptr;
    }
    renderer->SetBottomMargin(job.subtitleBottomMargin);
    renderer->SetFontSize(job.subtitleFontSize);
    return renderer;
}

}  // namespace vidmill
