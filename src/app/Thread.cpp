/*
 * Runs a virtual Run on one std::thread and settles between owner and thread who joins, detaches
 * and deletes. owner_mutex_ guards the handle, while the shared Control block carries the ended
 * and released flags and can outlive the object. ThreadProc sets ended and signals it; Wait sleeps
 * on that signal and then joins or detaches. ReleaseWhenDone and ThreadProc decide under Control's
 * mutex which of them deletes the object.
 */
#include "app/Thread.h"

#include <pthread.h>

#include <chrono>

namespace vidmill {

CThread::~CThread() {
    // The handle is moved out and joined without the lock: a Run that calls HasThread or
    // ThreadName needs owner_mutex_ to finish, and joining under it would deadlock.
    std::thread thread;
    {
        std::lock_guard lock(owner_mutex_);
        thread = std::move(thread_);
    }
    if (!thread.joinable()) return;
    // A thread deleting its own object cannot join itself.
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

bool CThread::Start() {
    // Held for the whole call, so OnStart and OnStarted must not call HasThread, ThreadId,
    // SetThreadName or ThreadName: the mutex is not recursive.
    std::lock_guard lock(owner_mutex_);
    if (thread_.joinable()) return false;
    OnStart();
    stop_requested_ = false;
    // Each start gets a new block, so the ended flag of an earlier thread cannot answer a later
    // Wait.
    control_ = std::make_shared<Control>();
    try {
        thread_ = std::thread(&CThread::ThreadProc, this, control_);
    } catch (const std::system_error&) {
        control_.reset();
        return false;
    }
    if (!name_.empty()) {
        pthread_setname_np(thread_.native_handle(), name_.substr(0, 15).c_str());
    }
    OnStarted();
    return true;
}

void CThread::ThreadProc(std::shared_ptr<Control> control) {
    try {
        Run();
    } catch (...) {
        OnException();
    }
    OnExit();
    bool delete_self = false;
    {
        // ended is set and released is read in one locked step. ReleaseWhenDone therefore either
        // finds ended and deletes the object itself, or sets released in time for the thread to
        // see it.
        std::lock_guard lock(control->mutex);
        control->ended = true;
        delete_self = control->released || delete_on_exit_.load();
    }
    // Once ended is visible the owner may delete the object, so only the local control is used
    // until delete_self is known to be true.
    control->ended_cv.notify_all();
    if (!delete_self) return;
    // Start holds this lock until it returns: never delete the object under it.
    { std::lock_guard barrier(owner_mutex_); }
    delete this;
}

CThread::WaitResult CThread::Wait(int milliseconds) {
    std::thread thread;
    std::shared_ptr<Control> control;
    {
        std::lock_guard lock(owner_mutex_);
        if (!thread_.joinable()) return kNoThread;
        stop_requested_ = true;
        delete_on_exit_ = false;
        thread = std::move(thread_);
        control = control_;
    }
    bool ended = false;
    {
        std::unique_lock lock(control->mutex);
        // The predicate covers a thread that ended before the wait began as well as spurious
        // wakeups.
        auto done = [&] { return control->ended; };
        if (milliseconds < 0) {
            control->ended_cv.wait(lock, done);
            ended = true;
        } else {
            ended = control->ended_cv.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
        }
    }
    if (ended) {
        thread.join();
    } else {
        thread.detach();
    }
    // Called without owner_mutex_, so unlike the start hooks this one may use the methods that
    // lock it.
    OnWaitEnd(!ended);
    std::lock_guard lock(owner_mutex_);
    // An abandoned thread keeps its block here, because ReleaseWhenDone needs it to hand over the
    // deletion.
    if (ended) control_.reset();
    name_.clear();
    return ended ? kEnded : kAbandoned;
}

void CThread::ReleaseWhenDone() {
    std::shared_ptr<Control> control;
    {
        std::lock_guard lock(owner_mutex_);
        control = control_;
    }
    if (control) {
        // This lock is released after the inner owner lock, so the thread cannot go on to delete
        // the object while owner_mutex_ is still in use.
        std::lock_guard lock(control->mutex);
        if (!control->ended) {
            // The thread is still inside Run: it deletes the object when it ends. A thread
            // still attached (never waited for) is detached so no join is owed.
            control->released = true;
            std::lock_guard owner(owner_mutex_);
            if (thread_.joinable()) thread_.detach();
            return;
        }
    }
    delete this;
}

bool CThread::HasThread() const {
    std::lock_guard lock(owner_mutex_);
    return thread_.joinable();
}

std::thread::id CThread::ThreadId() const {
    std::lock_guard lock(owner_mutex_);
    return thread_.get_id();
}

void CThread::SetThreadName(const std::string& name) {
    std::lock_guard lock(owner_mutex_);
    name_ = name.substr(0, 127);
    if (thread_.joinable()) pthread_setname_np(thread_.native_handle(), name_.substr(0, 15).c_str());
}

std::string CThread::ThreadName() const {
    std::lock_guard lock(owner_mutex_);
    return name_;
}

}  // namespace vidmill
