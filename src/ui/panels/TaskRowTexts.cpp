/*
 * Formats byte counts in powers of 1024 but leaves M at 1000 MiB, so 1048576000 bytes read "0.98
 * G" and 1536 bytes "1.50 K".
 */
#include "TaskRowTexts.h"

namespace vidmill {

QString OutputSizeText(std::int64_t bytes) {
    constexpr std::int64_t kMebibyte = 1048576;
    const double value = static_cast<double>(bytes);
    if (bytes < kMebibyte) {
        return QString::asprintf("%0.2f K", value / 1024.0);
    }
    if (bytes < 1000 * kMebibyte) {
        return QString::asprintf("%0.2f M", value / 1048576.0);
    }
    return QString::asprintf("%0.2f G", value / 1073741824.0);
}

}  // namespace vidmill
