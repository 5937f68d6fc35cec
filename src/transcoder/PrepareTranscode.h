#pragma once

#include "transcoder/HelixSettings.h"
#include "transcoder/OptionStaging.h"
#include "transcoder/TranscodeContext.h"

#include <mutex>
#include <string>

namespace vidmill {

// The transcoder lock: held around every parse of an argument string, because
// the option staging area is process-wide.
std::mutex& TranscoderMutex();

// Parses an argument string ("name -y -i "in" options "out"") and hands the
// request over into ctx: opened inputs, created outputs with their streams,
// and every setting the conversion needs. Returns 0, or -1 when the request
// was refused (its message is on standard error). The caller holds the
// transcoder lock.
int PrepareTranscode(const std::string& text, TranscodeContext& ctx);

// The same on a given staging area (tests); PrepareTranscode uses TheStaging().
int PrepareTranscode(OptionStaging& staging, const std::string& text, TranscodeContext& ctx);

// Parses an option text for the RealMedia encoder: bare arguments are ignored
// and no file is required. Returns 0 or -1. The caller holds the transcoder lock.
int PrepareHelixSettings(const std::string& text, HelixSettings& settings);
int PrepareHelixSettings(OptionStaging& staging, const std::string& text, HelixSettings& settings);

}  // namespace vidmill
