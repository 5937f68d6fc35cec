#include "XmlReformat.h"

#include "AtomicWrite.h"

#include <fstream>
#include <iterator>

namespace vidmill {

namespace {

bool IsLayoutSpace(char c) { return c == '\t' || c == '\n' || c == '\r'; }

void NewLine(std::string& out, int depth) {
    out += "\r\n";
    if (depth > 0) {
        out.append(static_cast<size_t>(depth), '\t');
    }
}

}  // namespace

std::string ReformatXmlBytes(std::string_view bytes) {
    // The serialiser's final line end is dropped; one CR LF is put back at the end.
    if (bytes.size() >= 2 && bytes[bytes.size() - 2] == '\r') {
        bytes.remove_suffix(2);
    }
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    const size_t size = bytes.size();
    size_t start = 0;
    int depth = 1;
    size_t ws = 0;  // layout white space bytes just before position i
    auto at = [&](size_t i) { return i < size ? bytes[i] : '\0'; };

    for (size_t i = 2; i <= size; ++i) {
        const char c = at(i);
        if (c == '>' && (at(i - 1) == '/' || at(i - 1) == '?')) {
            --depth;
        } else if (c == '<' && at(i + 1) == '/') {
            --depth;
            // Only a closing tag after child elements gets a line of its own.
            if (i > ws && at(i - ws - 1) == '>') {
                out.append(bytes.substr(start, i - ws - start));
                NewLine(out, depth);
                start = i;
            }
        } else if (c == '<') {
            out.append(bytes.substr(start, i - ws - start));
            NewLine(out, depth);
            ++depth;
            start = i;
        }
        ws = IsLayoutSpace(c) ? ws + 1 : 0;
    }
    out.append(bytes.substr(start));
    out += "\r\n";
    return out;
}

bool ReformatFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 3) {
        return false;
    }
    return WriteFileAtomically(file, ReformatXmlBytes(bytes));
}

}  // namespace vidmill
