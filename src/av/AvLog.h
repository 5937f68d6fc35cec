#pragma once

#include <climits>
#include <cstdarg>
#include <optional>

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

// The callback InitAvLibraries installs.
void LogCallback(void* source, int level, const char* format, va_list args);

}  // namespace vidmill::av
