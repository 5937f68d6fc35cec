#pragma once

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
    std::string packageSignature;  // base64 Ed25519 signature of the package file
};

}  // namespace vidmill
