#pragma once

namespace vidmill {

// Results of loading subtitles and of looking up the text due at a time. A load
// that succeeds returns the new track's number (1 and up) instead.
inline constexpr int kSubtitleBadMode = -1;        // load mode other than 1 (file) or 3 (search)
inline constexpr int kSubtitleOpenFailed = -2;     // file cannot be opened, folder cannot be listed
inline constexpr int kSubtitleReadFailed = -4;     // nothing read (or the file is too large to read)
inline constexpr int kSubtitleDecodeFailed = -5;   // the bytes could not be turned into text
inline constexpr int kSubtitleNotFound = -6;       // no SRT file, or none matching, beside the source
inline constexpr int kSubtitleTextTooLong = -8;    // due text of 511 characters or more
inline constexpr int kSubtitleNothingDue = -9;     // no entry covers the time
inline constexpr int kSubtitleNoEntries = -10;     // the file holds no valid entry
inline constexpr int kSubtitleNoFolder = -11;      // the source path names no folder

// Load modes handed over by the encoders.
inline constexpr int kSubtitleModeFile = 1;
inline constexpr int kSubtitleModeSearch = 3;

}  // namespace vidmill
