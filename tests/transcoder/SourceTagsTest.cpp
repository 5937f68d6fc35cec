/*
 * Generates short clips with known tags or chapters, converts them, then reopens each result with
 * libavformat and compares what it finds with what went in. GenerateClip writes the source,
 * ConvertWith parses the options and runs the conversion, and ReadTags fills a ReadBack for the
 * expectations. The steps are linked only by file names, so an output must be finished before it
 * is read.
 */
#include "ConversionSupport.h"
#include "GenerateClip.h"
#include "transcoder/SourceTags.h"

#include <string>
#include <utility>
#include <vector>

// A converted file keeps its source's tags and chapters wherever its container
// holds them.
namespace vidmill::test {
namespace {

// Times are in seconds, for expected chapters and for those read back.
struct Chapter {
    double start = 0.0, end = 0.0;
    std::string title;
};

// Owns the dictionary that libavutil allocates into tags and frees it in the destructor; a copy
// would free the same pointer twice, hence the deleted copy operations.
struct ReadBack {
    AVDictionary* tags = nullptr;  // global tags, and the first audio stream's (Ogg keeps them there)
    std::vector<Chapter> chapters;
    ReadBack() = default;
    ReadBack(const ReadBack&) = delete;
    ReadBack& operator=(const ReadBack&) = delete;
    ~ReadBack() { av_dict_free(&tags); }
    // Flags of 0 make the lookup match the whole key but ignore case, so a container that writes
    // TITLE still answers to title. A missing key gives an empty string, which differs from every
    // value expected here.
    std::string Tag(const char* key) const {
        const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
        return entry != nullptr ? entry->value : "";
    }
};

// Returns through out because gtest's ASSERT macros need a void function; a failed one leaves only
// this function, and the caller carries on with whatever out holds by then.
void ReadTags(const std::string& path, ReadBack& out) {
    AVFormatContext* ic = nullptr;
    ASSERT_GE(avformat_open_input(&ic, path.c_str(), nullptr, nullptr), 0) << path;
    ASSERT_GE(avformat_find_stream_info(ic, nullptr), 0) << path;
    av_dict_copy(&out.tags, ic->metadata, 0);
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        if (ic->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            // Global tags were copied first, and this flag keeps them when both levels hold the
            // same key, so stream tags only fill gaps.
            av_dict_copy(&out.tags, ic->streams[i]->metadata, AV_DICT_DONT_OVERWRITE);
            break;
        }
    }
    for (unsigned i = 0; i < ic->nb_chapters; ++i) {
        const AVChapter* c = ic->chapters[i];
        const AVDictionaryEntry* title = av_dict_get(c->metadata, "title", nullptr, 0);
        // Chapter times are whole ticks of the chapter's own time base: a start of 1500 at 1/1000
        // becomes 1.5 s.
        out.chapters.push_back({static_cast<double>(c->start) * av_q2d(c->time_base),
                                static_cast<double>(c->end) * av_q2d(c->time_base), title ? title->value : ""});
    }
    avformat_close_input(&ic);
}

class SourceTags : public ConversionTest {
protected:
    void ConvertWith(const std::string& input, const std::string& options, const std::string& output) {
        ParseOutcome parsed = Prepare(options, output, input);
        ASSERT_EQ(parsed.result, 0) << parsed.errors;
        TestHost host;
        const RunOutcome run = RunPiece(*parsed.ctx, host);
        ASSERT_EQ(run.result, 0) << run.errors;
        ASSERT_FALSE(run.aborted) << run.errors;
    }
};

// Serves as both input and expectation; values are compared as whole strings, so a track coming
// back as 3/9 would fail.
const std::vector<std::pair<std::string, std::string>> kSongTags = {
    {"title", "Song Title"}, {"artist", "The Band"},  {"album", "The Record"}, {"album_artist", "Various"},
    {"track", "3"},          {"disc", "2"},           {"date", "2019"},       {"genre", "Jazz"},
    {"comment", "live take"},
};

TEST_F(SourceTags, MusicKeepsEveryTagInEveryAudioContainer) {
    struct Case {
        const char* source;  // container and its audio encoder
        const char* encoder;
        const char* options;
        const char* output;
    };
    const Case cases[] = {
        {"mp3", "libmp3lame", "-vn 1 -acodec libmp3lame", "song.mp3"},
        {"mp3", "libmp3lame", "-vn 1 -f ipod -acodec aac", "song.m4a"},
        {"mp3", "libmp3lame", "-vn 1 -acodec flac", "song.flac"},
        {"mp3", "libmp3lame", "-vn 1 -acodec libvorbis", "song.ogg"},
        {"flac", "flac", "-vn 1 -acodec libmp3lame", "song.mp3"},
        {"ogg", "libvorbis", "-vn 1 -f ipod -acodec aac", "song.m4a"},
        {"mkv", "pcm_s16le", "-vn 1 -acodec flac", "song.flac"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string label = std::string(c.source) + " -> " + c.output;
        const std::string input = Path(std::string("tagged.") + c.source);
        ClipSpec spec;
        spec.video_codec.clear();
        spec.audio_codec = c.encoder;
        spec.seconds = 0.5;
        spec.tags = kSongTags;
        ASSERT_TRUE(GenerateClip(input, spec)) << label;
        // The running number keeps outputs apart: the first and fifth cases both name song.mp3 and
        // become 0song.mp3 and 4song.mp3.
        const std::string output = std::to_string(n++) + c.output;
        ConvertWith(input, c.options, output);
        ReadBack back;
        ReadTags(Path(output), back);
        for (const auto& [key, value] : kSongTags) {
            EXPECT_EQ(back.Tag(key.c_str()), value) << label << ": " << key;
        }
    }
}

TEST_F(SourceTags, FilmsKeepTheirTitleAndChapters) {
    ClipSpec spec;
    spec.seconds = 3.0;
    spec.audio_codec = "pcm_s16le";
    spec.tags = {{"title", "A Film"}};
    spec.chapters = {{0.0, 1.0}, {1.0, 2.0}, {2.0, 3.0}};
    const std::string input = Path("source.mkv");
    ASSERT_TRUE(GenerateClip(input, spec));

    struct Case {
        const char* options;
        const char* output;
        std::vector<Chapter> chapters;
    };
    // In the last case, chapter 2 (1.0 to 2.0) is cut to 1.5 to 2.0 and moved back by 1.5, giving
    // 0.0 to 0.5; chapter 1 ends before the piece starts and drops out, while the others keep
    // their source titles.
    const Case cases[] = {
        {"-f matroska -vcodec mpeg4 -acodec pcm_s16le", "film.mkv",
         {{0.0, 1.0, "Chapter 1"}, {1.0, 2.0, "Chapter 2"}, {2.0, 3.0, "Chapter 3"}}},
        {"-f mp4 -vcodec mpeg4 -acodec aac", "film.mp4",
         {{0.0, 1.0, "Chapter 1"}, {1.0, 2.0, "Chapter 2"}, {2.0, 3.0, "Chapter 3"}}},
        // A piece from 1.5 s to 2.5 s keeps the chapters it overlaps, moved and clipped.
        {"-ss 1.5 -t 1 -f matroska -vcodec mpeg4 -acodec pcm_s16le", "piece.mkv",
         {{0.0, 0.5, "Chapter 2"}, {0.5, 1.0, "Chapter 3"}}},
    };
    for (const Case& c : cases) {
        ConvertWith(input, c.options, c.output);
        ReadBack back;
        ReadTags(Path(c.output), back);
        EXPECT_EQ(back.Tag("title"), "A Film") << c.output;
        ASSERT_EQ(back.chapters.size(), c.chapters.size()) << c.output;
        for (size_t i = 0; i < c.chapters.size(); ++i) {
            EXPECT_NEAR(back.chapters[i].start, c.chapters[i].start, 0.01) << c.output << " " << i;
            EXPECT_NEAR(back.chapters[i].end, c.chapters[i].end, 0.01) << c.output << " " << i;
            EXPECT_EQ(back.chapters[i].title, c.chapters[i].title) << c.output << " " << i;
        }
    }
}

// Only title is given as an option, so artist must still come from the source: an option replaces
// its own key and not the whole set.
TEST_F(SourceTags, TagsGivenAsOptionsWin) {
    ClipSpec spec;
    spec.video_codec.clear();
    spec.audio_codec = "libmp3lame";
    spec.seconds = 0.5;
    spec.tags = kSongTags;
    const std::string input = Path("tagged.mp3");
    ASSERT_TRUE(GenerateClip(input, spec));
    ConvertWith(input, "-vn 1 -acodec libmp3lame -metadata title=Renamed", "renamed.mp3");
    ReadBack back;
    ReadTags(Path("renamed.mp3"), back);
    EXPECT_EQ(back.Tag("title"), "Renamed");
    EXPECT_EQ(back.Tag("artist"), "The Band");
}

}  // namespace
}  // namespace vidmill::test
