#include "TaskListKeeper.h"

namespace vidmill {

TaskListKeeper::TaskListKeeper(std::filesystem::path file, std::function<std::vector<TaskListEntry>()> entries,
                               QObject* parent)
    : QObject(parent), entries_(std::move(entries)), writer_(std::move(file)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kSaveDelayMs);
    // While the program runs, the file says it has not ended: found so at the next
    // start, it tells of a crash or a power cut.
    connect(&timer_, &QTimer::timeout, this, [this] { writer_.Post(FormatTaskList(entries_(), false)); });
}

void TaskListKeeper::Changed() {
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void TaskListKeeper::SaveNow(bool endedNormally) {
    timer_.stop();
    writer_.Post(FormatTaskList(entries_(), endedNormally));
    writer_.Flush();
}

}  // namespace vidmill
