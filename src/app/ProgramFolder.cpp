/*
 * Works out the folders for the program, its settings and its data. ProgramFolder is the base: the
 * override if one is set, otherwise the executable's folder. SettingsFolder and DataFolder start
 * from it and turn elsewhere only when it does not serve. Results end in '/' or are empty, so
 * callers can append a file name directly.
 */
#include "ProgramFolder.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace vidmill {

namespace {

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string& Override() {
    static std::string folder;
    return folder;
}

bool IsDirectory(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

std::string UserConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Relative values are skipped, as they would depend on the working directory.
    if (config != nullptr && config[0] == '/') {
        return WithSlash(config) + "vidmill/";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return WithSlash(home) + ".config/vidmill/";
    }
    return {};
}

}  // namespace

std::string ExecutableFolder() {
    // Resolved once, on the first call; a failed lookup is kept as an empty string.
    static const std::string folder = [] {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec || !exe.has_parent_path() ? std::string() : WithSlash(exe.parent_path().string());
    }();
    return folder;
}

std::string ProgramFolder() {
    if (!Override().empty()) {
        return Override();
    }
    return ExecutableFolder();
}

// An empty folder clears the override, and ProgramFolder falls back to the executable's folder.
void SetProgramFolder(const std::filesystem::path& folder) { Override() = WithSlash(folder.string()); }

std::string SettingsFolder() {
    const std::string program = ProgramFolder();
    // Only a folder that exists and refuses writing sends the files elsewhere.
    if (program.empty() || ::access(program.c_str(), F_OK) != 0 || ::access(program.c_str(), W_OK) == 0) {
        return program;
    }
    const std::string config = UserConfigFolder();
    if (config.empty()) {
        return program;
    }
    std::error_code ec;
    // A failure here is not reported; the caller meets it when it opens a file there.
    std::filesystem::create_directories(config, ec);
    return config;
}

std::string DataFolder() {
    const std::string program = ProgramFolder();
    if (program.empty() || IsDirectory(program + "lang") || IsDirectory(program + "profiles")) {
        return program;
    }
    // The first parent_path only removes the trailing slash: "/usr/bin/" becomes "/usr/bin", then
    // "/usr", giving "/usr/share/vidmill".
    const std::filesystem::path installed =
        std::filesystem::path(program).parent_path().parent_path() / "share" / "vidmill";
    return IsDirectory(installed) ? WithSlash(installed.string()) : program;
}

}  // namespace vidmill
