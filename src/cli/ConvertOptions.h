#pragma once

#include "cli/ConvertChoices.h"

#include <span>
#include <string>
#include <vector>

namespace vidmill::cli {

// The command line of "vidmill-cli convert".
struct ConvertOptions {
    std::string profile;  // key or display name; empty: the profile of the settings
    std::string output;   // empty: the output folder of the settings
    int maxTasks = 0;     // 0: the settings' max_tasks
    // Sources whose outputs are already complete in the output folder are skipped.
    bool skipExisting = false;
    ConvertChoices choices;
    std::vector<std::string> inputs;  // files and folders
};

// Reads the arguments after "convert" ("--name value" or "--name=value"; "--" ends
// the options). False with the reason for a usage error.
bool ParseConvertOptions(std::span<char* const> args, ConvertOptions& options, std::string& error);

}  // namespace vidmill::cli
