/*
 * Reads and writes the list of recent output folders and prepares a folder for output. Load
 * filters what the ini file holds, MoveToFront reorders the list in memory, and Save stores it.
 */
#include "OutputFolderHistory.h"

#include "app/FileUtils.h"
#include "app/IniFile.h"
#include "app/Log.h"

#include <algorithm>
#include <filesystem>

namespace vidmill {

namespace {

bool IsFolder(const std::string& path) {
    // With an error code, is_directory reports failure as false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

namespace output_history {

std::vector<std::string> Load(const IniFile& ini) {
    std::vector<std::string> history;
    for (int i = 0; i < kStoredEntries; ++i) {
        const std::string folder = ini.GetString(kSection, std::to_string(i));
        if (folder.empty()) {
            break;
        }
        if (!folder.starts_with('/')) {
            WriteLog("Settings: %s/%d in %s holds \"%s\", not an absolute folder; it is left out.\n", kSection, i,
                     ini.path().c_str(), folder.c_str());
            // A bad entry is skipped, while an empty one ends the list.
            continue;
        }
        if (std::find(history.begin(), history.end(), folder) == history.end() && IsFolder(folder)) {
            history.push_back(folder);
        }
    }
    return history;
}

bool Save(IniFile& ini, const std::vector<std::string>& history) {
    bool written = true;
    for (int i = 0; i < kStoredEntries; ++i) {
        const size_t index = static_cast<size_t>(i);
        // WriteString stands before && so that a failed write does not keep the later entries from
        // being written.
        written = ini.WriteString(kSection, std::to_string(i), index < history.size() ? history[index] : "") && written;
    }
    return written;
}

// The folder must not refer to an element of the history, because the erase moves the elements
// before the insert reads it.
void MoveToFront(std::vector<std::string>& history, const std::string& folder) {
    history.erase(std::remove(history.begin(), history.end(), folder), history.end());
    history.insert(history.begin(), folder);
}

}  // namespace output_history

bool PrepareOutputFolder(const std::string& folder) {
    if (FileExists(folder)) {
        return IsFolder(folder);
    }
    if (!folder.starts_with('/')) {
        return false;
    }
    CreateDirectoryPath(folder, false);
    // Success is judged by what is on the disk afterwards.
    return IsFolder(folder);
}

}  // namespace vidmill
