#pragma once

#include <string>

namespace vidmill {

// Decodes the first picture of the source's last video stream and writes it to target
// as a 24-bit BMP file (created or truncated), its width rounded up to a multiple of 4.
// Gives up after 1000 packet reads. 0 when the file was written, -1 otherwise.
int WriteFirstFrameBitmap(const std::string& source, const std::string& target);

}  // namespace vidmill
