#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vidmill::cli {

// How a stream of the command-line tool is written: to a terminal (progress redrawn in
// place, colours, terminal width) or to a file or pipe (plain lines).
struct Terminal {
    bool interactive = false;  // a terminal that understands cursor movement
    bool colour = false;       // also colours (not when NO_COLOR is set)
    bool unicode = false;      // the locale writes UTF-8: block characters for bars
    int width = 80;            // columns

    static Terminal For(std::FILE* stream);
};

// Columns the text takes on a terminal (wide characters count two, combining ones none).
int DisplayWidth(std::string_view text);

// The text cut to at most width columns, ending in an ellipsis when it was cut.
std::string FitWidth(std::string_view text, int width, bool unicode);

// The text padded with spaces on the right to width columns (never cut).
std::string PadRight(std::string_view text, int width);
std::string PadLeft(std::string_view text, int width);

// The text in a colour (an ANSI code such as "32" for green) when colours are on.
std::string Coloured(const Terminal& terminal, const char* code, std::string_view text);

}  // namespace vidmill::cli
