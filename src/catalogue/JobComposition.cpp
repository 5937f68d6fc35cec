#include "catalogue/JobComposition.h"

#include "app/FileUtils.h"
#include "catalogue/CommandComposition.h"
#include "catalogue/OutputNames.h"

namespace vidmill {

bool ComposeJob(const ConvertSetting& profile, const JobRequest& request, EncoderJob& job, std::string* failure,
                std::string* notice, CopyPlan* plan) {
    CopyPlan copy;
    if (request.copySource) {
        copy = PlanStreamCopy(profile, *request.copySource);
    }
    const ConvertSetting& used =
        copy.video || copy.audio ? ProfileForCopy(profile, copy, *request.copySource) : profile;
    if (plan != nullptr) {
        *plan = copy;
    }
    job.options = ApplyLetterbox(ComposeOptions(used), request.keepAspect, request.sourceWidth, request.sourceHeight);
    // The transcoder deinterlaces interlaced sources by itself; a choice either way is added.
    if (request.sourceWidth > 0 && request.deinterlace >= 0) {
        job.options += request.deinterlace > 0 ? " -deinterlace" : " -nodeinterlace";
    }
    const std::string named = MakeOutputPath(request.outputFolder, request.sourceName, profile.extname);
    const std::string wanted = FitOutputName(named);
    if (wanted != named && notice != nullptr) {
        *notice = "The output's name is too long for the file system; it is shortened to '" + wanted + "'";
    }
    const bool split = IsSplitJob(job.options);
    std::error_code error;
    if (!request.reservedOutput.empty()) {
        if (CreateFileExclusively(PartialOutputName(request.reservedOutput), &error)) {
            job.outputPath = request.reservedOutput;
        } else {
            job.outputPath.clear();
            if (failure != nullptr) {
                *failure = "Cannot create the output file '" + request.reservedOutput + "': " + error.message();
            }
        }
    } else {
        // An output folder that went away since it was chosen (removed by the user, or as
        // an empty folder by a tool tidying up beside a running batch) is made again; the
        // reservation then keeps it from being removed as empty.
        job.outputPath = ReserveOutputName(wanted, split, &error);
        for (int attempt = 0;
             attempt < 3 && job.outputPath.empty() && error == std::errc::no_such_file_or_directory; ++attempt) {
            CreateDirectoryPath(request.outputFolder, false);
            job.outputPath = ReserveOutputName(wanted, split, &error);
        }
        if (job.outputPath.empty() && failure != nullptr) {
            *failure = "Cannot create the output file '" + wanted + "': " + error.message();
        }
    }
    switch (request.subtitleChoice) {
    case 2:
        job.subtitleMode = EncoderJob::kSubtitleFile;
        job.subtitlePath = request.subtitlePath;
        break;
    case 1:
        job.subtitleMode = EncoderJob::kSubtitleNone;
        job.subtitlePath.clear();
        break;
    default:
        job.subtitleMode = EncoderJob::kSubtitleAuto;
        job.subtitlePath.clear();
        break;
    }
    return !job.outputPath.empty();
}

}  // namespace vidmill
