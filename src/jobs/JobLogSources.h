#pragma once

#include <mutex>
#include <optional>
#include <vector>

namespace vidmill {

struct TranscodeContext;
class FFMpegReader;

// Which library log lines belong to one job: lines logged on the job's worker thread,
// and lines whose logging object is one of the job's own contexts (its input and
// output containers and their I/O, its decoders and encoders with their private
// parts, its option defaults). Codec threads of the libraries log from threads of
// their own, so the contexts are what identifies their lines. The contexts are
// only compared, never used, so a query is safe while the job releases them.
// A job may set its own log level (-loglevel); its lines are then taken up to that
// level whatever the library's level, and the others' lines stay as they were.
class JobLogSources {
public:
    JobLogSources() = default;
    ~JobLogSources();
    JobLogSources(const JobLogSources&) = delete;
    JobLogSources& operator=(const JobLogSources&) = delete;

    // Marks the calling thread as the job's worker for the scope's lifetime.
    class WorkerScope {
    public:
        explicit WorkerScope(const JobLogSources& sources);
        ~WorkerScope();
        WorkerScope(const WorkerScope&) = delete;
        WorkerScope& operator=(const WorkerScope&) = delete;
    };

    // Takes the contexts and the log level of a parsed request (worker thread, after
    // PrepareTranscode).
    void Collect(const TranscodeContext& ctx);
    // Takes the container and decoders of an open reader (the thread that opened it).
    void Collect(const FFMpegReader& reader);
    // Forgets the contexts, keeping the level (worker thread, before the piece
    // releases them: a freed address may soon be another job's context).
    void ForgetContexts();
    // Forgets the contexts and the level (worker thread, once the piece is released).
    void Clear();
    // Whether a line of level from source is the job's. Any thread.
    bool Claims(const void* source, int level) const;

private:
    void SetLevel(std::optional<int> level);

    mutable std::mutex mutex_;  // guards sources_ and level_: written by the worker, read by logging threads
    std::vector<const void*> sources_;
    std::optional<int> level_;
};

}  // namespace vidmill
