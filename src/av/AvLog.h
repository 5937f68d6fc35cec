#pragma once

#include <climits>
#include <cstdarg>
#include <string>

// Routing of log lines to the conversion job they belong to. The library log
// callback (installed once by InitAvLibraries) prints every library line at or
// below the library log level on standard error as the library's own callback
// would, and passes it here; lines above that level up to the route ceiling
// (a job asked for more detail than the process logs) are passed here without
// being printed. The transcoder passes its messages here too.
namespace vidmill::av {

// The level of the program's own messages: every job's log takes them.
inline constexpr int kLogAlways = INT_MIN;

// Decides which job a line belongs to. source is the logging object of a library
// line (an AVClass-carrying context), or null for a line that only the calling
// thread can attribute; level is the line's library level. Called on whatever
// thread logs; must not block for long.
using LogRouter = void (*)(const void* source, int level, const char* line);

// Installs the router (null removes it). Lines logged while none is installed
// are only printed.
void SetLogRouter(LogRouter router);

// The most detailed level any job wants routed (kLogAlways when none asks for
// more than the library level).
void SetRouteCeiling(int level);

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
