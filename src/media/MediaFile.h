#pragma once

#include "av/Handles.h"

#include <atomic>
#include <string>

namespace vidmill {

// Opens a file with the container layer and reads its stream information (the first
// step of the probe, the thumbnail and the reader). Null on failure, with the reason
// in *reason when one is asked for. A stop flag, when given, is looked at between reads:
// once it is set the opening gives up (a read already waiting on the file is not cut
// short).
av::InputFormatPtr OpenMediaFile(const std::string& path, std::string* reason = nullptr,
                                 const std::atomic<bool>* stop = nullptr);

}  // namespace vidmill
