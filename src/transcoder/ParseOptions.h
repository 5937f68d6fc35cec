#pragma once

#include "transcoder/OptionStaging.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vidmill {

// Receives every bare argument (an output file name).
using BareArgumentHandler = void (*)(OptionStaging&, const std::string& arg);

// Applies the options of args (args[0] is the program name) in order. A bare
// argument goes to handler (ignored without one); after "--" every argument
// is bare. Every error prints its message, releases what was parsed
// (AbortStaging) and raises TranscodeAbort.
void ParseOptions(OptionStaging& staging, const std::vector<std::string>& args, BareArgumentHandler handler);

enum class NumberKind { kInt, kInt64, kFloat };

// Parses text as a decimal floating-point number within [min, max]; for
// kInt64 the value must be integral. Failures print their message and abort.
double ParseNumberInRange(OptionStaging& staging, const char* context, const std::string& text, NumberKind kind,
                          double min, double max);

// Parses a duration (or a date when is_duration is false) into microseconds.
int64_t ParseTimeValue(OptionStaging& staging, const char* context, const std::string& text, bool is_duration);

// The program name used in messages ("%s: unrecognized option ..."), taken
// from args[0] of the parse in progress.
const std::string& CurrentProgramName();

}  // namespace vidmill
