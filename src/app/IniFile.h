#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vidmill {

// A profile (INI) file read and written like the classic private-profile functions:
// section and key names match without regard to ASCII case, values are trimmed and lose
// one pair of enclosing quotes, every write rewrites the file (atomically, CR LF line
// ends, under the file's save lock so writers never lose each other's keys) and keeps
// all other lines, comments included.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}

    std::string GetString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    // A decimal number at the start of the value; fallback when the key is missing,
    // 0 for a negative value.
    int GetInt(std::string_view section, std::string_view key, int fallback) const;
    std::vector<std::string> GetKeys(std::string_view section) const;

    // Creates the file, the section and the key as needed. False when the file cannot
    // be written.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // True when the file cannot be one the program wrote: it holds a NUL byte, text
    // that is not UTF-8, or a line that is neither blank, a comment, a section header
    // nor key=value. A missing file is not damaged.
    bool IsDamaged() const;
    // Moves a damaged file aside (see SetDamagedFileAside); the name it was kept
    // under, nullopt when the file is not damaged or could not be moved.
    std::optional<std::filesystem::path> SetAsideIfDamaged() const;

    const std::filesystem::path& path() const { return path_; }

private:
    std::vector<std::string> ReadLines() const;
    // Reads the lines under the save lock, lets change edit them, and writes them back
    // when it returns true.
    bool Rewrite(const std::function<bool(std::vector<std::string>& lines)>& change);

    std::filesystem::path path_;
};

}  // namespace vidmill
