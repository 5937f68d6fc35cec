/*
 * Turns a task's profile, media facts and user choices into a job that can start, and answers
 * beforehand which streams would be copied and how large the output would be. Planning, estimating
 * and preparing share the same helpers for the displayed size, the copy description and the
 * encoder check, so a forecast and the real start work from the same facts. PrepareJob hands its
 * request to ComposeJob, which fills task.job, and passes the messages on to the task's log.
 */
#include "jobs/PrepareJob.h"

#include "catalogue/JobComposition.h"
#include "catalogue/Parameters.h"
#include "jobs/EncoderKind.h"
#include "jobs/JobSubtitles.h"
#include "jobs/TaskLog.h"

#include <algorithm>
#include <string>

namespace vidmill {
namespace {

// Whether the job would draw subtitles onto the pictures: a file chosen, or one found
// beside the source.
bool DrawsSubtitles(const VideoTask& task) {
    // Choice 1 means no subtitles, 2 the chosen file, and other values a search beside the source.
    if (task.subtitleChoice == 1) {
        return false;
    }
    EncoderJob job;
    // The task's own path stands in while its job has no source path yet.
    job.sourcePath = task.job.sourcePath.empty() ? task.path : task.job.sourcePath;
    job.subtitleMode = task.subtitleChoice == 2 ? EncoderJob::kSubtitleFile : EncoderJob::kSubtitleAuto;
    job.subtitlePath = task.subtitlePath;
    // Loads the subtitles for real, as a file that cannot be loaded draws nothing; each call
    // therefore costs a full load.
    return LoadJobSubtitles(job) != nullptr;
}

CopySource DescribeForCopy(const VideoTask& task, const PictureSize& shown) {
    const MediaInfo& media = task.media;
    CopySource source;
    source.hasVideo = media.hasVideo != 0;
    source.videoCodec = media.videoCodec;
    source.profile = media.videoProfile;
    source.level = media.videoLevel;
    source.pixelFormat = media.pixelFormat;
    source.frameRate = media.frameRate;
    source.videoBitRate = media.videoBitRate;
    source.shownWidth = shown.width;
    source.shownHeight = shown.height;
    // An unset ratio (a term of 0 or less) counts as square, as do equal terms: 0:1 and 1:1 pass,
    // 4:3 does not.
    source.squarePixels = media.sampleAspectNum <= 0 || media.sampleAspectDen <= 0 ||
                          media.sampleAspectNum == media.sampleAspectDen;
    source.turned = media.rotation != 0 || media.mirrored != 0;
    source.hdr = !HdrKind(media).empty();
    source.interlaced = media.interlaced != 0;
    // Testing for video first spares sound-only sources the subtitle load.
    source.subtitlesBurnt = source.hasVideo && DrawsSubtitles(task);
    source.deinterlace = task.deinterlace;
    source.hasAudio = media.hasAudio != 0;
    source.audioCodec = media.audioCodec;
    source.channels = media.channels;
    source.sampleRate = media.sampleRate;
    source.audioBitRate = media.audioBitRate;
    return source;
}

// Only the built-in transcoder's outputs copy streams.
bool CopiesStreams(const VideoTask& task, bool copyStreams) {
    // The encoder is chosen by file name, so a made-up one with the profile's extension is enough
    // before any output name exists.
    return copyStreams && ChooseEncoder("output." + task.profile.extname) == EncoderKind::kFFmpeg;
}

PictureSize ShownSize(const VideoTask& task) {
    return task.media.hasVideo != 0 ? DisplaySize(task.media) : PictureSize{};
}

}  // namespace

CopyPlan PlanTaskCopy(const VideoTask& task, bool copyStreams) {
    return CopiesStreams(task, copyStreams) ? PlanStreamCopy(task.profile, DescribeForCopy(task, ShownSize(task)))
                                            : CopyPlan{};
}

std::int64_t EstimateTaskOutputSize(const VideoTask& task, bool copyStreams) {
    const CopyPlan plan = PlanTaskCopy(task, copyStreams);
    const PictureSize shown = ShownSize(task);
    CopiedRates copied;
    // A rate of 0 stands for a stream that is not copied.
    copied.video = plan.video ? task.media.videoBitRate : 0;
    copied.audio = plan.audio ? task.media.audioBitRate : 0;
    return EstimateOutputSize(task.profile, static_cast<std::int64_t>(task.media.duration), shown.width,
                              shown.height, 0.0, copied);
}

bool PrepareJob(VideoTask& task, const std::string& reservedOutput) {
    JobRequest request;
    request.reservedOutput = reservedOutput;
    request.outputFolder = task.outputFolder;
    // An argument string cannot carry a double quote, so the output's name has an
    // apostrophe in its place.
    request.sourceName = task.name;
    // Changes only the request's copy; task.name keeps its quotes.
    std::replace(request.sourceName.begin(), request.sourceName.end(), '"', '\'');
    const PictureSize shown = ShownSize(task);
    request.sourceWidth = shown.width;
    request.sourceHeight = shown.height;
    request.keepAspect = task.keepAspect;
    request.subtitleChoice = task.subtitleChoice;
    request.subtitlePath = task.subtitlePath;
    request.deinterlace = task.deinterlace;
    // Left unset when copying is off or another encoder is used, which also keeps the copy plan
    // out of the log below.
    if (CopiesStreams(task, task.copyStreams)) {
        request.copySource = DescribeForCopy(task, shown);
    }
    std::string failure;
    std::string notice;
    CopyPlan plan;
    const bool composed = ComposeJob(task.profile, request, task.job, &failure, &notice, &plan);
    // Logged before the result is looked at, so a notice is kept even when composing fails.
    if (!notice.empty()) {
        AppendToTaskLog(task.log, notice + "\n");
    }
    if (composed) {
        if (request.copySource) {
            AppendToTaskLog(task.log, CopyPlanText(plan));
        }
        return true;
    }
    // ComposeJob's own reason comes first; the folder message is used only when it gave none.
    AppendToTaskLog(task.log, (failure.empty() ? "Cannot create an output file in \"" + task.outputFolder + "\""
                                               : failure) + "\n");
    return false;
}

}  // namespace vidmill
