#include "jobs/JobArguments.h"

#include <cstdio>
#include <string>

namespace vidmill {
namespace {

// The first argument of every string: a program name that nothing interprets.
constexpr const char* kProgramName = "vidmill";

}  // namespace

bool IsSplitJob(std::string_view options) {
    return options.find("-t ") != std::string_view::npos || options.find("-fs ") != std::string_view::npos;
}

std::string PieceOutputName(const std::string& output, int piece) {
    const size_t slash = output.rfind('/');
    const size_t dot = output.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    char number[16];
    std::snprintf(number, sizeof number, "%.2d", piece);
    return output.substr(0, dot) + " - " + number + output.substr(dot);
}

std::string BuildArgumentString(const std::string& source, const std::string& options, const std::string& output,
                                int codecThreads) {
    if (source.find('"') != std::string::npos || output.find('"') != std::string::npos) {
        return {};
    }
    const std::string threads = codecThreads > 0 ? " -threads " + std::to_string(codecThreads) : "";
    return std::string(kProgramName) + " -y" + threads + " -i \"" + source + "\" " + options + " \"" + output + "\"";
}

}  // namespace vidmill
