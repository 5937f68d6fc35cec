/*
 * Initialises the libraries, opens the path and probes its streams, turning a negative result of
 * either step into the caller's reason text. A failure at any step leaves the returned handle
 * null.
 */
#include "media/MediaFile.h"

#include "av/AvError.h"
#include "av/AvLibrary.h"

namespace vidmill {
namespace {

int StopRequested(void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; }

// Opens the container (a failed opening frees the context it was given).
int OpenInput(const std::string& path, const std::atomic<bool>* stop, AVFormatContext** opened) {
    if (path.empty()) {
        return av::ErrorFromErrno(ENOENT);
    }
    // The callback stays in the context, so the flag must outlive the returned container, whose
    // later reads still poll it.
    if (stop != nullptr) {
        *opened = avformat_alloc_context();
        if (*opened == nullptr) {
            return AVERROR(ENOMEM);
        }
        // The library only reads the flag through this pointer.
        (*opened)->interrupt_callback = {StopRequested, const_cast<std::atomic<bool>*>(stop)};
    }
    return avformat_open_input(opened, path.c_str(), nullptr, nullptr);
}

}  // namespace

av::InputFormatPtr OpenMediaFile(const std::string& path, std::string* reason, const std::atomic<bool>* stop) {
    av::InitAvLibraries();
    AVFormatContext* opened = nullptr;
    int error = OpenInput(path, stop, &opened);
    // Owned from here on; after a failed opening the pointer is null, so nothing is freed twice.
    av::InputFormatPtr container(opened);
    if (error >= 0) {
        error = avformat_find_stream_info(container.get(), nullptr);
        if (error < 0) {
            container.reset();
        }
    }
    if (error < 0 && reason != nullptr) {
        *reason = av::ErrorText(error);
    }
    return container;
}

}  // namespace vidmill
