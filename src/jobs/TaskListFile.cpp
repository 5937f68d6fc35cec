/*
 * Keeps the task list on disk. Loading reads the whole file and parses it; when either step fails,
 * the file is moved aside and the list is empty. Saving commits the text through a save lock. The
 * writer runs saves on its own thread: a posted text waits in a single slot, the thread takes it
 * out and saves it with the mutex released, and two condition variables signal new work and
 * finished work.
 */
#include "jobs/TaskListFile.h"

#include "app/DamagedFile.h"
#include "app/Log.h"
#include "app/ProgramFolder.h"
#include "i18n/SaveLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vidmill {
namespace {

// A missing file simply means an empty list, while an unreadable one is set aside, so the two are
// kept apart.
enum class ReadResult { kMissing, kRead, kUnreadable };

// The file's bytes, refusing one beyond the list's limit before reading it.
ReadResult ReadListBytes(const std::filesystem::path& file, std::string& bytes, std::string& why) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ReadResult::kMissing;
        }
        why = std::strerror(errno);
        return ReadResult::kUnreadable;
    }
    struct stat info {};
    ReadResult result = ReadResult::kRead;
    // Asked of the open descriptor, so the type and size belong to the very file read below, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "not a regular file";
        result = ReadResult::kUnreadable;
    } else if (static_cast<std::uintmax_t>(info.st_size) > kTaskListMaxBytes) {
        why = "larger than " + std::to_string(kTaskListMaxBytes >> 20) + " MiB";
        result = ReadResult::kUnreadable;
    } else {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A 0 before the expected size means the file has shrunk since fstat; the count below
            // then falls short and the file is refused.
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        if (done != bytes.size()) {
            why = "it could not be read whole";
            result = ReadResult::kUnreadable;
        }
    }
    ::close(fd);
    return result;
}

}  // namespace

std::filesystem::path TaskListPath() { return SettingsFolder() + "Vidmill.tasks"; }

SavedTaskList LoadTaskListFile(const std::filesystem::path& file, std::optional<std::filesystem::path>* setAside) {
    std::string bytes;
    std::string why;
    switch (ReadListBytes(file, bytes, why)) {
    case ReadResult::kMissing:
        return {};
    case ReadResult::kRead:
        if (std::optional<SavedTaskList> list = ParseTaskList(bytes, &why)) {
            return std::move(*list);
        }
        break;
    case ReadResult::kUnreadable:
        break;
    }
    WriteLog("The task list %s is unusable (%s); the program starts with an empty list.\n", file.c_str(),
             why.c_str());
    // Another run may have rewritten the file meanwhile: only what is still unusable goes.
    auto kept = SetDamagedFileAside(file, [](const std::filesystem::path& path) {
        std::string again;
        std::string reason;
        const ReadResult read = ReadListBytes(path, again, reason);
        return read == ReadResult::kUnreadable || (read == ReadResult::kRead && !ParseTaskList(again));
    });
    if (setAside != nullptr) {
        *setAside = std::move(kept);
    }
    return {};
}

bool SaveTaskListFile(const std::filesystem::path& file, std::string_view text) {
    SaveLock lock(file);
    return lock.held() && lock.Commit(text);
}

TaskListWriter::TaskListWriter(std::filesystem::path file) : file_(std::move(file)), thread_([this] { Run(); }) {}

TaskListWriter::~TaskListWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void TaskListWriter::Post(std::string text) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(text);
    }
    wake_.notify_one();
}

void TaskListWriter::Flush() {
    std::unique_lock lock(mutex_);
    // writing_ covers the time when the slot is already empty but its text is still being saved.
    written_.wait(lock, [this] { return !waiting_ && !writing_; });
}

int TaskListWriter::Failures() const {
    const std::lock_guard lock(mutex_);
    return failures_;
}

void TaskListWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        // Stopping ends the loop only once the slot is empty, so a text posted before the
        // destructor is still saved.
        if (!waiting_) {
            return;
        }
        std::string text = std::move(*waiting_);
        // Moving the string out leaves the optional engaged; without the reset the loop would save
        // again, with a moved-from text.
        waiting_.reset();
        writing_ = true;
        // Post can fill the slot again during the save; the next wait then returns at once.
        lock.unlock();
        const bool saved = SaveTaskListFile(file_, text);
        lock.lock();
        writing_ = false;
        failures_ += saved ? 0 : 1;
        written_.notify_all();
    }
}

}  // namespace vidmill
