#pragma once

#include <climits>
#include <cstdarg>
#include <optional>
#include <string>

// Routing of log lines to the log of the conversion job this process runs. The
// library log callback (installed once by InitAvLibraries) prints every library
// line at or below the library log level on standard error as the library's own
// callback would; it passes to the router the lines at or below the route level,
// which is the library level unless the job set its own (-loglevel). The
// transcoder passes its messages here too.
namespace vidmill::av {

// The level of the program's own messages: the job's log always takes them.
inline constexpr int kLogAlways = INT_MIN;

// Takes a line for the job's log. source is the logging object of a library line
// (an AVClass-carrying context), or null; level is the line's library level.
// Called on whatever thread logs; must not block for long.
using LogRouter = void (*)(const void* source, int level, const char* line);

// Installs the router (null removes it). Lines logged while none is installed
// are only printed.
void SetLogRouter(LogRouter router);

// The most detailed level routed: the job's own, or (nullopt, the default) the
// library level.
void SetRouteLevel(std::optional<int> level);

// Hands one line to the router, if one is installed.
void RouteLogLine(const void* source, int level, const char* line);

// While it lives, keeps the last error line the libraries log on the thread that
// made it, whatever the log level, so that a caller can report a library's own
// reason for a failure. Captures nest; the innermost takes the lines.
class ErrorLineCapture {
public:
    ErrorLineCapture();
    ~ErrorLineCapture();
    ErrorLineCapture(const ErrorLineCapture&) = delete;
    ErrorLineCapture& operator=(const ErrorLineCapture&) = delete;
    // The last error line without its line end; empty when none came.
    const std::string& Last() const { return last_; }

private:
    friend void LogCallback(void* source, int level, const char* format, va_list args);
    ErrorLineCapture* outer_;
    std::string last_;
};

// The callback InitAvLibraries installs.
void LogCallback(void* source, int level, const char* format, va_list args);

}  // namespace vidmill::av
