#pragma once

namespace vidmill {

// Appends a printf-formatted UTF-8 line to "log.txt" in the program folder, stored as
// UTF-16LE; a new log file starts with the byte-order mark FF FE. Returns the number of
// UTF-16 units formatted (at most 4095). A log that cannot be written receives nothing.
int WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vidmill
