/*
 * Formats a message, cuts it to the size limit and appends it to the log in the settings folder.
 * WriteLog opens and closes the file on each call, so no descriptor or buffer is shared between
 * calls. The check for an old UTF-16 log also runs each time.
 */
#include "Log.h"

#include "ProgramFolder.h"
#include "TextFormat.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vidmill {

namespace {

constexpr size_t kMaxBytes = 4095;

void WriteBytes(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Other errors drop the rest of the text; stopping on 0 as well avoids an endless loop.
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

// Cuts the text to at most max bytes without splitting a UTF-8 sequence.
void CutBetweenCharacters(std::string& text, size_t max) {
    if (text.size() <= max) {
        return;
    }
    // text[end] is the first byte to be dropped. While it is a continuation byte the cut would
    // split a character, so it moves back: with a limit of 4, "abc" plus a two-byte character is
    // cut to 3 bytes.
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
}

bool StartsAsUtf16(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    unsigned char mark[2] = {0, 0};
    const ssize_t n = ::read(fd, mark, sizeof mark);
    ::close(fd);
    return n == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
}

// Moves a UTF-16 log of an earlier version aside under a free name. Another process
// moving it at the same moment makes this rename fail harmlessly.
void MoveUtf16LogAside(const std::string& folder, const std::string& path) {
    if (!StartsAsUtf16(path)) {
        return;
    }
    for (int n = 0; n < 100; ++n) {
        const std::string aside = folder + (n == 0 ? "log.utf16.txt" : "log.utf16." + std::to_string(n) + ".txt");
        struct stat info {};
        // lstat also sees a dangling link, so its name counts as taken.
        if (::lstat(aside.c_str(), &info) == 0) {
            continue;
        }
        ::rename(path.c_str(), aside.c_str());
        return;
    }
}

}  // namespace

int WriteLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    CutBetweenCharacters(text, kMaxBytes);

    const std::string folder = SettingsFolder();
    const std::string path = folder + "log.txt";
    // Must come before the open, which would otherwise append UTF-8 to the UTF-16 file.
    MoveUtf16LogAside(folder, path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return 0;
    }
    WriteBytes(fd, text);
    ::close(fd);
    return static_cast<int>(text.size());
}

}  // namespace vidmill
