#pragma once

class QObject;

namespace vidmill {

// The window that receives conversion text: set by the main frame while it exists,
// cleared (nullptr) before it goes. User-interface thread.
void SetTaskTextTarget(QObject* target);

// The TaskTextHook routine: posts the line to the target as event 0x2813, or drops it
// when there is no target. Any thread.
void PostTaskText(int jobId, const char* text);

}  // namespace vidmill
