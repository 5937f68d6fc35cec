#include "TaskTextPoster.h"

#include "frame/FrameEvents.h"

#include <QCoreApplication>
#include <mutex>

namespace vidmill {

namespace {

// Written on the user-interface thread, read by conversion threads; the lock keeps the
// target alive while an event is posted to it.
std::mutex g_targetLock;
QObject* g_target = nullptr;

}  // namespace

void SetTaskTextTarget(QObject* target) {
    const std::lock_guard lock(g_targetLock);
    g_target = target;
}

void PostTaskText(int jobId, const char* text) {
    const std::lock_guard lock(g_targetLock);
    if (g_target != nullptr && text != nullptr) {
        QCoreApplication::postEvent(g_target, new TaskTextEvent(jobId, QString::fromUtf8(text)));
    }
}

}  // namespace vidmill
