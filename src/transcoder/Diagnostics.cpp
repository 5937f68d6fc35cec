/*
 * Expands the printf-style arguments once into a string, so that standard error and the log line
 * carry the same text.
 */
#include "transcoder/Diagnostics.h"

#include "app/TextFormat.h"
#include "av/AvLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace vidmill {

void PrintDiagnostic(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    std::fputs(text.c_str(), stderr);
    av::RouteLogLine(nullptr, av::kLogAlways, text.c_str());
}

}  // namespace vidmill
