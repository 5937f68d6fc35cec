/*
 * Checks the life cycle of CThread through a subclass that writes a word to a shared string from
 * each hook, so that a test can read back the order of events. Run spins until a stop request or
 * an outside flag ends it, which lets a test choose between a thread that obeys, one that overruns
 * its wait and one that throws. Objects that delete themselves report it through a promise set in
 * their destructor. The string, promise and flag belong to the test and must outlive the thread
 * object.
 */
#include "app/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>

namespace vidmill {
namespace {

// Records the hooks in order; Run waits for the stop request or a release, or throws.
class RecordingThread : public CThread {
public:
    explicit RecordingThread(std::string* log, bool throws = false, bool ignores_stop = false)
        : log_(log), throws_(throws), ignores_stop_(ignores_stop) {}
    ~RecordingThread() override {
        if (destroyed_) destroyed_->set_value();
    }

    // Set from outside to let Run return whatever the stop request says.
    std::atomic<bool>* let_go = &own_let_go_;
    // Optional: when null, the destructor reports nothing, which suits objects on the stack.
    std::promise<void>* destroyed_ = nullptr;

protected:
    void Run() override {
        Append("run ");
        if (throws_) throw std::runtime_error("bad");
        while (!*let_go && (ignores_stop_ || !StopRequested())) std::this_thread::yield();
    }
    void OnStart() override { Append("start "); }
    void OnStarted() override { Append("started "); }
    void OnWaitEnd(bool timed_out) override { Append(timed_out ? "timeout " : "ended "); }
    void OnExit() override { Append("exit "); }
    void OnException() override { Append("exception "); }

private:
    // Hooks run on both the starting thread and the new one, so appends to the log need the mutex.
    void Append(const char* text) {
        std::lock_guard lock(mutex_);
        *log_ += text;
    }
    std::atomic<bool> own_let_go_{false};
    std::mutex mutex_;
    std::string* log_;
    bool throws_;
    bool ignores_stop_;
};

TEST(ThreadTest, HooksRunInOrderAndWaitJoins) {
    std::string log;
    RecordingThread thread(&log);
    // Waiting before any start reports that there is no thread and does not block.
    EXPECT_EQ(thread.Wait(0), CThread::kNoThread);
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start());  // one thread at a time
    EXPECT_TRUE(thread.HasThread());
    // Nothing sets let_go here, so Run can end only through the stop request. Wait has to raise
    // it, and the request is still visible afterwards.
    EXPECT_EQ(thread.Wait(-1), CThread::kEnded);
    EXPECT_TRUE(thread.StopRequested());
    EXPECT_FALSE(thread.HasThread());
    // OnStart precedes the thread; the thread may run before or after OnStarted.
    EXPECT_EQ(log.rfind("start ", 0), 0u);
    EXPECT_NE(log.find("started "), std::string::npos);
    // The two words are adjacent: the wait reports its end only after the thread's exit hook.
    EXPECT_NE(log.find("exit ended "), std::string::npos);

    // The object can be started again after a wait.
    log.clear();
    *thread.let_go = true;
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(thread.Wait(10000), CThread::kEnded);
}

TEST(ThreadTest, ExceptionFromRunReachesOnException) {
    std::string log;
    RecordingThread thread(&log, /*throws=*/true);
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(thread.Wait(10000), CThread::kEnded);
    const auto exception = log.find("exception ");
    ASSERT_NE(exception, std::string::npos);
    // The throwing Run still goes through the exit hook, after the exception hook, and the wait
    // counts it as a normal end.
    EXPECT_LT(log.find("run "), exception);
    EXPECT_LT(exception, log.find("exit "));
}

TEST(ThreadTest, ThreadThatOverrunsTheWaitIsAbandonedAndDeletesItselfOnceReleased) {
    std::string log;
    std::promise<void> destroyed;
    std::atomic<bool> let_go{false};
    // Allocated with new and never deleted here, because the object deletes itself once Run
    // returns.
    auto* thread = new RecordingThread(&log, false, /*ignores_stop=*/true);
    thread->destroyed_ = &destroyed;
    // The flag lives outside the object: after the release the object may vanish as soon as Run
    // sees the flag, so the test must not reach through the pointer to set it.
    thread->let_go = &let_go;
    ASSERT_TRUE(thread->Start());
    EXPECT_EQ(thread->Wait(20), CThread::kAbandoned);
    EXPECT_FALSE(thread->HasThread());
    thread->ReleaseWhenDone();
    auto ended = destroyed.get_future();
    // Still running: the object lives until Run returns.
    EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    let_go = true;
    ended.wait();
    EXPECT_NE(log.find("timeout "), std::string::npos);
}

TEST(ThreadTest, DeleteOnExitAndReleaseOfAnIdleObject) {
    std::string log;
    std::promise<void> destroyed;
    auto* thread = new RecordingThread(&log);
    thread->destroyed_ = &destroyed;
    *thread->let_go = true;
    // With this set, no Wait or release is needed; the end of the thread deletes the object.
    thread->SetDeleteOnExit(true);
    ASSERT_TRUE(thread->Start());
    destroyed.get_future().wait();

    std::promise<void> released;
    auto* idle = new RecordingThread(&log);
    idle->destroyed_ = &released;
    // With no thread running, the deletion happens inside this call, so the promise is ready
    // without waiting.
    idle->ReleaseWhenDone();
    EXPECT_EQ(released.get_future().wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

}  // namespace
}  // namespace vidmill
