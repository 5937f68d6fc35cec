#pragma once

// The transcoder's messages: printed on standard error and routed to the log of
// the job whose thread prints them (av/AvLog.h).
namespace vidmill {

__attribute__((format(printf, 1, 2))) void PrintDiagnostic(const char* format, ...);

}  // namespace vidmill
