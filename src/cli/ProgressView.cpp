/*
 * Shows how the tasks of a CVideoManager progress, in one of two ways chosen by
 * terminal_.interactive. On an interactive terminal Update gathers lines for newly ended tasks and
 * bars for active ones, and Redraw replaces the bars of the last call, whose number is kept in
 * drawn_. Otherwise ReportPlain writes lasting lines for starts, tenths of progress and ends. Both
 * compare a task's state with the one in seen_, so that an event is reported once. Update is meant
 * to be called repeatedly with a rising clock, and End removes the last bars.
 */
#include "cli/ProgressView.h"

#include "app/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace vidmill::cli {
namespace {

// The widest bar; the constructor goes down to 8 columns when the line is short.
constexpr int kBarWidth = 24;
// Percent, speed and time left after a task's bar: " 100%  12.3x  00:00:00 left"; the
// line keeps one column free so that it never wraps.
constexpr int kFiguresWidth = 30;

bool Ended(int state) { return state == kTaskCompleted || state == kTaskFailed || state == kTaskStopped; }

// Percent to a share from 0 to 1, clamped so that a bar never gets a length outside its width:
// 37.5 gives 0.375 and 120 gives 1.
double Fraction(float progress) { return std::clamp(static_cast<double>(progress) / 100.0, 0.0, 1.0); }

// A negative jobId gives "-", so startTicks is not used for such a task. Ticks are milliseconds:
// 65500 of them count as 65 seconds.
std::string Elapsed(const VideoTask& task, std::int64_t nowTicks) {
    return task.jobId < 0 ? std::string("-") : FormatDuration(static_cast<int>((nowTicks - task.startTicks) / 1000));
}

}  // namespace

// The labels are keyed by task id. In the sums below, 4 stands for the two gaps of two spaces
// around the name and 10 for the least name width. At 80 columns the bar gets its full 24 and
// names up to 22; at 60 the bar gets 16 and names up to 10.
ProgressView::ProgressView(std::FILE* out, const Terminal& terminal, std::map<int, std::string> labels)
    : out_(out), terminal_(terminal), labels_(std::move(labels)) {
    for (const auto& [id, label] : labels_) {
        labelWidth_ = std::max(labelWidth_, DisplayWidth(label));
    }
    // The names take what the bars and figures leave of the line; narrow terminals get
    // shorter bars.
    barWidth_ = std::clamp(terminal_.width - 4 - 10 - kFiguresWidth, 8, kBarWidth);
    labelWidth_ = std::min(labelWidth_, std::max(10, terminal_.width - 4 - barWidth_ - kFiguresWidth));
}

void ProgressView::Probing(size_t done, size_t total) {
    if (!terminal_.interactive) {
        return;
    }
    // The line has no newline, so the next call returns to its start, erases it and writes over
    // it. When the last file is done the line is erased at once, leaving an empty line for the
    // bars.
    std::fprintf(out_, "\r\x1b[2KReading %zu of %zu files%s", done, total, done == total ? "\r\x1b[2K" : "");
    std::fflush(out_);
}

void ProgressView::Print(const std::string& line) {
    if (terminal_.interactive) {
        // Takes the bars away, writes the line in their place and leaves drawn_ at 0; the next
        // Update draws the bars again below it.
        Redraw({line}, {});
    } else {
        std::fprintf(out_, "%s\n", line.c_str());
        std::fflush(out_);
    }
}

// Tasks without a label show their own name. Fitting and then padding to the same width keeps the
// columns after the name in line.
std::string ProgressView::Label(const VideoTask& task, int width) const {
    const auto found = labels_.find(task.id);
    return PadRight(FitWidth(found != labels_.end() ? found->second : task.name, width, terminal_.unicode), width);
}

std::string ProgressView::Bar(double fraction, int width) const {
    // Rounded, while the percentage beside it is cut off, so at 98% a bar of 24 is already full
    // (23.52 becomes 24).
    const int filled = static_cast<int>(std::lround(fraction * width));
    // Each block character is three bytes but one column, so the length of the string is not the
    // width of the bar.
    const char* full = terminal_.unicode ? "\xE2\x96\x88" : "#";
    const char* empty = terminal_.unicode ? "\xE2\x96\x91" : "-";
    std::string bar;
    for (int i = 0; i < width; ++i) {
        bar += i < filled ? full : empty;
    }
    return Coloured(terminal_, "36", bar);
}

