#pragma once

#include "media/subtitles/SubtitleEntry.h"
#include "media/subtitles/UserLocale.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vidmill {

// Timed SRT text in numbered tracks. Every successful load adds one track,
// numbered from 1 upward, and returns its number; a failed load returns a
// negative code (SubtitleCodes.h) and adds nothing.
class CSubtitleParse {
public:
    CSubtitleParse() = default;
    virtual ~CSubtitleParse() = default;
    CSubtitleParse(const CSubtitleParse&) = delete;
    CSubtitleParse& operator=(const CSubtitleParse&) = delete;

    // Reads and parses an SRT file.
    int LoadFile(const std::filesystem::path& srtPath, const UserLocale& locale);
    // Parses the raw bytes of an SRT file.
    int LoadBytes(std::string_view bytes, const UserLocale& locale);
    // Finds the SRT file that belongs to the video at sourcePath and loads it.
    int LoadBySearch(const std::filesystem::path& sourcePath, const UserLocale& locale);

    // The text due at timeMs: the texts of every entry whose interval holds the
    // time, in file order, run together. Returns 0, kSubtitleNothingDue (also for
    // an unknown track) or kSubtitleTextTooLong (511 characters or more).
    int FindText(int track, int64_t timeMs, std::string& text) const;

    int TrackCount() const { return trackCount_; }
    // The entries of a track; empty for an unknown track.
    const std::vector<SubtitleEntry>& Entries(int track) const;

private:
    int AddTrack(std::vector<SubtitleEntry> entries);

    std::map<int, std::vector<SubtitleEntry>> tracks_;
    int trackCount_ = 0;
};

// Longest due text that is still shown, in characters.
inline constexpr size_t kMaxDueTextChars = 510;

}  // namespace vidmill
