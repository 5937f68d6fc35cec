#pragma once

#include <string>
#include <vector>

namespace vidmill::cli {

struct InputFile {
    std::string path;
    std::string label;  // as named, or the path below the named folder
    bool named = false;  // named on the command line, not found in a folder
};

struct InputProblem {
    std::string label;
    std::string reason;
    bool named = true;  // named on the command line, not found in a folder
};

// The files the arguments name: files as they are, folders with every file below them
// (links to folders are not followed, hidden files are left out) in name order.
// Arguments that name nothing, folders that cannot be read and sub-folders that cannot
// be read (not named) go to problems.
std::vector<InputFile> CollectInputs(const std::vector<std::string>& args, std::vector<InputProblem>& problems);

}  // namespace vidmill::cli
