/*
 * Expands the command line's files and folders into one flat list of input files. CollectInputs
 * keeps the order of the arguments and sorts within a folder. What cannot be used goes to
 * problems, and the remaining arguments are still handled.
 */
#include "cli/InputFiles.h"

#include "app/FileUtils.h"

#include <algorithm>
#include <filesystem>

namespace vidmill::cli {
namespace {

namespace fs = std::filesystem;

// The sub-folders below the folder (links not followed) that cannot be listed, so that
// their files are missing from a collection; as paths below the folder.
std::vector<std::string> UnreadableFolders(const fs::path& folder) {
    std::vector<std::string> unreadable;
    // A stack instead of recursion, so deep folder trees do not use up the call stack.
    std::vector<fs::path> pending{folder};
    while (!pending.empty()) {
        const fs::path current = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        for (fs::directory_iterator it(current, error), end; !error && it != end; it.increment(error)) {
            std::error_code ignored;
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                pending.push_back(it->path());
            }
        }
        // The named folder itself is left out, as CollectInputs reports it on its own.
        if (error && current != folder) {
            unreadable.push_back(current.lexically_relative(folder).string());
        }
    }
    std::sort(unreadable.begin(), unreadable.end());
    return unreadable;
}

}  // namespace

std::vector<InputFile> CollectInputs(const std::vector<std::string>& args, std::vector<InputProblem>& problems) {
    std::vector<InputFile> inputs;
    for (const std::string& arg : args) {
        std::error_code error;
        const fs::file_status status = fs::status(arg, error);
        if (error || !fs::exists(status)) {
            problems.push_back({arg, "no such file or folder"});
            continue;
        }
        // The status follows links, so a named link to a folder counts as a folder.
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
            // For the folder "music" the file "music/a/b.wav" gets the label "a/b.wav".
            inputs.push_back({file, fs::path(file).lexically_relative(arg).string(), false});
        }
        // These problems do not stop the files that were found from being converted.
        for (const std::string& folder : UnreadableFolders(arg)) {
            problems.push_back({folder + "/", "the folder cannot be read", false});
        }
    }
    return inputs;
}

}  // namespace vidmill::cli
