#include "av/AvLog.h"

#include "av/FFmpeg.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace vidmill::av {
namespace {

// Written by the start-up of the jobs layer, read by every logging thread.
std::atomic<LogRouter> g_router{nullptr};
// Written whenever a job's own level comes or goes, read by every logging thread.
std::atomic<int> g_route_ceiling{kLogAlways};

// A line is formatted into a buffer of this size; longer lines are cut.
constexpr size_t kLineCapacity = 4096;

__attribute__((format(printf, 3, 0))) void FormatAndRoute(const void* source, int level, const char* format,
                                                          va_list args) {
    char line[kLineCapacity];
    std::vsnprintf(line, sizeof line, format, args);
    RouteLogLine(source, level, line);
}

}  // namespace

void SetLogRouter(LogRouter router) { g_router.store(router); }

void SetRouteCeiling(int level) { g_route_ceiling.store(level, std::memory_order_relaxed); }

void RouteLogLine(const void* source, int level, const char* line) {
    if (const LogRouter router = g_router.load()) {
        router(source, level, line);
    }
}

__attribute__((format(printf, 3, 0))) void LogCallback(void* source, int level, const char* format, va_list args) {
    if (level <= av_log_get_level()) {
        va_list echo;
        va_copy(echo, args);
        av_log_default_callback(source, level, format, echo);
        va_end(echo);
    } else if (level > g_route_ceiling.load(std::memory_order_relaxed)) {
        return;
    }
    FormatAndRoute(source, level, format, args);
}

}  // namespace vidmill::av
