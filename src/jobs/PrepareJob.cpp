#include "jobs/PrepareJob.h"

#include "app/FileUtils.h"
#include "catalogue/JobComposition.h"
#include "jobs/JobArguments.h"
#include "jobs/TaskLog.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vidmill {

namespace {

// ComposeJob with a name whose pieces are free too: a split job writes numbered pieces
// beside its output name, so a name whose first piece exists (the pieces of an earlier
// split job, whose empty output file is gone) is passed over like a taken name.
bool ComposeWithFreePieces(const ConvertSetting& profile, const JobRequest& request, EncoderJob& job) {
    std::vector<std::string> passed;
    bool composed = ComposeJob(profile, request, job);
    while (composed && IsSplitJob(job.options) && FileExists(PieceOutputName(job.outputPath, 1))) {
        passed.push_back(job.outputPath);
        composed = ComposeJob(profile, request, job);
    }
    for (const std::string& name : passed) {
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
    }
    return composed;
}

}  // namespace

bool PrepareJob(VideoTask& task) {
    JobRequest request;
    request.outputFolder = task.outputFolder;
    // An argument string cannot carry a double quote, so the output's name has an
    // apostrophe in its place.
    request.sourceName = task.name;
    std::replace(request.sourceName.begin(), request.sourceName.end(), '"', '\'');
    const PictureSize shown = task.media.hasVideo != 0 ? DisplaySize(task.media) : PictureSize{};
    request.sourceWidth = shown.width;
    request.sourceHeight = shown.height;
    request.keepAspect = task.keepAspect;
    request.subtitleChoice = task.subtitleChoice;
    request.subtitlePath = task.subtitlePath;
    if (ComposeWithFreePieces(task.profile, request, task.job)) {
        return true;
    }
    AppendToTaskLog(task.log, "Cannot create an output file in \"" + task.outputFolder + "\"\n");
    return false;
}

}  // namespace vidmill
