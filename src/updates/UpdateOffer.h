#pragma once

#include <cstdint>
#include <string>

namespace vidmill {

// An update as the server's description file offers it.
struct UpdateOffer {
    std::string LatestVersion;
    std::string MinVersion;
    std::string BuildDate;
    int Importance = 0;
    // The running version sorts before MinVersion: only the full setup program fits.
    bool fullSetup = false;
    std::string packageUri;  // relative to the update server's base URL
    std::string packageMd5;
    // Bound in by the description's signature: the package's size and SHA-256 digest.
    std::int64_t packageSize = 0;
    std::string packageSha256;
    std::int64_t expires = 0;  // seconds since 1970 after which the description is refused
};

}  // namespace vidmill
