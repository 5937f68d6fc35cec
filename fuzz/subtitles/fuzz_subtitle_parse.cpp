// Reads untrusted bytes as an SRT file, parses them and looks up the due text at
// the times the entries name and around them.
#include "media/subtitles/CSubtitleParse.h"
#include "media/subtitles/SubtitleCodes.h"
#include "i18n/Utf8Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vidmill;
    if (size < 1) {
        return 0;
    }
    // The first byte picks the legacy character set, the rest is the file.
    static const char* const kCharsets[] = {"WINDOWS-1252", "GBK", "BIG5", "CP932", "UTF-8", "NO-SUCH-CHARSET"};
    UserLocale locale;
    locale.legacyCharset = kCharsets[data[0] % (sizeof(kCharsets) / sizeof(kCharsets[0]))];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    CSubtitleParse parser;
    const int track = parser.LoadBytes(bytes, locale);
    if (track < 0) {
        if (parser.TrackCount() != 0) {
            std::abort();
        }
        return 0;
    }
    std::string text;
    size_t lookups = 0;
    for (const SubtitleEntry& entry : parser.Entries(track)) {
        if (entry.start < 0 || entry.end <= 0 || utf8::CountChars(entry.text) > kMaxEntryChars ||
            !utf8::IsValid(entry.text) || entry.x1 < 0 || entry.x2 < 0 || entry.y1 < 0 || entry.y2 < 0) {
            std::abort();
        }
        if (++lookups > 64) {
            continue;  // every lookup walks the whole track
        }
        for (const int64_t time : {int64_t{entry.start} - 1, int64_t{entry.start}, int64_t{entry.end},
                                   int64_t{entry.end} + 1}) {
            const int result = parser.FindText(track, time, text);
            if (result == 0 && (text.empty() || utf8::CountChars(text) > kMaxDueTextChars)) {
                std::abort();
            }
            if (result != 0 && result != kSubtitleNothingDue && result != kSubtitleTextTooLong) {
                std::abort();
            }
        }
    }
    return 0;
}
