#pragma once

#include <QIcon>

namespace vidmill {

// The 16 x 16 picture a task list row shows for its task's state: a grey ring when
// ready, a grey square when stopped, a green triangle when running, a blue tick when
// completed, two orange bars when paused, a red cross when failed, a grey clock when
// queued.
QIcon StatusIcon(int taskState);

}  // namespace vidmill
