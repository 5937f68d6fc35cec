#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace vidmill {

// Exclusive use of a file's one fixed temporary, "<file>.tmp" beside it, for one save.
// Every save of the file by any thread or process of the program takes it, so saves run
// one after the other and a read-modify-write made while holding it sees no other
// writer. A program killed during a save leaves at most this one temporary, which the
// next save takes over and rewrites.
class SaveLock {
public:
    // Waits until the temporary is held; held() is false when it cannot be created.
    explicit SaveLock(std::filesystem::path target);
    // A lock given up without Commit removes its temporary.
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    bool held() const { return fd_ >= 0; }
    const std::filesystem::path& target() const { return target_; }

    // Fills the temporary (write receives its descriptor), makes it durable and renames
    // it over the target, which keeps its permission bits. The lock ends here whatever
    // the outcome; false when a step failed (the target is then untouched).
    bool Commit(const std::function<bool(int fd)>& write);
    bool Commit(std::string_view bytes);

private:
    void Release();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
};

}  // namespace vidmill
