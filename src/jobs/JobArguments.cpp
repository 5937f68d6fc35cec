#include "jobs/JobArguments.h"

#include <string>

namespace vidmill {
namespace {

// The first argument of every string: a program name that nothing interprets.
constexpr const char* kProgramName = "vidmill";

}  // namespace

std::string BuildArgumentString(const std::string& source, const std::string& options, const std::string& output,
                                int codecThreads) {
    if (source.find('"') != std::string::npos || output.find('"') != std::string::npos) {
        return {};
    }
    const std::string threads = codecThreads > 0 ? " -threads " + std::to_string(codecThreads) : "";
    return std::string(kProgramName) + " -y" + threads + " -i \"" + source + "\" " + options + " \"" + output + "\"";
}

}  // namespace vidmill
