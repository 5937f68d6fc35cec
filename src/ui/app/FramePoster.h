#pragma once

class QEvent;
class QObject;

namespace vidmill {

// The window that receives what worker threads post (conversion text, update download
// reports): set by the main frame while it exists, cleared (nullptr) before it goes.
// User-interface thread.
void SetFrameEventTarget(QObject* target);

// Posts the event to the target and hands it over; without a target the event is
// dropped (deleted). Any thread.
void PostFrameEvent(QEvent* event);

// The TaskTextHook routine: posts the line to the target as event 0x2813. Any thread.
void PostTaskText(int jobId, const char* text);

}  // namespace vidmill
