// vidmill-worker: runs the conversions of vidmill or vidmill-cli, which start it with
// a socket as descriptor 3 and hand it each job; each job runs in a process forked
// from this one, which takes further jobs while they complete.
#include "jobs/WorkerMessages.h"
#include "worker/JobLauncher.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: vidmill-worker --parent PID [--jobs-per-worker N] [--worker-growth MB]\n"
    "                      [--idle-limit MS]\n"
    "runs the conversions of vidmill or vidmill-cli, which start it with a socket as\n"
    "descriptor 3 and hand it each job; each job runs in a process forked from this\n"
    "one; a process whose job completed takes the next job, one whose job failed or\n"
    "was stopped ends; every one of them ends when the parent goes away; it is not run\n"
    "by hand\n"
    "exit status: 0 once the parent has gone, 2 for a usage error, 3 when the parent\n"
    "was gone before it started\n"
    "\n"
    "options:\n"
    "  --parent PID           the process that started it\n"
    "  --jobs-per-worker N    jobs one process runs before it ends (default 100)\n"
    "  --worker-growth MB     a process ends after a job once its memory has grown by\n"
    "                         more than this since it started (default 64)\n"
    "  --idle-limit MS        a process that has waited this long for a job ends\n"
    "                         (default 5000)\n"
    "  -h, --help             show this help\n";

// A whole number of at least the minimum, or false.
bool ParseCount(std::string_view text, long minimum, long* value) {
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && rest == end && *value >= minimum;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    long parent = -1;
    long jobs = 0;
    long growthMb = 0;
    long idleMs = 0;
    vidmill::worker::WorkerBounds bounds;
    bool usable = argc % 2 == 1;
    for (int i = 1; usable && i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        const std::string_view value = argv[i + 1];
        if (option == "--parent") {
            usable = ParseCount(value, 1, &parent);
        } else if (option == "--jobs-per-worker") {
            usable = ParseCount(value, 1, &jobs);
            bounds.jobs = static_cast<int>(std::min(jobs, 1000000L));
        } else if (option == "--worker-growth") {
            usable = ParseCount(value, 0, &growthMb);
            bounds.growthKb = std::min(growthMb, 1000000L) * 1024;
        } else if (option == "--idle-limit") {
            usable = ParseCount(value, 0, &idleMs);
            bounds.idle = std::chrono::milliseconds(std::min(idleMs, 86400000L));
        } else {
            usable = false;
        }
    }
    if (!usable || parent < 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // A parent that died before we started has left us to init. A parent that dies
    // later closes the socket, which ends us and the workers.
    if (getppid() != static_cast<pid_t>(parent)) {
        return 3;
    }
    return vidmill::worker::RunJobLauncher(vidmill::worker::kWorkerSocket, bounds);
}
