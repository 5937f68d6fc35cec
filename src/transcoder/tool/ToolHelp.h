#pragma once

#include <string>

namespace vidmill {

// vidmill-transcode's help: the usage line and every option of the option table with
// its argument and what it does.
std::string ToolHelp();

}  // namespace vidmill
