#include "av/CodecLock.h"

#include "av/AvLibrary.h"

#include <atomic>

namespace vidmill::av {
namespace {

// Opens and closes in progress; written under CodecMutex(), atomic so that a
// caller that bypasses the lock is still counted.
std::atomic<int> g_codec_users{0};

}  // namespace

std::mutex& CodecMutex() {
    static std::mutex mutex;
    return mutex;
}

CodecLockScope::CodecLockScope(void* log_context) : guard_(CodecMutex()) {
    if (g_codec_users.fetch_add(1) != 0) {
        av_log(log_context, kLogError, "insufficient thread locking around avcodec_open/close()\n");
    }
}

CodecLockScope::~CodecLockScope() { g_codec_users.fetch_sub(1); }

int OpenCodecContext(AVCodecContext* ctx, const AVCodec* codec, AVDictionary** options) {
    CodecLockScope lock(ctx);
    return avcodec_open2(ctx, codec, options);
}

void FreeCodecContext(CodecContextPtr& ctx) {
    if (!ctx) {
        return;
    }
    CodecLockScope lock(ctx.get());
    ctx.reset();
}

}  // namespace vidmill::av
