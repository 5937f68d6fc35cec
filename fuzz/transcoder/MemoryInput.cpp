/*
 * Runs one whole conversion on bytes held in memory. ConvertFromMemory wraps the data in an I/O
 * context served by Read and Seek, hands it to PrepareTranscode through the staging area's
 * input_io, then lets RunTranscode work against a host that ignores progress. The staging area is
 * shared by successive runs, so calls must not overlap, and input_io is cleared before the context
 * it points to is freed.
 */
#include "MemoryInput.h"

#include "av/AvLibrary.h"
#include "transcoder/PrepareTranscode.h"
#include "transcoder/RunTranscode.h"
#include "transcoder/TranscodeAbort.h"
#include "transcoder/TranscodeHost.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace vidmill::fuzz {
namespace {

// Borrows the caller's bytes. Position stays between 0 and size, which keeps the subtraction in
// Read from wrapping.
struct MemoryFile {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

int Read(void* opaque, uint8_t* buffer, int wanted) {
    auto* file = static_cast<MemoryFile*>(opaque);
    const size_t count = std::min(static_cast<size_t>(wanted), file->size - file->position);
    // At the end the callback must return AVERROR_EOF; a count of 0 is not a valid end-of-file
    // answer for libavformat.
    if (count == 0) {
        return AVERROR_EOF;
    }
    std::memcpy(buffer, file->data + file->position, count);
    file->position += count;
    return static_cast<int>(count);
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(opaque);
    const auto size = static_cast<int64_t>(file->size);
    int64_t target = 0;
    // AVSEEK_FORCE is only a hint added to whence, so it is masked off before the cases are
    // compared. AVSEEK_SIZE asks for the length and leaves the position alone.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<int64_t>(file->position) + offset;
        break;
    case SEEK_END:
        target = size + offset;
        break;
    default:
        return -1;
    }
    // A target equal to size is allowed: the next Read then reports the end.
    if (target < 0 || target > size) {
        return -1;
    }
    file->position = static_cast<size_t>(target);
    return target;
}

class FuzzHost : public ITranscodeHost {
public:
    void SetProgress(float /*percent*/) override {}
    bool IsPaused() const override { return false; }
    void SetState(int /*state*/) override {}
    std::mutex& JobLock() override { return lock_; }
    void SetFrameCount(int64_t /*frames*/) override {}
    void DrawSubtitles(AVFrame* bgra, int64_t /*time_ms*/) override {
        // The square is clipped to the picture, so a 2x3 frame gets 2 pixels (8 bytes) in each of
        // 3 rows.
        for (int y = 0; y < std::min(bgra->height, 4); ++y) {
            std::memset(bgra->data[0] + static_cast<ptrdiff_t>(y) * bgra->linesize[0], 255,
                        static_cast<size_t>(std::min(bgra->width, 4)) * 4);
        }
    }

private:
    std::mutex lock_;
};

}  // namespace

OptionStaging& Staging() {
    static OptionStaging* staging = [] {
        av::InitAvLibraries();
        av::SetLogLevel(av::kLogQuiet);
        return new OptionStaging();
    }();
    return *staging;
}

void ConvertFromMemory(const std::string& request, const uint8_t* data, size_t size) {
    OptionStaging& staging = Staging();
    MemoryFile file{data, size, 0};
    constexpr int kBufferSize = 4096;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    AVIOContext* io = avio_alloc_context(buffer, kBufferSize, 0, &file, &Read, nullptr, &Seek);
    if (io == nullptr) {
        av_free(buffer);
        return;
    }
    staging.input_io = io;
    auto ctx = std::make_unique<TranscodeContext>();
    FuzzHost host;
    if (PrepareTranscode(staging, request, *ctx) == 0) {
        ctx->subtitle_overlay = 1;
        try {
            RunTranscode(*ctx, host);
            CleanupTranscode(*ctx, host, false);
        } catch (const TranscodeAbort&) {
            CleanupTranscode(*ctx, host, false);
        }
    }
    staging.input_io = nullptr;
    // Libavformat may have replaced the buffer during probing, so the one to free is io->buffer,
    // not the local pointer.
    av_freep(&io->buffer);
    avio_context_free(&io);
}

}  // namespace vidmill::fuzz
