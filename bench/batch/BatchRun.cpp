// vidmill-batch-bench: converts files with one catalogue profile as a batch of jobs,
// a given number at a time, the way the task manager runs them: each job composed from
// the profile, started through the encoder registry and polled until it ends (at once
// when one ends).
//   vidmill-batch-bench --profiles DIR --profile NAME --output DIR
//                       [--parallel N] [--threads N|shared] FILE...
// --threads shared (the default) gives each job the codec threads the task manager
// gives it (the cores shared among the jobs that run at once, unless one would end up
// alone); 0 lets the libraries choose (one per core for every job); N gives every job N.
// Prints one line per job and the total wall time; exit status 0 when every job
// completed, 1 when one did not, 2 on usage errors.

#include "av/AvLibrary.h"
#include "catalogue/Catalogue.h"
#include "catalogue/JobComposition.h"
#include "jobs/CodecThreads.h"
#include "jobs/EncoderRegistry.h"
#include "jobs/WorkerEncoder.h"
#include "media/ProbeMediaInfo.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSharedThreads = -1;

struct Options {
    std::string profiles;
    std::string profile;
    std::string output;
    int parallel = 2;
    int threads = kSharedThreads;
    bool inProcess = false;  // the jobs in this process instead of worker processes
    std::vector<std::string> files;
};

bool ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--profiles" && has_value) {
            options.profiles = argv[++i];
        } else if (arg == "--profile" && has_value) {
            options.profile = argv[++i];
        } else if (arg == "--output" && has_value) {
            options.output = argv[++i];
        } else if (arg == "--parallel" && has_value) {
            options.parallel = std::atoi(argv[++i]);
        } else if (arg == "--threads" && has_value) {
            const std::string value = argv[++i];
            options.threads = value == "shared" ? kSharedThreads : std::atoi(value.c_str());
        } else if (arg == "--in-process") {
            options.inProcess = true;
        } else if (arg.starts_with("--")) {
            return false;
        } else {
            options.files.push_back(arg);
        }
    }
    return !options.profiles.empty() && !options.profile.empty() && !options.output.empty() &&
           options.parallel > 0 && options.threads >= kSharedThreads && !options.files.empty();
}

// A job waiting to start, with the work its source takes.
struct Queued {
    vidmill::EncoderJob job;
    double work;
};

struct Running {
    int id;
    std::string source;
    double work;
    Clock::time_point started;
};

// The work the queued jobs and the running ones have left, as the task manager counts it.
std::vector<double> WorkLeft(const std::deque<Queued>& queue, const std::vector<Running>& running,
                             const vidmill::EncoderRegistry& registry) {
    std::vector<double> left;
    for (const Queued& queued : queue) {
        left.push_back(queued.work);
    }
    for (const Running& job : running) {
        left.push_back(vidmill::WorkLeft(job.work, registry.FindEncoder(job.id)->GetProgress()));
    }
    return left;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fputs("usage: vidmill-batch-bench --profiles DIR --profile NAME --output DIR [--parallel N] "
                   "[--threads N|shared] [--in-process] FILE...\n",
                   stderr);
        return 2;
    }
    vidmill::av::InitAvLibraries();
    vidmill::av::SetLogLevel(vidmill::av::kLogError);
    // As the command-line tool does, the converter program loads its libraries while
    // the files are probed.
    if (!options.inProcess) {
        vidmill::StartWorkersAhead();
    }
    vidmill::Catalogue catalogue;
    vidmill::LoadCatalogue(catalogue, options.profiles);
    vidmill::ConvertSetting profile;
    if (!vidmill::FindProfile(catalogue, options.profile, profile)) {
        std::fprintf(stderr, "no profile named '%s' in %s\n", options.profile.c_str(), options.profiles.c_str());
        return 2;
    }

    std::deque<Queued> queue;
    for (const std::string& file : options.files) {
        vidmill::MediaInfo media;
        if (vidmill::ProbeMediaInfo(file, media) != 0) {
            std::fprintf(stderr, "%s: cannot be probed\n", file.c_str());
            return 1;
        }
        vidmill::JobRequest request;
        request.outputFolder = options.output;
        request.sourceName = std::filesystem::path(file).filename().string();
        request.sourceWidth = media.width;
        request.sourceHeight = media.height;
        request.subtitleChoice = 1;  // none
        vidmill::EncoderJob job;
        job.sourcePath = file;
        if (!vidmill::ComposeJob(profile, request, job)) {
            std::fprintf(stderr, "%s: no output file can be made in %s\n", file.c_str(), options.output.c_str());
            return 1;
        }
        queue.push_back({job, vidmill::ConversionWork(media)});
    }

    const Clock::time_point start = Clock::now();
    vidmill::EncoderRegistry registry(options.inProcess ? vidmill::EncoderFactory(vidmill::MakeEncoder)
                                                        : vidmill::EncoderFactory(vidmill::MakeWorkerEncoder));
    // As the command-line tool does, the loop looks again at once when a job ends.
    std::mutex endMutex;
    std::condition_variable endSignal;
    int ends = 0;
    registry.SetJobEndNotice([&] {
        {
            std::lock_guard lock(endMutex);
            ++ends;
        }
        endSignal.notify_one();
    });
    std::vector<Running> running;
    int failed = 0;
    while (!queue.empty() || !running.empty()) {
        while (!queue.empty() && static_cast<int>(running.size()) < options.parallel) {
            Queued next = queue.front();
            queue.pop_front();
            next.job.codecThreads = options.threads != kSharedThreads
                                        ? options.threads
                                        : vidmill::CodecThreadsForJob(next.work, WorkLeft(queue, running, registry),
                                                                      options.parallel);
            const int id = registry.CreateEncoder(next.job);
            if (id < 0) {
                std::fprintf(stderr, "%s: the job did not start\n", next.job.sourcePath.c_str());
                ++failed;
                continue;
            }
            running.push_back({id, next.job.sourcePath, next.work, Clock::now()});
        }
        {
            std::unique_lock lock(endMutex);
            endSignal.wait_for(lock, std::chrono::milliseconds(100), [&] { return ends > 0; });
            ends = 0;
        }
        for (auto it = running.begin(); it != running.end();) {
            const float progress = registry.FindEncoder(it->id)->GetProgress();
            if (progress >= 0.0f && progress <= 100.0f) {
                ++it;
                continue;
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - it->started).count();
            std::printf("%s: %s in %.2f s\n", it->source.c_str(), progress > 100.0f ? "completed" : "failed", seconds);
            failed += progress > 100.0f ? 0 : 1;
            registry.RemoveEncoder(it->id);
            it = running.erase(it);
        }
    }
    std::printf("total: %.2f s\n", std::chrono::duration<double>(Clock::now() - start).count());
    return failed == 0 ? 0 : 1;
}
