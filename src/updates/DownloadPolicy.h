#pragma once

#include <string>
#include <string_view>

namespace vidmill {

// True for a loopback address or name: "localhost", 127.0.0.0/8, ::1 (bracketed or
// not) and IPv4-mapped 127.x addresses.
bool IsLoopbackAddress(std::string_view host);

// Which downloads are allowed: https anywhere, plain http only from a loopback host.
// Gives the URL's scheme in lower case, or an empty text when the URL is refused.
std::string AllowedDownloadScheme(const std::string& url);

}  // namespace vidmill
