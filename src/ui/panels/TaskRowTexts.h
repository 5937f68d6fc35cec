#pragma once

#include <QString>
#include <cstdint>

namespace vidmill {

// The output size column: "%0.2f K" below 1 MiB, "%0.2f M" below 1000 MiB, else
// "%0.2f G".
QString OutputSizeText(std::int64_t bytes);

}  // namespace vidmill
