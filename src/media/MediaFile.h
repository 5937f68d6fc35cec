#pragma once

#include "av/Handles.h"

#include <string>

namespace vidmill {

// Opens a file with the container layer and reads its stream information (the first
// step of the probe, the thumbnail and the reader). Null on failure, with the reason
// in *reason when one is asked for.
av::InputFormatPtr OpenMediaFile(const std::string& path, std::string* reason = nullptr);

}  // namespace vidmill
