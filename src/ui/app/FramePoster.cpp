#include "FramePoster.h"

#include "frame/FrameEvents.h"

#include <QCoreApplication>
#include <mutex>

namespace vidmill {

namespace {

// Written on the user-interface thread, read by worker threads; the lock keeps the
// target alive while an event is posted to it.
std::mutex g_targetLock;
QObject* g_target = nullptr;

}  // namespace

void SetFrameEventTarget(QObject* target) {
    const std::lock_guard lock(g_targetLock);
    g_target = target;
}

void PostFrameEvent(QEvent* event) {
    const std::lock_guard lock(g_targetLock);
    if (g_target != nullptr) {
        QCoreApplication::postEvent(g_target, event);
    } else {
        delete event;
    }
}

void PostTaskText(int jobId, const char* text) {
    if (text != nullptr) {
        PostFrameEvent(new TaskTextEvent(jobId, QString::fromUtf8(text)));
    }
}

}  // namespace vidmill
