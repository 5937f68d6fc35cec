/*
 * Keeps a mutex-guarded record of the files one job makes and changes the disk in step with it. A
 * path enters as unfinished and leaves by being renamed into the outputs, deleted or merely
 * forgotten; the change notice follows once the lock is released, so it may call List without
 * deadlock. The free functions work without that record, from a given list or by probing the disk
 * for piece names.
 */
#include "jobs/JobFiles.h"

#include "app/FileUtils.h"
#include "catalogue/OutputNames.h"

#include <algorithm>
#include <filesystem>

namespace vidmill {
namespace {

void DeleteFile(const std::string& path) {
    // The error_code form reports failures here instead of throwing, so a missing or locked file
    // does not stop a caller's loop.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

void JobFiles::AddUnfinished(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        files_.unfinished.push_back(path);
    }
    Changed();
}

bool JobFiles::Complete(const std::string& unfinished, const std::string& output, std::string* failure) {
    {
        // Held across the rename, so List cannot show a file under its old name once it has moved.
        std::lock_guard lock(mutex_);
        std::error_code error;
        if (!MoveWithoutReplacing(unfinished, output, &error)) {
            if (failure != nullptr) {
                *failure = error == std::errc::file_exists
                               ? "Cannot save \"" + output + "\": a file of that name exists and is not replaced"
                               : "Cannot save \"" + output + "\": " + error.message();
            }
            return false;
        }
        std::erase(files_.unfinished, unfinished);
        files_.outputs.push_back(output);
    }
    Changed();
    return true;
}

void JobFiles::Remove(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        // Zero erased means the path was not recorded or has already been completed, so the disk
        // is left alone.
        if (std::erase(files_.unfinished, path) == 0) {
            return;
        }
        DeleteFile(path);
    }
    Changed();
}

void JobFiles::Forget(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        if (std::erase(files_.unfinished, path) == 0) {
            return;
        }
    }
    Changed();
}

void JobFiles::RemoveUnfinished() {
    {
        std::lock_guard lock(mutex_);
        for (const std::string& path : files_.unfinished) {
            DeleteFile(path);
        }
        files_.unfinished.clear();
    }
    Changed();
}

JobFileList JobFiles::List() const {
    std::lock_guard lock(mutex_);
    return files_;
}

void JobFiles::Assign(JobFileList files) {
    std::lock_guard lock(mutex_);
    files_ = std::move(files);
}

void DeleteJobFiles(const JobFileList& files) {
    for (const std::string& path : files.outputs) {
        DeleteFile(path);
    }
    for (const std::string& path : files.unfinished) {
        DeleteFile(path);
    }
}

std::vector<std::string> CompletePieces(const EncoderJob& job) {
    std::vector<std::string> pieces;
    if (job.outputPath.empty() || !IsSplitJob(job.options)) {
        return pieces;
    }
    // Stops at the first gap: with pieces 1, 2 and 4 on disk, only 1 and 2 are returned.
    for (int piece = 1;; ++piece) {
        std::string name = PieceOutputName(job.outputPath, piece);
        if (name.empty() || !FileExists(name)) {
            return pieces;
        }
        pieces.push_back(std::move(name));
    }
}

void RemoveInterruptedOutput(const EncoderJob& job) {
    if (job.outputPath.empty()) {
        return;
    }
    DeleteFile(PartialOutputName(job.outputPath));
    if (!IsSplitJob(job.options)) {
        return;
    }
    // Pieces are written one after the other: the first one that is not complete is
    // the one the job was writing.
    for (int piece = 1;; ++piece) {
        // With pieces 1 and 2 complete, the partial file of piece 3 is deleted.
        const std::string name = PieceOutputName(job.outputPath, piece);
        if (name.empty()) {
            return;
        }
        if (!FileExists(name)) {
            DeleteFile(PartialOutputName(name));
            return;
        }
    }
}

}  // namespace vidmill
