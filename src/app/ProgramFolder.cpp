#include "ProgramFolder.h"

#include <system_error>

namespace vidmill {

namespace {

std::string ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) {
        return {};
    }
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string& Override() {
    static std::string folder;
    return folder;
}

}  // namespace

std::string ProgramFolder() {
    if (!Override().empty()) {
        return Override();
    }
    static const std::string folder = ExecutableFolder();
    return folder;
}

void SetProgramFolder(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (!text.empty() && text.back() != '/') {
        text += '/';
    }
    Override() = text;
}

}  // namespace vidmill
