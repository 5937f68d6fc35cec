#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Numbers in option texts, profiles, settings and INI files. They are read and
// written with a point as the decimal separator whatever the user's locale,
// because the files and the transcoder's argument strings are shared by every
// user of the program.
namespace vidmill {

// Integer at the start of a text, as the C library's strtol reads it: leading
// white space, an optional sign, then digits of the base (base 0 takes a "0x"
// prefix as hexadecimal and a leading 0 as octal); no digits give 0. The value
// saturates at the 32-bit limits. *used, when given, receives the count of
// characters read (0 when there were no digits).
int ParseIntPrefix(std::string_view text, int base = 10, size_t* used = nullptr);

// Floating-point number at the start of a text, as strtod reads it in the "C"
// locale (so "1.5" is one and a half for every user). *used as above.
double ParseDouble(std::string_view text, size_t* used = nullptr);

// The value with the given number of decimals and a point, like "%f" in the
// "C" locale: 1.5 gives "1.500000".
std::string FormatFixed(double value, int decimals = 6);

// While it lives, the calling thread reads and writes numbers with a point,
// whatever locale the process has: the C library's and the FFmpeg libraries'
// number parsing and printing on this thread follow the "C" locale's numeric
// rules; every other category keeps the process's locale.
class ScopedNumericLocale {
public:
    ScopedNumericLocale();
    ~ScopedNumericLocale();
    ScopedNumericLocale(const ScopedNumericLocale&) = delete;
    ScopedNumericLocale& operator=(const ScopedNumericLocale&) = delete;

private:
    void* previous_ = nullptr;  // locale_t of the thread before
    void* numeric_ = nullptr;   // locale_t in use while this object lives
};

}  // namespace vidmill
