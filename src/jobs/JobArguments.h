#pragma once

#include "catalogue/OutputNames.h"

#include <string>

// The argument strings an encoder hands to the transcoder.
namespace vidmill {

// "vidmill -y -i "<source>" <options> "<output>"", with "-threads <n>" before "-i" when
// codecThreads is above 0 (so that it reaches the decoders too). Empty when a path
// holds a double quote, which an argument string cannot carry (it would end the
// quoted path and let the rest of the name act as options).
std::string BuildArgumentString(const std::string& source, const std::string& options, const std::string& output,
                                int codecThreads = 0);

}  // namespace vidmill