// Media time converted per second of real time: 25% of a 120 second source in 10 seconds is 30 /
// 10, shown as "3.0x". Empty during the first second and without a known duration or any progress,
// where the figure would mean nothing or divide by zero.
std::string ProgressView::Speed(const VideoTask& task, std::int64_t nowTicks) const {
    const double seconds = static_cast<double>(nowTicks - task.startTicks) / 1000.0;
    if (seconds < 1.0 || task.media.duration <= 0.0 || task.progress <= 0.0f) {
        return "";
    }
    const double converted = task.media.duration / 1e6 * Fraction(task.progress);
    const double speed = converted / seconds;
    char text[32];
    std::snprintf(text, sizeof text, speed < 1.0 ? "%.2fx" : "%.1fx", speed);
    return text;
}

std::string ProgressView::RunningLine(const VideoTask& task, std::int64_t nowTicks) const {
    std::string line = "  " + Label(task, labelWidth_) + "  " + Bar(Fraction(task.progress), barWidth_);
    // Cut off rather than rounded, so 99.6 shows as 99%.
    line += PadLeft(std::to_string(static_cast<int>(Fraction(task.progress) * 100.0)) + "%", 5);
    if (task.state == kTaskPaused) {
        return line + "  paused";
    }
    // Padded even when empty, so that the time left stays in its column.
    line += "  " + PadLeft(Speed(task, nowTicks), 6);
    if (task.progress >= 1.0f && nowTicks - task.startTicks >= 1000) {
        line += "  " + FormatDuration(TaskSecondsLeft(nowTicks - task.startTicks, task.progress)) + " left";
    }
    return line;
}

std::string ProgressView::TotalLine(const CVideoManager& manager, std::int64_t nowTicks) const {
    double sum = 0.0;
    int done = 0;
    int failed = 0;
    int stopped = 0;
    const auto& tasks = manager.tasks();
    for (const auto& task : tasks) {
        // Every task weighs the same whatever its length, and failed or stopped ones count as
        // finished. With one completed, one failed, one running at 50% and one queued the sum is
        // 2.5 of 4, shown as 62%, while the count says "1 of 4 done".
        sum += Ended(task->state) ? 1.0 : task->state == kTaskQueued ? 0.0 : Fraction(task->progress);
        done += task->state == kTaskCompleted ? 1 : 0;
        failed += task->state == kTaskFailed ? 1 : 0;
        stopped += task->state == kTaskStopped ? 1 : 0;
    }
    // An empty list counts as complete, which also avoids dividing by zero.
    const double fraction = tasks.empty() ? 1.0 : sum / static_cast<double>(tasks.size());
    const std::string count = std::to_string(done) + (labelWidth_ >= 16 ? " of " : "/") + std::to_string(tasks.size());
    std::string line = "  " + PadRight(FitWidth(count + " done", labelWidth_, terminal_.unicode), labelWidth_) + "  " +
                       Bar(fraction, barWidth_) + PadLeft(std::to_string(static_cast<int>(fraction * 100.0)) + "%", 5);
    if (failed > 0) {
        line += "  " + Coloured(terminal_, "31", std::to_string(failed) + " failed");
    }
    if (stopped > 0) {
        line += "  " + Coloured(terminal_, "33", std::to_string(stopped) + " stopped");
    }
    // Relies on Update having set firstTicks_ before this is called.
    return line + "  " + FormatDuration(static_cast<int>((nowTicks - firstTicks_) / 1000)) + " elapsed";
}

// Only for ended tasks, as the default branch words every other state as failed. The mark and its
// space take the place of the two-space indent of RunningLine, so names stay aligned.
std::string ProgressView::EndLine(const VideoTask& task, std::int64_t nowTicks) const {
    const bool unicode = terminal_.unicode;
    const std::string label = Label(task, labelWidth_);
    switch (task.state) {
    case kTaskCompleted:
        return Coloured(terminal_, "32", unicode ? "\xE2\x9C\x94" : "+") + " " + label + "  done in " +
               Elapsed(task, nowTicks);
    case kTaskStopped:
        return Coloured(terminal_, "33", unicode ? "\xE2\x96\xA0" : "-") + " " + label + "  stopped";
    default:
        return Coloured(terminal_, "31", unicode ? "\xE2\x9C\x98" : "x") + " " + label + "  " +
               Coloured(terminal_, "31", "failed") + " after " + Elapsed(task, nowTicks);
    }
}

