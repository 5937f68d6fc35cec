/*
 * Treats an INI file as a list of lines and keeps no parsed copy between calls. GetString and
 * GetInt read the file afresh, get the section's line range from FindSection and look for the key
 * inside it with FindKey. The writers hand an edit of the line list to Rewrite, which locks,
 * reads, edits and commits the whole text. When a section or key name occurs twice, these lookups
 * use the first one.
 */
#include "IniFile.h"

#include "DamagedFile.h"
#include "i18n/AsciiCase.h"
#include "i18n/NumberText.h"
#include "i18n/SaveLock.h"
#include "i18n/Utf8Text.h"

#include <fstream>
#include <iterator>

namespace vidmill {

namespace {

constexpr std::string_view kBlank = " \t\r\n";

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') {
        return std::nullopt;
    }
    const size_t close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // Text after the first ']' is ignored: "[a] x" names a. "[]" gives an empty name, which still
    // counts as a header.
    return Trim(line.substr(1, close - 1));
}

// Both views point into the parsed line, so they are valid only while that string is alive and
// unchanged.
struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') {
        return std::nullopt;
    }
    // Splits at the first '=', so "a=b=c" has the key a and the value "b=c".
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

// Lines [begin, end) of a section's body; begin == npos when the section is missing.
struct SectionRange {
    // Index of the header line, npos when there is none; the body starts one line below it.
    size_t header = std::string::npos;
    size_t end = 0;
};

// For the lines "[A]", "x=1", "[B]", section a gives header 0 and end 2, section B gives header 2
// and end 3.
SectionRange FindSection(const std::vector<std::string>& lines, std::string_view section) {
    SectionRange range;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i]);
        if (!name) {
            continue;
        }
        // The section was found on an earlier line, so this header ends it, whatever its name.
        if (range.header != std::string::npos) {
            range.end = i;
            return range;
        }
        if (EqualsIgnoreCase(*name, section)) {
            range.header = i;
        }
    }
    range.end = lines.size();
    return range;
}

std::optional<size_t> FindKey(const std::vector<std::string>& lines, const SectionRange& range, std::string_view key) {
    if (range.header == std::string::npos) {
        return std::nullopt;
    }
    for (size_t i = range.header + 1; i < range.end; ++i) {
        const auto entry = ParseKeyLine(lines[i]);
        if (entry && EqualsIgnoreCase(entry->key, key)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> IniFile::ReadLines() const {
    std::vector<std::string> lines;
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the LF. Without this, Rewrite would add its CR LF after a CR that
        // is already there.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool IniFile::Rewrite(const std::function<bool(std::vector<std::string>& lines)>& change) {
    // Taken before the read: a change saved by another writer between an unlocked read and the
    // commit would be overwritten.
    SaveLock lock(path_);
    if (!lock.held()) {
        return false;
    }
    std::vector<std::string> lines = ReadLines();
    // Nothing to change counts as success, so deleting a missing key or section returns true and
    // leaves the file untouched.
    if (!change(lines)) {
        return true;
    }
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return lock.Commit(bytes);
}

bool IniFile::IsDamaged() const {
    std::ifstream in(path_, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // NUL needs its own test because it is a valid UTF-8 character.
    if (bytes.find('\0') != std::string::npos || !utf8::IsValid(bytes)) {
        return true;
    }
    for (const std::string& line : ReadLines()) {
        const std::string_view trimmed = Trim(line);
        // A line such as "[name" fails here even with an '=' in it, since ParseKeyLine refuses a
        // leading '['.
        if (!trimmed.empty() && trimmed.front() != ';' && !SectionName(trimmed) && !ParseKeyLine(trimmed)) {
            return true;
        }
    }
    return false;
}

std::optional<std::filesystem::path> IniFile::SetAsideIfDamaged() const {
    // IsDamaged takes no save lock itself, so it can run while SetDamagedFileAside holds the lock
    // for the same file.
    return SetDamagedFileAside(path_, [](const std::filesystem::path& file) { return IniFile(file).IsDamaged(); });
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view fallback) const {
    const std::vector<std::string> lines = ReadLines();
    const auto index = FindKey(lines, FindSection(lines, section), key);
    if (!index) {
        return std::string(fallback);
    }
    // FindKey returns only lines that ParseKeyLine accepts, so the result can be dereferenced
    // unchecked.
    std::string_view value = ParseKeyLine(lines[*index])->value;
    // The size test keeps a value that is a single quote character from counting as its own
    // closing quote. Quotes must match: "'a'" becomes a, while a value opened with one kind and
    // closed with the other stays whole.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int fallback) const {
    const std::vector<std::string> lines = ReadLines();
    const auto index = FindKey(lines, FindSection(lines, section), key);
    if (!index) {
        return fallback;
    }
    const int value = ParseIntPrefix(ParseKeyLine(lines[*index])->value);
    return value < 0 ? 0 : value;
}

std::vector<std::string> IniFile::GetKeys(std::string_view section) const {
    const std::vector<std::string> lines = ReadLines();
    const SectionRange range = FindSection(lines, section);
    std::vector<std::string> keys;
    if (range.header == std::string::npos) {
        return keys;
    }
    for (size_t i = range.header + 1; i < range.end; ++i) {
        // Names come in file order, and a key written twice is listed twice.
        if (const auto entry = ParseKeyLine(lines[i])) {
            keys.emplace_back(entry->key);
        }
    }
    return keys;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    return Rewrite([&](std::vector<std::string>& lines) {
        const SectionRange range = FindSection(lines, section);
        std::string line = std::string(key) + "=" + std::string(value);
        if (range.header == std::string::npos) {
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(std::move(line));
        } else if (const auto index = FindKey(lines, range, key)) {
            lines[*index] = std::move(line);
        } else {
            // After the section's last non-blank line.
            size_t at = range.end;
            // Keeps the blank lines before the next header below the new key. With "[A]", "x=1",
            // "", "[B]" the range ends at 3, the blank line moves the position back to 2, and the
            // key lands right after x=1. The bound stops the walk just below the header when the
            // body is blank.
            while (at > range.header + 1 && Trim(lines[at - 1]).empty()) {
                --at;
            }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        }
        return true;
    });
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    return Rewrite([&](std::vector<std::string>& lines) {
        const auto index = FindKey(lines, FindSection(lines, section), key);
        if (!index) {
            return false;
        }
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*index));
        return true;
    });
}

bool IniFile::DeleteSection(std::string_view section) {
    return Rewrite([&](std::vector<std::string>& lines) {
        const SectionRange range = FindSection(lines, section);
        if (range.header == std::string::npos) {
            return false;
        }
        // The range runs up to the next header, so comments and blank lines in the body go too.
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range.header),
                    lines.begin() + static_cast<std::ptrdiff_t>(range.end));
        return true;
    });
}

}  // namespace vidmill
