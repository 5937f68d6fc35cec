#pragma once

#include "UpdateOffer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vidmill {

// The description is trusted only when the release key signed it: "update.txt" comes
// with "update.txt.sig" beside it on the server, the base64 Ed25519 signature of the
// description's exact bytes (stored as "update.ini" and "update.ini.sig").

// At most this many bytes of description, and of signature, are accepted.
constexpr std::int64_t kMaxDescriptionBytes = 16 * 1024;
constexpr std::int64_t kMaxSignatureBytes = 256;

// The signature file that belongs to a description file.
std::filesystem::path SignatureFileOf(const std::filesystem::path& description);

// Checks the description's signature under the public key and, when now >= 0, that it
// has not expired at now (seconds since 1970), before anything in it is read; then
// reads it as ReadUpdateDescription does. kDescriptionRefused with the reason when it
// is not signed by the key, has expired or is malformed.
int ReadSignedDescription(const std::filesystem::path& file, std::string_view publicKey, const std::string& curversion,
                          std::int64_t now, UpdateOffer& offer, std::string& reason);

}  // namespace vidmill
