#pragma once

#include "jobs/VideoTask.h"

#include <string>
#include <vector>

namespace vidmill::cli {

// The outputs an earlier run left complete for the task in the folder, under the final
// names a conversion would choose first (a file under a final name is always whole):
// the output itself, or for a split job its numbered pieces from 01 on, once their
// lengths add up to the source's. Empty when the task still has to be converted.
std::vector<std::string> ExistingOutputs(const VideoTask& task, const std::string& folder);

}  // namespace vidmill::cli
