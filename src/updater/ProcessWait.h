#pragma once

namespace vidmill {

// Waits until the process has ended (a process that has exited but not yet been
// reaped by its parent counts as ended). Returns at once for a process that does not
// exist.
void WaitForProcessExit(int pid);

}  // namespace vidmill
