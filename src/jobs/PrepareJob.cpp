#include "jobs/PrepareJob.h"

#include "catalogue/JobComposition.h"
#include "jobs/TaskLog.h"

#include <algorithm>
#include <string>

namespace vidmill {

bool PrepareJob(VideoTask& task, const std::string& reservedOutput) {
    JobRequest request;
    request.reservedOutput = reservedOutput;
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
    request.deinterlace = task.deinterlace;
    std::string failure;
    std::string notice;
    const bool composed = ComposeJob(task.profile, request, task.job, &failure, &notice);
    if (!notice.empty()) {
        AppendToTaskLog(task.log, notice + "\n");
    }
    if (composed) {
        return true;
    }
    AppendToTaskLog(task.log, (failure.empty() ? "Cannot create an output file in \"" + task.outputFolder + "\""
                                               : failure) + "\n");
    return false;
}

}  // namespace vidmill
