/*
 * Detects what a stream can show, and measures, cuts, pads and colours text in terminal columns
 * rather than bytes. Widths come from wcwidth and the character set from nl_langinfo, so setlocale
 * must have run first. Fit and pad text before colouring it, because DisplayWidth would count the
 * escape codes.
 */
#include "cli/TerminalText.h"

#include "i18n/Utf8Text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <wchar.h>

namespace vidmill::cli {
namespace {

int CharWidth(char32_t c) {
    const int width = ::wcwidth(static_cast<wchar_t>(c));
    // Control and other unprintable characters give -1; counting them as one column keeps them
    // from lowering the sum.
    return width < 0 ? 1 : width;
}

}  // namespace

Terminal Terminal::For(std::FILE* stream) {
    Terminal terminal;
    const int fd = ::fileno(stream);
    const char* term = std::getenv("TERM");
    terminal.interactive = ::isatty(fd) != 0 && term != nullptr && std::strcmp(term, "dumb") != 0;
    terminal.colour = terminal.interactive && std::getenv("NO_COLOR") == nullptr;
    terminal.unicode = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
    winsize size{};
    if (terminal.interactive && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        terminal.width = size.ws_col;
    }
    return terminal;
}

int DisplayWidth(std::string_view text) {
    int width = 0;
    for (const char32_t c : utf8::Decode(text)) {
        width += CharWidth(c);
    }
    return width;
}

std::string FitWidth(std::string_view text, int width, bool unicode) {
    if (DisplayWidth(text) <= width) {
        return std::string(text);
    }
    const std::string_view ellipsis = unicode ? "\xE2\x80\xA6" : "...";
    // Columns left for text beside the ellipsis: for width 10, 9 with the single character and 7
    // with three dots.
    const int room = width - (unicode ? 1 : 3);
    std::string fitted;
    int used = 0;
    for (const char32_t c : utf8::Decode(text)) {
        const int w = CharWidth(c);
        // A wide character that would cross the limit is left out whole, so the result can be one
        // column short of width.
        if (used + w > room) {
            break;
        }
        utf8::Append(fitted, c);
        used += w;
    }
    // With no room for text the dots themselves are cut: width 2 without Unicode gives room -1 and
    // "..".
    return room > 0 ? fitted + std::string(ellipsis) : std::string(ellipsis.substr(0, static_cast<size_t>(width)));
}

std::string PadRight(std::string_view text, int width) {
    std::string padded(text);
    padded.append(static_cast<size_t>(std::max(0, width - DisplayWidth(text))), ' ');
    return padded;
}

std::string PadLeft(std::string_view text, int width) {
    return std::string(static_cast<size_t>(std::max(0, width - DisplayWidth(text))), ' ') + std::string(text);
}

std::string Coloured(const Terminal& terminal, const char* code, std::string_view text) {
    if (!terminal.colour) {
        return std::string(text);
    }
    return std::string("\x1b[") + code + "m" + std::string(text) + "\x1b[0m";
}

}  // namespace vidmill::cli
