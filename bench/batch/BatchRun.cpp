// vidmill-batch-bench: converts files with one catalogue profile as a batch of jobs,
// a given number at a time, the way the task manager runs them: each job composed from
// the profile, started through the encoder registry and polled until it ends.
//   vidmill-batch-bench --profiles DIR --profile NAME --output DIR
//                       [--parallel N] [--threads N|shared] FILE...
// --threads shared (the default) gives each job the codec threads the task manager
// gives it, the cores shared among the jobs that run at once; 0 lets the libraries
// choose (one per core for every job); N gives every job N.
// Prints one line per job and the total wall time; exit status 0 when every job
// completed, 1 when one did not, 2 on usage errors.

#include "av/AvLibrary.h"
#include "av/FFmpeg.h"
#include "av/Handles.h"
#include "catalogue/Catalogue.h"
#include "catalogue/JobComposition.h"
#include "jobs/CodecThreads.h"
#include "jobs/EncoderRegistry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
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
        } else if (arg.starts_with("--")) {
            return false;
        } else {
            options.files.push_back(arg);
        }
    }
    return !options.profiles.empty() && !options.profile.empty() && !options.output.empty() &&
           options.parallel > 0 && options.threads >= kSharedThreads && !options.files.empty();
}

// The picture size of the first video stream, as the task manager's probe gives it.
std::pair<int, int> PictureSize(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return {0, 0};
    }
    vidmill::av::InputFormatPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return {0, 0};
    }
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        return {0, 0};
    }
    const AVCodecParameters* par = input->streams[index]->codecpar;
    return {par->width, par->height};
}

struct Running {
    int id;
    std::string source;
    Clock::time_point started;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fputs("usage: vidmill-batch-bench --profiles DIR --profile NAME --output DIR [--parallel N] "
                   "[--threads N|shared] FILE...\n",
                   stderr);
        return 2;
    }
    vidmill::av::InitAvLibraries();
    vidmill::av::SetLogLevel(vidmill::av::kLogError);
    vidmill::Catalogue catalogue;
    vidmill::LoadCatalogue(catalogue, options.profiles);
    vidmill::ConvertSetting profile;
    if (!vidmill::FindProfile(catalogue, options.profile, profile)) {
        std::fprintf(stderr, "no profile named '%s' in %s\n", options.profile.c_str(), options.profiles.c_str());
        return 2;
    }

    std::deque<vidmill::EncoderJob> queue;
    for (const std::string& file : options.files) {
        vidmill::JobRequest request;
        request.outputFolder = options.output;
        request.sourceName = std::filesystem::path(file).filename().string();
        std::tie(request.sourceWidth, request.sourceHeight) = PictureSize(file);
        request.subtitleChoice = 1;  // none
        vidmill::EncoderJob job;
        job.sourcePath = file;
        job.codecThreads = options.threads != kSharedThreads
                               ? options.threads
                               : vidmill::CodecThreadsPerJob(std::min<int>(options.parallel, options.files.size()));
        if (!vidmill::ComposeJob(profile, request, job)) {
            std::fprintf(stderr, "%s: no output file can be made in %s\n", file.c_str(), options.output.c_str());
            return 1;
        }
        queue.push_back(job);
    }

    const Clock::time_point start = Clock::now();
    vidmill::EncoderRegistry registry;
    std::vector<Running> running;
    int failed = 0;
    while (!queue.empty() || !running.empty()) {
        while (!queue.empty() && static_cast<int>(running.size()) < options.parallel) {
            const vidmill::EncoderJob job = queue.front();
            queue.pop_front();
            const int id = registry.CreateEncoder(job);
            if (id < 0) {
                std::fprintf(stderr, "%s: the job did not start\n", job.sourcePath.c_str());
                ++failed;
                continue;
            }
            running.push_back({id, job.sourcePath, Clock::now()});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
