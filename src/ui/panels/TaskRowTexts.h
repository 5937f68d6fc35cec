#pragma once

#include "i18n/LangMgr.h"
#include "jobs/VideoTask.h"

#include <QString>
#include <cstdint>

namespace vidmill {

// The status column of a task that has ended: failed, completed, or completed
// with what of its source could not be converted (the time it ended at).
QString EndStatusText(const LangMgr& languages, const VideoTask& task);

// The output size column: "%0.2f K" below 1 MiB, "%0.2f M" below 1000 MiB, else
// "%0.2f G".
QString OutputSizeText(std::int64_t bytes);

}  // namespace vidmill
