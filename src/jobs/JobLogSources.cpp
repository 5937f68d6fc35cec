/*
 * Decides which library log lines belong to a job. A line is claimed when it comes from the job's
 * worker thread, or when its source is one of the context addresses gathered by Collect, and in
 * both cases only up to the job's level. The jobs' own levels also meet in one process-wide set
 * that steers how detailed the lines routed by the library log may be. Addresses and level are
 * guarded by the job's mutex, the shared set by its own.
 */
#include "jobs/JobLogSources.h"

#include "av/AvLibrary.h"
#include "av/AvLog.h"
#include "media/FFMpegReader.h"
#include "transcoder/TranscodeContext.h"

#include <algorithm>
#include <set>

namespace vidmill {
namespace {

// The job whose worker runs on this thread, if any.
thread_local const JobLogSources* t_worker_job = nullptr;

// The private data is listed beside the context because a log line may name either as its source,
// and Claims compares bare addresses.
void AddCodec(std::vector<const void*>& sources, const AVCodecContext* codec) {
    if (codec != nullptr) {
        sources.push_back(codec);
        if (codec->priv_data != nullptr) {
            sources.push_back(codec->priv_data);
        }
    }
}

void AddContainer(std::vector<const void*>& sources, const AVFormatContext* container) {
    if (container != nullptr) {
        sources.push_back(container);
        // The I/O context is a log source of its own, and a container may have none.
        if (container->pb != nullptr) {
            sources.push_back(container->pb);
        }
        if (container->priv_data != nullptr) {
            sources.push_back(container->priv_data);
        }
    }
}

// The levels of the jobs that set their own; the most detailed one is the library
// log's route ceiling, so that lines above the library's level are only formatted
// while some job wants them.
class JobLevels {
public:
    void Replace(std::optional<int> old_level, std::optional<int> new_level) {
        std::lock_guard lock(mutex_);
        if (old_level) {
            // Erases through an iterator to remove a single entry: with two jobs at level 48,
            // erasing by value would drop both. The old level must have been inserted by an
            // earlier call.
            levels_.erase(levels_.find(*old_level));
        }
        if (new_level) {
            levels_.insert(*new_level);
        }
        // The set is sorted, so its last entry is the highest and most detailed level: 32 and 48
        // give 48.
        av::SetRouteCeiling(levels_.empty() ? av::kLogAlways : *levels_.rbegin());
    }

private:
    std::mutex mutex_;
    std::multiset<int> levels_;
};

JobLevels& Levels() {
    static JobLevels levels;
    return levels;
}

}  // namespace

// Takes the job's level out of the shared set, which would otherwise keep the ceiling raised after
// the job is gone.
JobLogSources::~JobLogSources() { SetLevel(std::nullopt); }

void JobLogSources::SetLevel(std::optional<int> level) {
    std::optional<int> old_level;
    {
        std::lock_guard lock(mutex_);
        old_level = level_;
        level_ = level;
    }
    // The old level is handed over so that each job has at most one entry in the set; an unchanged
    // level needs no update. The job's lock is already released here, so the two mutexes are not
    // held together.
    if (old_level != level) {
        Levels().Replace(old_level, level);
    }
}

JobLogSources::WorkerScope::WorkerScope(const JobLogSources& sources) { t_worker_job = &sources; }

// Clears the mark and does not restore an earlier one, so scopes must not be nested on one thread.
JobLogSources::WorkerScope::~WorkerScope() { t_worker_job = nullptr; }

void JobLogSources::Collect(const TranscodeContext& ctx) {
    std::vector<const void*> sources;
    for (const InputFile& input : ctx.input_files) {
        AddContainer(sources, input.container.get());
        for (const InputStreamSetup& stream : input.streams) {
            AddCodec(sources, stream.decoder_context.get());
        }
    }
    for (const OutputFile& output : ctx.output_files) {
        AddContainer(sources, output.container.get());
        for (const OutputStreamSetup& stream : output.streams) {
            AddCodec(sources, stream.encoder_context.get());
        }
    }
    for (const av::CodecContextPtr& defaults : ctx.codec_defaults) {
        AddCodec(sources, defaults.get());
    }
    {
        // The list is gathered without the lock, which is held just for the swap, so logging
        // threads in Claims wait only briefly. The new list replaces the old one.
        std::lock_guard lock(mutex_);
        sources_ = std::move(sources);
    }
    SetLevel(ctx.log_level);
}

void JobLogSources::Collect(const FFMpegReader& reader) {
    std::vector<const void*> sources;
    AddContainer(sources, reader.container());
    for (const AVCodecContext* decoder : reader.decoders()) {
        AddCodec(sources, decoder);
    }
    std::lock_guard lock(mutex_);
    sources_ = std::move(sources);
}

// Belongs before the contexts are freed: a later context at the same address would otherwise be
// taken for this job's. The level stays as it is.
void JobLogSources::ForgetContexts() {
    std::lock_guard lock(mutex_);
    sources_.clear();
}

void JobLogSources::Clear() {
    ForgetContexts();
    SetLevel(std::nullopt);
}

bool JobLogSources::Claims(const void* source, int level) const {
    // On another thread a line without a source gives nothing to match, so it is turned away
    // before locking.
    if (t_worker_job != this && source == nullptr) {
        return false;
    }
    std::lock_guard lock(mutex_);
    // Higher numbers are more detailed. A job without its own level follows the library's: at 32,
    // a line of level 40 is refused even on the worker thread.
    if (level > level_.value_or(av::GetLogLevel())) {
        return false;
    }
    return t_worker_job == this || std::find(sources_.begin(), sources_.end(), source) != sources_.end();
}

}  // namespace vidmill
