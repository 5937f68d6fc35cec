#pragma once

#include <cstdarg>

// Routing of log lines to the conversion job they belong to. The library log
// callback (installed once by InitAvLibraries) passes every library line at or
// below the library log level here, after printing it on standard error as the
// library's own callback would; the transcoder passes its messages here too.
namespace vidmill::av {

// Decides which job a line belongs to. source is the logging object of a library
// line (an AVClass-carrying context), or null for a line that only the calling
// thread can attribute. Called on whatever thread logs; must not block for long.
using LogRouter = void (*)(const void* source, const char* line);

// Installs the router (null removes it). Lines logged while none is installed
// are only printed.
void SetLogRouter(LogRouter router);

// Hands one line to the router, if one is installed.
void RouteLogLine(const void* source, const char* line);

// The callback InitAvLibraries installs.
void LogCallback(void* source, int level, const char* format, va_list args);

}  // namespace vidmill::av
