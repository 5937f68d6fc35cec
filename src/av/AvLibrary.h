#pragma once

// Process-wide start-up of the FFmpeg libraries.
namespace vidmill::av {

// Registers the capture devices (codecs and formats need no registration in
// this FFmpeg generation) and installs the log callback of AvLog.h. Safe to
// call any number of times from any thread; the work is done once.
void InitAvLibraries();

// The library log level (AV_LOG_*), e.g. 48 for debug.
void SetLogLevel(int level);
int GetLogLevel();

inline constexpr int kLogQuiet = -8;
inline constexpr int kLogError = 16;
inline constexpr int kLogWarning = 24;
inline constexpr int kLogInfo = 32;
inline constexpr int kLogDebug = 48;

}  // namespace vidmill::av
