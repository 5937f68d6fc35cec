#pragma once

#include "jobs/TaskListFile.h"

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <vector>

namespace vidmill {

// Saves the window's task list into its file after changes: the first change starts a
// short timer, later ones until it fires ride along, so a burst of changes (adding
// thousands of files, a batch starting) costs one save. The text is made on the window
// thread and written on the writer's thread, so the window never waits for the disk.
class TaskListKeeper : public QObject {
public:
    static constexpr int kSaveDelayMs = 500;

    // entries: the rows in list order, read when a save is due.
    TaskListKeeper(std::filesystem::path file, std::function<std::vector<TaskListEntry>()> entries,
                   QObject* parent = nullptr);

    void Changed();
    // Saves at once and waits for the file: at the end of the program (endedNormally),
    // or when a test needs the file.
    void SaveNow(bool endedNormally);

private:
    std::function<std::vector<TaskListEntry>()> entries_;
    TaskListWriter writer_;
    QTimer timer_;
};

}  // namespace vidmill
