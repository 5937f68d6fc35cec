#pragma once

#include <string>

namespace vidmill::av {

// The FFmpeg libraries the process runs on, one a line: "libavcodec 59.37.100".
std::string LibraryVersions();

// "<program> <version>" and the library lines, as the tools print for --version.
std::string VersionText(const std::string& program, const std::string& version);

}  // namespace vidmill::av
