#pragma once

#include "av/Handles.h"

#include <mutex>

// The process-wide codec lock: every opening and closing of a codec context,
// by the transcoder, the media reader, the thumbnail writer and the player,
// runs under it. A use counter detects opens and closes that bypass it.
namespace vidmill::av {

std::mutex& CodecMutex();

// Opens ctx with codec (avcodec_open2) under the codec lock.
int OpenCodecContext(AVCodecContext* ctx, const AVCodec* codec, AVDictionary** options);

// Closes and frees a codec context under the codec lock; ctx is left empty.
void FreeCodecContext(CodecContextPtr& ctx);

// Holds the codec lock and counts the use, for code that opens or closes a
// codec context in some other way. Logs the library's error line when the
// counter shows another open or close in progress.
class CodecLockScope {
public:
    explicit CodecLockScope(void* log_context = nullptr);
    ~CodecLockScope();
    CodecLockScope(const CodecLockScope&) = delete;
    CodecLockScope& operator=(const CodecLockScope&) = delete;

private:
    std::lock_guard<std::mutex> guard_;
};

}  // namespace vidmill::av
