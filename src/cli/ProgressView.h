#pragma once

#include "cli/TerminalText.h"
#include "jobs/VideoManager.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vidmill::cli {

// Shows a conversion run as it goes. On a terminal: a line for each finished task,
// and below them a bar with percent, speed and time left for every running task and
// one for the whole run, redrawn in place. Elsewhere: plain lines when a task starts,
// passes each tenth of its way, and ends.
class ProgressView {
public:
    ProgressView(std::FILE* out, const Terminal& terminal, std::map<int, std::string> labels);

    // While files are probed (a terminal shows how far it got).
    void Probing(size_t done, size_t total);
    void Print(const std::string& line);
    // After every poll of the task manager.
    void Update(const CVideoManager& manager, std::int64_t nowTicks);
    // Clears the bars; the finished tasks' lines stay.
    void End();

private:
    struct Seen {
        int state = kTaskReady;
        int tenths = 0;  // tenths of the way reported in plain lines
    };

    std::string Label(const VideoTask& task, int width) const;
    std::string Bar(double fraction, int width) const;
    std::string Speed(const VideoTask& task, std::int64_t nowTicks) const;
    std::string RunningLine(const VideoTask& task, std::int64_t nowTicks) const;
    std::string TotalLine(const CVideoManager& manager, std::int64_t nowTicks) const;
    std::string EndLine(const VideoTask& task, std::int64_t nowTicks) const;
    void ReportPlain(const VideoTask& task, Seen& seen, std::int64_t nowTicks);
    // Replaces the bars drawn last by the lines (a terminal only).
    void Redraw(const std::vector<std::string>& finished, const std::vector<std::string>& bars);

    std::FILE* out_;
    Terminal terminal_;
    std::map<int, std::string> labels_;
    std::map<int, Seen> seen_;
    int labelWidth_ = 10;
    int barWidth_ = 24;
    int drawn_ = 0;  // bar lines on the screen below the cursor's line
    std::int64_t firstTicks_ = 0;
};

}  // namespace vidmill::cli
