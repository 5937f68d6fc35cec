#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vidmill {

// Base of every worker (the encoders, the player's play thread): one std::thread that
// runs Run() with hooks around it. A thread that does not end within Wait's limit is
// abandoned (detached), never killed; the object then stays alive until its thread
// ends, so an owner that gives up on it calls ReleaseWhenDone() instead of deleting it.
class CThread {
public:
    // Wait's answers.
    enum WaitResult { kNoThread = -1, kAbandoned = 0, kEnded = 1 };

    CThread() = default;
    // Joins a thread that is still running (waiting as long as it takes) so that Run
    // never outlives its object; abandoned threads never reach here.
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Calls OnStart, starts the thread, then OnStarted. False when a thread is
    // already attached or cannot be created.
    bool Start();

    // Asks the thread to stop (StopRequested), clears delete-on-exit and waits up to
    // milliseconds (-1 without limit). A thread that ends in time is joined; one that
    // does not is abandoned. OnWaitEnd(timed_out) runs before the answer.
    WaitResult Wait(int milliseconds);

    // The owner lets go of this object: it is deleted now when no thread runs, else by
    // its thread when Run has returned. The caller must not touch it afterwards.
    void ReleaseWhenDone();

    // When set, the thread deletes its own object after Run and OnExit.
    void SetDeleteOnExit(bool on) { delete_on_exit_ = on; }

    // True while a thread is attached (started and neither joined nor abandoned).
    bool HasThread() const;
    // True from Wait until the next Start; Run checks it between units of work.
    bool StopRequested() const { return stop_requested_.load(); }
    std::thread::id ThreadId() const;
    // Names the thread (at most 127 characters; the system sees the first 15).
    void SetThreadName(const std::string& name);
    std::string ThreadName() const;

protected:
    virtual void Run() = 0;
    virtual void OnStart() {}
    virtual void OnStarted() {}
    virtual void OnWaitEnd(bool /*timed_out*/) {}
    virtual void OnExit() {}
    virtual void OnException() {}

private:
    // Shared with the thread procedure: outlives the object when the thread is abandoned
    // and released.
    struct Control {
        std::mutex mutex;
        std::condition_variable ended_cv;
        bool ended = false;      // Run, OnException and OnExit have returned
        bool released = false;   // the owner let go; the thread deletes the object
    };

    void ThreadProc(std::shared_ptr<Control> control);

    // Everything below is written by the owning thread; the thread procedure reads
    // delete_on_exit_ and stop_requested_ (atomics) and the control block (its mutex).
    mutable std::mutex owner_mutex_;  // guards thread_, control_, name_
    std::thread thread_;
    std::shared_ptr<Control> control_;
    std::string name_;
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> delete_on_exit_{false};
};

}  // namespace vidmill
