#include "jobs/TaskLog.h"

namespace vidmill {

void AppendToTaskLog(std::string& log, std::string_view text, size_t limit) {
    log.append(text);
    if (log.size() <= limit) {
        return;
    }
    size_t cut = log.size() - limit;
    const size_t line_end = log.find('\n', cut - 1);
    if (line_end != std::string::npos) {
        cut = line_end + 1;
    } else {
        // One line longer than the limit: keep its end, from a whole character on.
        while (cut < log.size() && (static_cast<unsigned char>(log[cut]) & 0xC0) == 0x80) {
            ++cut;
        }
    }
    log.erase(0, cut);
}

}  // namespace vidmill
