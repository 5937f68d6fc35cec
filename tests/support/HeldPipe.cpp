#include "HeldPipe.h"

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vidmill::test {

HeldPipe::HeldPipe(std::filesystem::path path, std::string bytes, std::chrono::seconds limit)
    : path_(std::move(path)), bytes_(std::move(bytes)), limit_(limit) {
    ::mkfifo(path_.c_str(), 0600);
    writer_ = std::thread(&HeldPipe::Write, this);
}

HeldPipe::~HeldPipe() {
    Release();
    bool arrived = false;
    {
        std::lock_guard lock(mutex_);
        arrived = arrived_;
        unread_ = !arrived_;
    }
    if (!arrived) {
        // Nobody read it: a reader of our own lets the writer's open return.
        const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        writer_.join();
        if (reader >= 0) {
            ::close(reader);
        }
    } else {
        writer_.join();
    }
    std::filesystem::remove(path_);
}

void HeldPipe::Write() {
    // A reader that gave up must not end the test with SIGPIPE: the write fails instead.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    // Opening for writing returns once a reader has opened the pipe.
    const int fd = ::open(path_.c_str(), O_WRONLY);
    std::unique_lock lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    timedOut_ = !changed_.wait_for(lock, limit_, [this] { return released_; });
    const bool unread = unread_;
    lock.unlock();
    for (size_t done = 0; fd >= 0 && !unread && done < bytes_.size();) {
        const ssize_t wrote = ::write(fd, bytes_.data() + done, bytes_.size() - done);
        if (wrote <= 0) {
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

bool HeldPipe::ReaderArrived() const {
    std::lock_guard lock(mutex_);
    return arrived_;
}

bool HeldPipe::WaitForReader() const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit_, [this] { return arrived_; });
}

void HeldPipe::Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

bool HeldPipe::TimedOut() const {
    std::lock_guard lock(mutex_);
    return timedOut_;
}

}  // namespace vidmill::test
