#pragma once

#include "catalogue/EncoderJob.h"
#include "media/subtitles/SubtitleRenderer.h"

#include <memory>

namespace vidmill {

// The renderer of the job's subtitles with the job's margin and font size, or null when
// the job asks for none or its subtitles cannot be loaded (the job then runs without).
std::unique_ptr<SubtitleRenderer> LoadJobSubtitles(const EncoderJob& job);

}  // namespace vidmill
