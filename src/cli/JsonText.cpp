/*
 * Writes text as a quoted JSON string, working on decoded characters instead of bytes.
 */
#include "cli/JsonText.h"

#include "i18n/Utf8Text.h"

#include <cstdio>

namespace vidmill::cli {

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (const char32_t c : utf8::Decode(text)) {
        switch (c) {
        case U'"':
            json += "\\\"";
            break;
        case U'\\':
            json += "\\\\";
            break;
        case U'\n':
            json += "\\n";
            break;
        case U'\r':
            json += "\\r";
            break;
        case U'\t':
            json += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                json += escaped;
            } else {
                utf8::Append(json, c);
            }
        }
    }
    return json + "\"";
}

}  // namespace vidmill::cli
