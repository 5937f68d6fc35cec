#pragma once

#include <string>

namespace vidmill {

// A shared lock on a file a job is writing, held while the object lives, so that
// another run can tell a partial file in use from one that a killed run left behind.
// The system drops the lock with the process, however it ends.
class FileInUse {
public:
    FileInUse() = default;
    // Locks the file when it exists; holds nothing otherwise.
    explicit FileInUse(const std::string& path);
    ~FileInUse();
    FileInUse(FileInUse&& other) noexcept;
    FileInUse& operator=(FileInUse&& other) noexcept;
    FileInUse(const FileInUse&) = delete;
    FileInUse& operator=(const FileInUse&) = delete;

    bool held() const { return descriptor_ >= 0; }

private:
    void Release();
    int descriptor_ = -1;
};

// True when a process holds the file in use, or when that cannot be told (no lock on
// its file system): only a file known to be left behind counts as free.
bool FileHeldInUse(const std::string& path);

}  // namespace vidmill
