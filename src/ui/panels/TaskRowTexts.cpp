/*
 * Builds the task list's texts for a task's outcome, in the current language, and for its output
 * size.
 */
#include "TaskRowTexts.h"

#include "controls/LangText.h"

namespace vidmill {

// Every state but completed reads as an error, so call this only for ended tasks.
QString EndStatusText(const LangMgr& languages, const VideoTask& task) {
    if (task.state != kTaskCompleted) {
        return LangText(languages, "iderror");
    }
    switch (task.shortfall.kind) {
    case ShortfallKind::kEndedEarly:
        // Both times go into one arg call, first the point reached, then the full duration.
        return LangText(languages, "complete_early")
            .arg(QString::fromStdString(ClockText(task.shortfall.reached)),
                 QString::fromStdString(ClockText(task.shortfall.duration)));
    case ShortfallKind::kNoPictures:
        return LangText(languages, "complete_no_pictures");
    case ShortfallKind::kNoSound:
        return LangText(languages, "complete_no_sound");
    default:
        return LangText(languages, "complete");
    }
}

QString OutputSizeText(std::int64_t bytes) {
    constexpr std::int64_t kMebibyte = 1048576;
    const double value = static_cast<double>(bytes);
    if (bytes < kMebibyte) {
        return QString::asprintf("%0.2f K", value / 1024.0);
    }
    // The switch to G comes at 1000 MiB, not 1024: 1048576000 bytes show as "0.98 G".
    if (bytes < 1000 * kMebibyte) {
        return QString::asprintf("%0.2f M", value / 1048576.0);
    }
    return QString::asprintf("%0.2f G", value / 1073741824.0);
}

}  // namespace vidmill
