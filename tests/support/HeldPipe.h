#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace vidmill::test {

// A named pipe standing in for a file that is slow to read (a stalled network share):
// whoever opens it for reading waits, in the open and then in the first read, until the
// test releases it; the bytes are then written and the pipe closed. A pipe never
// released writes them after the limit anyway, so that a program that waits for it
// fails its test instead of hanging it.
class HeldPipe {
public:
    HeldPipe(std::filesystem::path path, std::string bytes,
             std::chrono::seconds limit = std::chrono::seconds(90));
    // Releases the pipe (unblocking a reader still to come) and waits for the writer.
    ~HeldPipe();
    HeldPipe(const HeldPipe&) = delete;
    HeldPipe& operator=(const HeldPipe&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A reader has opened the pipe (and now waits for its bytes).
    bool ReaderArrived() const;
    // Waits until a reader has opened it, at most the limit; false when none came.
    bool WaitForReader() const;
    // Lets the reader have the bytes.
    void Release();
    // The bytes went out because the limit passed, not by Release.
    bool TimedOut() const;

private:
    void Write();

    const std::filesystem::path path_;
    const std::string bytes_;
    const std::chrono::seconds limit_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool arrived_ = false;   // written by the writer thread
    bool released_ = false;  // written by the test
    bool timedOut_ = false;  // written by the writer thread
    bool unread_ = false;    // written by the destructor: the reader there is ours, write nothing
    std::thread writer_;
};

}  // namespace vidmill::test
