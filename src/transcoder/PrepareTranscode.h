#pragma once

#include "transcoder/HelixSettings.h"
#include "transcoder/OptionStaging.h"
#include "transcoder/TranscodeAbort.h"
#include "transcoder/TranscodeContext.h"

#include <string>

namespace vidmill {

// Parses an argument string ("name -y -i "in" options "out"") and hands the
// request over into ctx: opened inputs, created outputs with their streams,
// and every setting the conversion needs. Returns 0, or a negative refusal
// (its message is on standard error): kRefusedArguments (-1) when an option,
// value or name is wrong, kRefusedFiles (-2) when an input cannot be opened,
// an output cannot be created or memory ran out. Each call parses into a staging
// area of its own, so parses on several threads do not meet.
int PrepareTranscode(const std::string& text, TranscodeContext& ctx);

// The same on a given staging area (a job's own, the fuzzers').
int PrepareTranscode(OptionStaging& staging, const std::string& text, TranscodeContext& ctx);

// Parses an option text for the RealMedia encoder: bare arguments are ignored
// and no file is required. Returns 0 or a refusal as PrepareTranscode does.
int PrepareHelixSettings(const std::string& text, HelixSettings& settings);
int PrepareHelixSettings(OptionStaging& staging, const std::string& text, HelixSettings& settings);

}  // namespace vidmill
