/*
 * Fills each output's container with descriptive data taken from the first input only.
 * CarrySourceTags works out the converted span in microseconds, then hands every output to
 * CarryTags and CarryChapters. Both write straight into the container's own metadata and chapter
 * list, so they have to run before the header is written. With no input nothing is touched.
 */
#include "transcoder/SourceTags.h"

#include "av/AvError.h"

#include <algorithm>
#include <limits>

namespace vidmill {
namespace {

// An empty global tag still counts as found, so the audio stream is not asked for it.
const AVDictionaryEntry* FindTag(const AVFormatContext& source, const char* key) {
    if (const AVDictionaryEntry* entry = av_dict_get(source.metadata, key, nullptr, 0)) {
        return entry;
    }
    for (unsigned i = 0; i < source.nb_streams; ++i) {
        if (source.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            // Returns even when this stream lacks the tag: later audio streams are not searched.
            return av_dict_get(source.streams[i]->metadata, key, nullptr, 0);
        }
    }
    return nullptr;
}

void CarryTags(const AVFormatContext& source, AVFormatContext& output) {
    for (const char* key : kCarriedTags) {
        const AVDictionaryEntry* entry = FindTag(source, key);
        if (entry != nullptr && entry->value[0] != '\0') {
            av_dict_set(&output.metadata, key, entry->value, AV_DICT_DONT_OVERWRITE);
        }
    }
}

// The chapters inside [start, end) microseconds of the source, moved to start at 0.
void CarryChapters(const AVFormatContext& source, AVFormatContext& output, int64_t start, int64_t end) {
    if (output.nb_chapters != 0) {
        return;
    }
    for (unsigned i = 0; i < source.nb_chapters; ++i) {
        const AVChapter& chapter = *source.chapters[i];
        // Chapters count in their own time base: a start of 10 s is 10000 in a base of 1/1000.
        const int64_t offset = av_rescale_q(start, av::kTimeBaseQ, chapter.time_base);
        const int64_t limit = end == std::numeric_limits<int64_t>::max()
                                  ? std::numeric_limits<int64_t>::max()
                                  : av_rescale_q(end, av::kTimeBaseQ, chapter.time_base);
        if (chapter.end <= offset || chapter.start >= limit) {
            continue;
        }
        auto* copy = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (copy == nullptr) {
            return;
        }
        copy->id = chapter.id;
        copy->time_base = chapter.time_base;
        copy->start = std::max<int64_t>(0, chapter.start - offset);
        // With offset 10000 and limit 15000, a chapter 5000..20000 becomes 0..5000.
        copy->end = std::min(chapter.end, limit) - offset;
        if (av_dict_copy(&copy->metadata, chapter.metadata, 0) < 0) {
            av_free(copy);
            return;
        }
        void* grown = av_realloc_array(output.chapters, output.nb_chapters + 1, sizeof(AVChapter*));
        if (grown == nullptr) {
            av_dict_free(&copy->metadata);
            av_free(copy);
            return;
        }
        // The count rises only once the slot is filled; from then on the container owns the copy.
        output.chapters = static_cast<AVChapter**>(grown);
        output.chapters[output.nb_chapters++] = copy;
    }
}

}  // namespace

void CarrySourceTags(TranscodeContext& ctx) {
    if (ctx.input_files.empty()) {
        return;
    }
    const AVFormatContext* source = ctx.input_files.front().container.get();
    // The maximum stands for no limit and is passed on as it is, since adding the start would
    // overflow.
    const int64_t end = ctx.recording_time == std::numeric_limits<int64_t>::max()
                            ? std::numeric_limits<int64_t>::max()
                            : ctx.start_time + ctx.recording_time;
    for (OutputFile& output : ctx.output_files) {
        CarryTags(*source, *output.container);
        CarryChapters(*source, *output.container, ctx.start_time, end);
    }
}

}  // namespace vidmill
