/*
 * Builds the update folder's path and turns a package name from the server into a path inside that
 * folder, or into nothing.
 */
#include "UpdatePaths.h"

#include "i18n/AsciiCase.h"

namespace vidmill {

std::string UpdateFolder(const std::string& programFolder) { return programFolder + kUpdateFolderName + "/"; }

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    // The size test comes first, as the subtraction would wrap for a shorter text.
    return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<std::filesystem::path> LocalPackagePath(const std::string& updateFolder, std::string_view packageUri) {
    std::string name(packageUri);
    if (EndsWithIgnoreCase(name, ".zip")) {
        name.resize(name.size() - 4);
    }
    // Normalising first exposes hidden climbs: "a/../../x.zip" becomes "../x" and is refused,
    // while ".zip" leaves an empty name.
    const std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
    if (name.empty() || relative.is_absolute() || relative.empty() || relative == "." || !relative.has_filename() ||
        *relative.begin() == "..") {
        return std::nullopt;
    }
    return std::filesystem::path(updateFolder) / relative;
}

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace vidmill
