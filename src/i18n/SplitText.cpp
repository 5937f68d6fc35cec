/*
 * Cuts a text into pieces by repeatedly dropping everything up to the next separator.
 */
#include "SplitText.h"

namespace vidmill {

void SplitText(std::string_view text, std::string_view separator, bool keepEmpty, std::vector<std::string>& out) {
    if (separator.empty()) {
        separator = ",";
    }
    for (size_t pos = text.find(separator); pos != std::string_view::npos; pos = text.find(separator)) {
        // With keepEmpty, "a,,b," gives "a", "" and "b"; without it, "a" and "b".
        if (pos > 0 || keepEmpty) {
            out.emplace_back(text.substr(0, pos));
        }
        text.remove_prefix(pos + separator.size());
    }
    if (!text.empty()) {
        out.emplace_back(text);
    }
}

}  // namespace vidmill
