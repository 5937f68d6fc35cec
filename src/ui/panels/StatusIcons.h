#pragma once

#include <QIcon>

namespace vidmill {

// The 16 x 16 picture a task list row shows for its task's state: a grey ring when
// ready, a grey square when stopped, a green triangle when running, a blue tick when
// completed, two orange bars when paused, a red cross when failed, a grey clock when
// queued.
QIcon StatusIcon(int taskState);

// The picture of a task that was running or waiting when the program ended: an amber
// square with a break through it.
QIcon InterruptedIcon();

}  // namespace vidmill
