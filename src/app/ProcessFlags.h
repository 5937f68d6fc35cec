#pragma once

#include <atomic>

namespace vidmill {

// Process-wide copies of two settings, refreshed on the user-interface thread by
// whoever changes the setting.
// How many tasks convert at once; read by the task manager.
inline std::atomic<int> g_maxTasks{3};
// Conversions yield the processor in every pass of the transcoder loop; read by
// conversion threads.
inline std::atomic<bool> g_background{false};

}  // namespace vidmill
