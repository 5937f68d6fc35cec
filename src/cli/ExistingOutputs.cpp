#include "cli/ExistingOutputs.h"

#include "catalogue/CommandComposition.h"
#include "catalogue/OutputNames.h"
#include "media/ProbeMediaInfo.h"

#include <algorithm>
#include <sys/stat.h>

namespace vidmill::cli {
namespace {

// How far the pieces' lengths may fall short of the source's, in microseconds: pieces
// end on whole frames and packets, and their sum comes out at or above the source's.
constexpr double kShortfall = 250000.0;

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::string> ExistingOutputs(const VideoTask& task, const std::string& folder) {
    std::string name = task.name;
    std::replace(name.begin(), name.end(), '"', '\'');
    const std::string output = FitOutputName(MakeOutputPath(folder, name, task.profile.extname));
    if (!IsSplitJob(ComposeOptions(task.profile))) {
        return IsRegularFile(output) ? std::vector<std::string>{output} : std::vector<std::string>{};
    }
    const double wanted = task.media.duration - kShortfall;
    std::vector<std::string> pieces;
    double length = 0.0;
    for (int piece = 1;; ++piece) {
        const std::string path = PieceOutputName(output, piece);
        MediaInfo media;
        if (path.empty() || !IsRegularFile(path) || ProbeMediaInfo(path, media) != 0 || media.duration <= 0.0) {
            return {};
        }
        pieces.push_back(path);
        length += media.duration;
        if (length >= wanted) {
            return pieces;
        }
    }
}

}  // namespace vidmill::cli
