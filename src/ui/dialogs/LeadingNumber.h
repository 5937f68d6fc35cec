#pragma once

#include <QString>

namespace vidmill {

// The decimal number at the start of a typed text, read the way the C library reads
// one: leading blanks skipped, then the longest valid number (a point before the
// decimals, whatever the locale); 0 when the text starts with no number.
double LeadingNumber(const QString& text);

}  // namespace vidmill
