/*
 * Opens a media file and reads its stream information as one step, so a caller gets either a
 * container whose streams are described or null.
 */
#include "media/MediaFile.h"

#include "av/AvError.h"
#include "av/AvLibrary.h"

namespace vidmill {

av::InputFormatPtr OpenMediaFile(const std::string& path, std::string* reason) {
    av::InitAvLibraries();
    AVFormatContext* opened = nullptr;
    int error = path.empty() ? av::ErrorFromErrno(ENOENT) : avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
    av::InputFormatPtr container(opened);
    if (error >= 0) {
        error = avformat_find_stream_info(container.get(), nullptr);
        if (error < 0) {
            // Closes a file that opened but whose streams could not be read, so null covers both
            // failures.
            container.reset();
        }
    }
    if (error < 0 && reason != nullptr) {
        *reason = av::ErrorText(error);
    }
    return container;
}

}  // namespace vidmill
