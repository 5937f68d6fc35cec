/*
 * Finds the user's folders for videos, documents and pictures. XdgUserFolder asks the environment
 * first and user-dirs.dirs second, and answers empty for anything that is not an existing folder
 * other than home. The two Default functions then fall back to the home folder and finally to
 * ProgramFolder, whose answer is passed on unchecked.
 */
#include "UserFolders.h"

#include "ProgramFolder.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <filesystem>

namespace vidmill {

namespace {

const char* VariableName(UserFolder kind) {
    switch (kind) {
    case UserFolder::Videos: return "XDG_VIDEOS_DIR";
    case UserFolder::Documents: return "XDG_DOCUMENTS_DIR";
    case UserFolder::Pictures: return "XDG_PICTURES_DIR";
    }
    return "";
}

std::string Home() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

// The error_code form does not throw for a path that cannot be examined; such a path counts as no
// folder.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// Reads NAME="value" from user-dirs.dirs; "$HOME" at the start of the value expands.
std::string FromUserDirsFile(const std::string& name) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string folder = config != nullptr && *config != '\0' ? config : Home() + "/.config";
    std::ifstream in(folder + "/user-dirs.dirs");
    std::string line;
    std::string value;
    // The loop does not stop at a match, so the last line for the name wins. With HOME as
    // /home/me, "$HOME/Videos" loses its quotes, then its first five characters, and becomes
    // /home/me/Videos.
    while (std::getline(in, line)) {
        if (!line.starts_with(name + "=")) {
            continue;
        }
        value = line.substr(name.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.starts_with("$HOME")) {
            value = Home() + value.substr(5);
        }
    }
    return value;
}

}  // namespace

std::string XdgUserFolder(UserFolder kind) {
    const char* variable = VariableName(kind);
    const char* value = std::getenv(variable);
    // The file is consulted only when the variable is unset or empty. A variable that names a
    // missing folder yields an empty answer, not the file's entry, and "$HOME" is not expanded in
    // it.
    std::string folder = value != nullptr && *value != '\0' ? value : FromUserDirsFile(variable);
    // A folder that is just the home folder means "not configured".
    if (folder == Home() || !IsFolder(folder)) {
        return {};
    }
    return folder;
}

std::string DefaultVideoFolder() {
    for (const UserFolder kind : {UserFolder::Videos, UserFolder::Documents}) {
        std::string folder = XdgUserFolder(kind);
        if (!folder.empty()) {
            return folder;
        }
    }
    // Without HOME, Home gives an empty string, which IsFolder refuses, so the program folder is
    // used.
    if (IsFolder(Home())) {
        return Home();
    }
    return ProgramFolder();
}

// Unlike the video folder, this does not try Documents before falling back to home.
std::string DefaultPictureFolder() {
    std::string folder = XdgUserFolder(UserFolder::Pictures);
    if (!folder.empty()) {
        return folder;
    }
    return IsFolder(Home()) ? Home() : ProgramFolder();
}

}  // namespace vidmill
