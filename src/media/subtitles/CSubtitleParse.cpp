/*
 * Keeps parsed subtitle entries in numbered tracks and answers which text is due at a given time.
 * The loaders form a chain: the search finds a path and passes it to the file loader, which, like
 * the byte loader, gets decoded text, parses it and ends in AddTrack. Negative codes from the
 * earlier steps are returned unchanged, before any track is added. FindText then scans a track
 * from front to back.
 */
#include "media/subtitles/CSubtitleParse.h"

#include "media/subtitles/SrtParser.h"
#include "media/subtitles/SubtitleCodes.h"
#include "media/subtitles/SubtitleSearch.h"
#include "media/subtitles/SubtitleTextReader.h"
#include "i18n/Utf8Text.h"

namespace vidmill {

int CSubtitleParse::AddTrack(std::vector<SubtitleEntry> entries) {
    // Checked before the counter moves, so a text without usable entries does not use up a track
    // number.
    if (entries.empty()) {
        return kSubtitleNoEntries;
    }
    ++trackCount_;
    tracks_[trackCount_] = std::move(entries);
    return trackCount_;
}

int CSubtitleParse::LoadFile(const std::filesystem::path& srtPath, const UserLocale& locale) {
    std::string text;
    if (const int result = ReadSubtitleFile(srtPath, locale.legacyCharset, text); result < 0) {
        return result;
    }
    return AddTrack(ParseSrtText(text));
}

int CSubtitleParse::LoadBytes(std::string_view bytes, const UserLocale& locale) {
    std::string text;
    if (const int result = DecodeSubtitleBytes(bytes, locale.legacyCharset, text); result < 0) {
        return result;
    }
    return AddTrack(ParseSrtText(text));
}

int CSubtitleParse::LoadBySearch(const std::filesystem::path& sourcePath, const UserLocale& locale) {
    std::filesystem::path srtPath;
    if (const int result = FindSubtitleBeside(sourcePath, locale.languageTags, srtPath); result < 0) {
        return result;
    }
    return LoadFile(srtPath, locale);
}

int CSubtitleParse::FindText(int track, int64_t timeMs, std::string& text) const {
    text.clear();
    bool matched = false;
    size_t chars = 0;
    for (const SubtitleEntry& entry : Entries(track)) {
        // Both ends count as inside: an entry from 1000 to 2000 is due at 1000 and at 2000,
        // together with one that starts at 2000.
        if (entry.start > timeMs || entry.end < timeMs) {
            continue;
        }
        matched = true;
        chars += utf8::CountChars(entry.text);
        // Tested before appending: 300 characters followed by 210 fit, while 300 and 211 return
        // the error with text empty.
        if (chars > kMaxDueTextChars) {
            text.clear();  // stop early: many overlapping entries must not grow the text without bound
            return kSubtitleTextTooLong;
        }
        text += entry.text;
    }
    return matched ? 0 : kSubtitleNothingDue;
}

const std::vector<SubtitleEntry>& CSubtitleParse::Entries(int track) const {
    // Gives unknown tracks something that outlives the call to refer to.
    static const std::vector<SubtitleEntry> kNone;
    const auto it = tracks_.find(track);
    return it == tracks_.end() ? kNone : it->second;
}

}  // namespace vidmill
