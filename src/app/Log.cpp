#include "Log.h"

#include "ProgramFolder.h"
#include "TextCodec.h"
#include "TextFormat.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vidmill {

namespace {

constexpr size_t kMaxUnits = 4095;

void WriteBytes(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

int WriteLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);

    std::u16string units = Utf8ToUtf16(text);
    if (units.size() > kMaxUnits) {
        units.resize(kMaxUnits);
    }
    const std::string path = SettingsFolder() + "log.txt";
    // A new log starts with the byte-order mark; O_EXCL makes sure only the creator
    // writes it.
    const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (created >= 0) {
        WriteBytes(created, std::string("\xFF\xFE", 2));
        ::close(created);
    } else if (errno != EEXIST) {
        return 0;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        std::string bytes;
        bytes.reserve(units.size() * 2);
        for (const char16_t unit : units) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        WriteBytes(fd, bytes);
        ::close(fd);
    }
    return static_cast<int>(units.size());
}

}  // namespace vidmill
