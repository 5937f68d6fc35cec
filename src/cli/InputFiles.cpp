#include "cli/InputFiles.h"

#include "app/FileUtils.h"

#include <algorithm>
#include <filesystem>

namespace vidmill::cli {

std::vector<InputFile> CollectInputs(const std::vector<std::string>& args, std::vector<InputProblem>& problems) {
    namespace fs = std::filesystem;
    std::vector<InputFile> inputs;
    for (const std::string& arg : args) {
        std::error_code error;
        const fs::file_status status = fs::status(arg, error);
        if (error || !fs::exists(status)) {
            problems.push_back({arg, "no such file or folder"});
            continue;
        }
        if (!fs::is_directory(status)) {
            inputs.push_back({arg, arg, true});
            continue;
        }
        std::vector<std::string> files;
        if (CollectFiles(arg, files) < 0) {
            problems.push_back({arg, "the folder cannot be read"});
            continue;
        }
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            inputs.push_back({file, fs::path(file).lexically_relative(arg).string(), false});
        }
    }
    return inputs;
}

}  // namespace vidmill::cli
