#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vidmill {

constexpr const char* kUpdaterName = "updater.exe";
// A newer updater brought by a package; it replaces kUpdaterName at the next start.
constexpr const char* kNewerUpdaterName = "updater-newer.ex1";
constexpr const char* kDescriptionName = "update.ini";
constexpr const char* kServerDescriptionName = "update.txt";
constexpr const char* kServerSignatureName = "update.txt.sig";
constexpr const char* kUpdaterPackageName = "update.mar";
constexpr const char* kUpdateFolderName = "update";
// Left in the program folder by an updater that did not install its package: why, for
// the program it restarts to log (and then remove).
constexpr const char* kUpdateFailureName = "update-failure.txt";

// The folder that holds the description and the packages: "update/" in the program folder.
std::string UpdateFolder(const std::string& programFolder);

// Where a package named by the server is stored: the update folder + the name, less a
// final ".zip" in any letter case. Nothing for a name that would leave the update
// folder (empty, absolute, or climbing out with "..").
std::optional<std::filesystem::path> LocalPackagePath(const std::string& updateFolder, std::string_view packageUri);

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);

// True when the path names a regular file (not a folder).
bool IsRegularFile(const std::filesystem::path& path);

}  // namespace vidmill
