/*
 * Prints the job's progress on standard error as one line that a carriage return keeps rewriting;
 * FinishLine closes it so later output starts on a fresh line.
 */
#include "ConsoleHost.h"

#include <cstdio>
#include <unistd.h>

namespace vidmill {

ConsoleHost::ConsoleHost() : show_progress_(isatty(STDERR_FILENO) != 0) {}

void ConsoleHost::SetProgress(float percent) {
    if (!show_progress_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // With no line open, the first report prints at once.
    if (line_open_ && now - last_print_ < std::chrono::seconds(1)) {
        return;
    }
    last_print_ = now;
    line_open_ = true;
    std::fprintf(stderr, "\rprogress: %5.1f%%", static_cast<double>(percent));
    std::fflush(stderr);
}

void ConsoleHost::FinishLine() {
    if (line_open_) {
        std::fputc('\n', stderr);
        line_open_ = false;
    }
}

}  // namespace vidmill
