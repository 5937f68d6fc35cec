/*
 * Starts the FFmpeg libraries once per process and passes the log level through to libavutil,
 * which holds it.
 */
#include "av/AvLibrary.h"

#include "av/AvLog.h"
#include "av/FFmpeg.h"

#include <mutex>

namespace vidmill::av {

void InitAvLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        avdevice_register_all();
        av_log_set_callback(LogCallback);
    });
}

void SetLogLevel(int level) { av_log_set_level(level); }

int GetLogLevel() { return av_log_get_level(); }

}  // namespace vidmill::av
