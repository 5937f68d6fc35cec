#include "media/subtitles/SubtitleTextReader.h"

#include "media/subtitles/SubtitleCodes.h"
#include "i18n/Utf8Text.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

namespace vidmill {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// How much of the file the UTF-16 test looks at.
constexpr size_t kUtf16SampleBytes = 64 * 1024;

bool StartsWith(std::string_view bytes, unsigned char b0, unsigned char b1) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == b0 &&
           static_cast<unsigned char>(bytes[1]) == b1;
}

// Decodes UTF-16 code units (bigEndian selects the byte order) into UTF-8,
// stopping at a NUL unit; a lone surrogate becomes U+FFFD, an odd last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const size_t units = bytes.size() / 2;
    auto unitAt = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
    };
    for (size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        if (unit == 0) {
            break;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char32_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                utf8::Append(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        utf8::Append(out, unit);  // lone surrogates turn into U+FFFD there
    }
    return out;
}

struct IconvCloser {
    void operator()(void* handle) const { iconv_close(handle); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// Decodes 8-bit (or legacy multi-byte) text with iconv. A byte sequence the
// character set does not define becomes U+FFFD and decoding goes on.
int LegacyToUtf8(std::string_view bytes, const std::string& charset, std::string& text) {
    const iconv_t raw = iconv_open("UTF-8", charset.c_str());
    if (raw == reinterpret_cast<iconv_t>(-1)) {
        return kSubtitleDecodeFailed;
    }
    const IconvHandle handle(raw);
    text.clear();
    text.reserve(bytes.size());
    std::array<char, 4096> chunk{};
    char* in = const_cast<char*>(bytes.data());  // iconv does not write through it
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* out = chunk.data();
        size_t outLeft = chunk.size();
        const size_t result = iconv(handle.get(), &in, &inLeft, &out, &outLeft);
        text.append(chunk.data(), chunk.size() - outLeft);
        if (result != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL (cut-off sequence at the end): skip one byte.
        utf8::Append(text, 0xFFFD);
        ++in;
        --inLeft;
        iconv(handle.get(), nullptr, nullptr, nullptr, nullptr);
    }
    // Some converters pass through sequences beyond Unicode: keep the text strictly valid.
    if (!utf8::IsValid(text)) {
        std::string clean;
        for (const char32_t cp : utf8::Decode(text)) {
            utf8::Append(clean, cp);
        }
        text = std::move(clean);
    }
    return 0;
}

// Owns a file descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool LooksLikeUtf16Le(std::string_view bytes) {
    if (StartsWith(bytes, 0xFF, 0xFE)) {
        return true;
    }
    if (StartsWith(bytes, 0xFE, 0xFF) || bytes.substr(0, 3) == kUtf8Bom) {
        return false;
    }
    const std::string_view sample = bytes.substr(0, kUtf16SampleBytes);
    const size_t units = sample.size() / 2;
    if (units == 0) {
        return false;
    }
    size_t zeroHigh = 0;  // units whose second byte is 0: ASCII or Latin-1 characters
    size_t zeroLow = 0;
    for (size_t i = 0; i < units; ++i) {
        zeroLow += sample[2 * i] == '\0' ? 1 : 0;
        zeroHigh += sample[2 * i + 1] == '\0' ? 1 : 0;
    }
    // SRT text is largely ASCII (numbers, times, arrows, line ends) whatever its
    // language, so at least a quarter of the units carry a zero high byte; 8-bit
    // and UTF-8 text has no zero bytes at all.
    return zeroHigh * 4 >= units && zeroLow * 4 < zeroHigh;
}

int DecodeSubtitleBytes(std::string_view bytes, const std::string& legacyCharset, std::string& text) {
    text.clear();
    if (StartsWith(bytes, 0xFE, 0xFF)) {
        text = Utf16ToUtf8(bytes.substr(2), true);
    } else if (LooksLikeUtf16Le(bytes)) {
        text = Utf16ToUtf8(StartsWith(bytes, 0xFF, 0xFE) ? bytes.substr(2) : bytes, false);
    } else {
        bytes = bytes.substr(0, bytes.find('\0'));
        const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii || utf8::IsValid(bytes)) {
            text.assign(bytes);
        } else if (const int result = LegacyToUtf8(bytes, legacyCharset, text); result < 0) {
            return result;
        }
    }
    if (std::string_view(text).substr(0, 3) == kUtf8Bom) {
        text.erase(0, 3);
    }
    if (const auto nul = text.find('\0'); nul != std::string::npos) {
        text.resize(nul);
    }
    return 0;
}

int ReadSubtitleFile(const std::filesystem::path& path, const std::string& legacyCharset, std::string& text) {
    text.clear();
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        return kSubtitleOpenFailed;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return kSubtitleReadFailed;
    }
    if (info.st_size == 0) {
        return 0;  // also FIFOs and devices: nothing to wait for
    }
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > kMaxSubtitleFileBytes) {
        return kSubtitleReadFailed;
    }
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    if (done == 0) {
        return kSubtitleReadFailed;
    }
    bytes.resize(done);
    return DecodeSubtitleBytes(bytes, legacyCharset, text);
}

}  // namespace vidmill
