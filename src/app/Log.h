#pragma once

namespace vidmill {

// Appends a printf-formatted line to "log.txt" in the settings folder, in UTF-8 (the
// text of at most 4095 bytes, cut between characters). A log left in UTF-16 (it starts
// with the byte-order mark FF FE) is first moved aside to "log.utf16.txt" (or
// "log.utf16.N.txt" when that name is taken), so that one file never mixes encodings.
// Returns the number of bytes written; a log that cannot be written receives nothing
// and 0 is returned.
int WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vidmill
