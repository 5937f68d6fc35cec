/*
 * Formats a task's media data into display strings by writing to fixed slots of an array that
 * starts out with empty strings. Slots 0 to 4 are filled for any task; slots 5 to 8 need a video
 * stream and 9 to 13 an audio stream, and otherwise stay empty. The slot number is the label
 * number, so moving a field means moving its label too.
 */
#include "PropertyTexts.h"

#include "app/TextFormat.h"
#include "jobs/VideoTask.h"
#include "media/MediaInfo.h"

#include <cstdio>

namespace vidmill {

namespace {

std::string Pair(const std::string& first, const std::string& second) { return first + " + " + second; }

std::string BitRate(int bitsPerSecond) { return FormatThousands(bitsPerSecond) + " bps"; }

}  // namespace

PropertyTexts MakePropertyTexts(const VideoTask& task) {
    const MediaInfo& media = task.media;
    PropertyTexts texts;
    texts[0] = media.formatName;
    texts[1] = task.durationText;
    texts[2] = FormatFileSize(media.fileSize);
    texts[3] = task.path;
    // A missing file time leaves the field empty.
    texts[4] = FormatFileTime(task.path).value_or(std::string());
    if (media.hasVideo) {
        char rate[64];
        std::snprintf(rate, sizeof rate, "%.2f fps", static_cast<double>(media.frameRate));
        texts[5] = Pair(media.videoCodec, media.pixelFormat);
        texts[6] = BitRate(media.videoBitRate);
        // The size as shown (sample aspect and display matrix applied), and the stored
        // size when that differs.
        const PictureSize shown = DisplaySize(media);
        texts[7] = std::to_string(shown.width) + "*" + std::to_string(shown.height) + " pixels";
        // A 720*576 picture displayed at 1024*576 reads "1024*576 pixels (stored 720*576)".
        if (shown.width != media.width || shown.height != media.height) {
            texts[7] += " (stored " + std::to_string(media.width) + "*" + std::to_string(media.height) + ")";
        }
        texts[8] = rate;
    }
    if (media.hasAudio) {
        texts[9] = Pair(media.audioCodec, media.sampleFormat);
        texts[10] = BitRate(media.audioBitRate);
        texts[11] = std::to_string(media.bitsPerSample);
        texts[12] = std::to_string(media.sampleRate) + " Hz";
        texts[13] = std::to_string(media.channels);
    }
    return texts;
}

}  // namespace vidmill
