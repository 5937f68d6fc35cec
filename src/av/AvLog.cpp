#include "av/AvLog.h"

#include "av/FFmpeg.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace vidmill::av {
namespace {

// Written by the start-up of the jobs layer, read by every logging thread.
std::atomic<LogRouter> g_router{nullptr};
// The job's own level, when it set one: written when a job is prepared, read by
// every logging thread.
std::atomic<bool> g_own_route_level{false};
std::atomic<int> g_route_level{0};

// A line is formatted into a buffer of this size; longer lines are cut.
constexpr size_t kLineCapacity = 4096;

// The innermost error capture of this thread, or null.
thread_local ErrorLineCapture* t_capture = nullptr;

__attribute__((format(printf, 3, 0))) void FormatAndRoute(const void* source, int level, const char* format,
                                                          va_list args) {
    char line[kLineCapacity];
    std::vsnprintf(line, sizeof line, format, args);
    RouteLogLine(source, level, line);
}

}  // namespace

ErrorLineCapture::ErrorLineCapture() : outer_(t_capture) { t_capture = this; }

ErrorLineCapture::~ErrorLineCapture() { t_capture = outer_; }

void SetLogRouter(LogRouter router) { g_router.store(router); }

void SetRouteLevel(std::optional<int> level) {
    g_route_level.store(level.value_or(0));
    g_own_route_level.store(level.has_value());
}

void RouteLogLine(const void* source, int level, const char* line) {
    if (const LogRouter router = g_router.load()) {
        router(source, level, line);
    }
}

__attribute__((format(printf, 3, 0))) void LogCallback(void* source, int level, const char* format, va_list args) {
    if (t_capture != nullptr && level <= AV_LOG_ERROR) {
        char line[kLineCapacity];
        va_list copy;
        va_copy(copy, args);
        std::vsnprintf(line, sizeof line, format, copy);
        va_end(copy);
        std::string text = line;
        std::replace(text.begin(), text.end(), '\n', ' ');  // one message may hold several lines
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
            text.pop_back();
        }
        if (!text.empty()) {
            t_capture->last_ = std::move(text);
        }
    }
    const int library_level = av_log_get_level();
    if (level <= library_level) {
        va_list echo;
        va_copy(echo, args);
        av_log_default_callback(source, level, format, echo);
        va_end(echo);
    }
    if (level <= (g_own_route_level.load() ? g_route_level.load() : library_level)) {
        FormatAndRoute(source, level, format, args);
    }
}

}  // namespace vidmill::av
