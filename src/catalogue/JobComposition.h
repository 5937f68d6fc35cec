#pragma once

#include "catalogue/ConvertSetting.h"
#include "catalogue/EncoderJob.h"
#include "catalogue/StreamCopy.h"

#include <optional>

#include <string>

namespace vidmill {

// What a task contributes to its job at each start, as plain values.
struct JobRequest {
    std::string outputFolder;
    std::string sourceName;  // file name without its folder
    int sourceWidth = 0;     // 0 when the source has no picture
    int sourceHeight = 0;
    int keepAspect = 1;      // positive: letterbox into the frame size; else stretch
    int subtitleChoice = 0;  // 0 automatic, 1 none, 2 the file in subtitlePath
    std::string subtitlePath;
    int deinterlace = -1;    // -1 sources that say they are interlaced, 0 never, 1 always
    // The output name an earlier run of the task reserved, taken again (its reservation
    // made anew) instead of a new one: a split job that continues. Empty: a new name.
    std::string reservedOutput;
    // The source's streams, when those that already fit the profile are to be copied
    // (see PlanStreamCopy); none: every stream is encoded.
    std::optional<CopySource> copySource;
};

// Fills the job's option text, output path and subtitle choice from the profile and the
// request. The output name is reserved at once (ReserveOutputName: its partial name is
// created empty, and a split job's name has no numbered pieces of any number beside
// it), so a second task with the same source name in the same folder gets the next
// number. False (with an empty output path) when no output name could be reserved
// there; *failure then holds a message naming the file and the reason, for the task's
// log. A name too long for the file system is shortened (FitOutputName); *notice then
// says so. With a copy source, the streams that fit are copied instead of encoded;
// *plan then says which and why the others are not.
bool ComposeJob(const ConvertSetting& profile, const JobRequest& request, EncoderJob& job,
                std::string* failure = nullptr, std::string* notice = nullptr, CopyPlan* plan = nullptr);

}  // namespace vidmill