void ProgressView::Update(const CVideoManager& manager, std::int64_t nowTicks) {
    // 0 means not started yet: the first call sets the zero point of the total's elapsed time.
    if (firstTicks_ == 0) {
        firstTicks_ = nowTicks;
    }
    std::vector<std::string> finished;
    std::vector<std::string> bars;
    for (const auto& task : manager.tasks()) {
        Seen& seen = seen_[task->id];
        if (!terminal_.interactive) {
            ReportPlain(*task, seen, nowTicks);
        } else if (Ended(task->state) && !Ended(seen.state)) {
            finished.push_back(EndLine(*task, nowTicks));
        } else if (task->state == kTaskRunning || task->state == kTaskPaused) {
            bars.push_back(RunningLine(*task, nowTicks));
        }
        // Has to come after the comparisons above, which need the state of the previous call to
        // notice a change.
        seen.state = task->state;
    }
    if (terminal_.interactive) {
        bars.push_back(TotalLine(manager, nowTicks));
        Redraw(finished, bars);
    }
}

void ProgressView::ReportPlain(const VideoTask& task, Seen& seen, std::int64_t nowTicks) {
    const auto found = labels_.find(task.id);
    const std::string label = found != labels_.end() ? found->second : task.name;
    // Leaving a pause is no new start, so a resumed task is not announced twice.
    if (task.state == kTaskRunning && seen.state != kTaskRunning && seen.state != kTaskPaused) {
        std::fprintf(out_, "%s: started -> %s\n", label.c_str(), task.job.outputPath.c_str());
        // What the job copies and why it encodes the rest, as its log says.
        for (size_t at = 0; at < task.log.size();) {
            // A last line without a newline runs to the end of the log; at then lies past the size
            // and the loop ends.
            const size_t end = std::min(task.log.find('\n', at), task.log.size());
            const std::string_view line = std::string_view(task.log).substr(at, end - at);
            if (line.starts_with("Video stream: ") || line.starts_with("Audio stream: ")) {
                std::fprintf(out_, "%s: %.*s\n", label.c_str(), static_cast<int>(line.size()), line.data());
            }
            at = end + 1;
        }
    }
    const int tenths = static_cast<int>(Fraction(task.progress) * 10.0);
    // Only the newest step is written: a jump from 12% to 47% gives one line, "40%". Step 10 is
    // left to the line for the end.
    if (task.state == kTaskRunning && tenths > seen.tenths && tenths < 10) {
        seen.tenths = tenths;
        std::string line = label + ": " + std::to_string(tenths * 10) + "%";
        const std::string speed = Speed(task, nowTicks);
        // A speed exists only after a second and with some progress, so the time left is not
        // worked out from zero progress.
        if (!speed.empty()) {
            line += "  " + speed + "  " +
                    FormatDuration(TaskSecondsLeft(nowTicks - task.startTicks, task.progress)) + " left";
        }
        std::fprintf(out_, "%s\n", line.c_str());
    }
    if (Ended(task.state) && !Ended(seen.state)) {
        const bool warned = task.state == kTaskCompleted && task.shortfall.kind != ShortfallKind::kNone;
        const char* result = warned                          ? "completed with a warning"
                             : task.state == kTaskCompleted ? "completed"
                             : task.state == kTaskStopped   ? "stopped"
                                                            : "failed";
        std::fprintf(out_, "%s: %s after %s\n", label.c_str(), result, Elapsed(task, nowTicks).c_str());
    }
    std::fflush(out_);
}

// Expects the cursor on the line below the last bar, where the previous call left it. Finished
// lines are written first and not counted in drawn_, so the next call leaves them standing. The
// count is in lines, so a bar has to fit on one row of the terminal.
void ProgressView::Redraw(const std::vector<std::string>& finished, const std::vector<std::string>& bars) {
    std::string frame;
    // Skipped at 0 because terminals commonly take a count of 0 as 1, which would erase a finished
    // line.
    if (drawn_ > 0) {
        frame += "\x1b[" + std::to_string(drawn_) + "A";
    }
    frame += "\r\x1b[J";
    for (const std::string& line : finished) {
        frame += line + "\n";
    }
    for (const std::string& line : bars) {
        frame += line + "\n";
    }
    drawn_ = static_cast<int>(bars.size());
    // The frame goes out as one string, so that a half-drawn state is hardly seen.
    std::fputs(frame.c_str(), out_);
    std::fflush(out_);
}

// Erases the bars and keeps the finished lines above them. It sets drawn_ to 0 through Redraw, so
// a second call does nothing.
void ProgressView::End() {
    if (terminal_.interactive && drawn_ > 0) {
        Redraw({}, {});
    }
}

}  // namespace vidmill::cli
