/*
 * Accepts an update description only with a matching signature file. Both files are read under a
 * size limit, the signature is checked over the description's bytes, and only then is the
 * description parsed and its expiry compared with the clock.
 */
#include "SignedDescription.h"

#include "Ed25519Signature.h"
#include "UpdateDescription.h"

#include <fstream>
#include <optional>

namespace vidmill {

namespace {

// The whole file when it holds at most limit bytes.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::int64_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so that a file that is too long shows itself:
    // with a limit of 16384, a count of 16385 is refused.
    std::string bytes(static_cast<size_t>(limit) + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad() || in.gcount() > limit) {
        return std::nullopt;
    }
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

}  // namespace

std::filesystem::path SignatureFileOf(const std::filesystem::path& description) {
    std::filesystem::path signature = description;
    signature += ".sig";
    return signature;
}

int ReadSignedDescription(const std::filesystem::path& file, std::string_view publicKey, const std::string& curversion,
                          std::int64_t now, UpdateOffer& offer, std::string& reason) {
    offer = UpdateOffer{};
    const auto bytes = ReadSmallFile(file, kMaxDescriptionBytes);
    const auto signature = ReadSmallFile(SignatureFileOf(file), kMaxSignatureBytes);
    if (!bytes || !signature || !VerifySignature(*bytes, *signature, publicKey)) {
        reason = "the update description is not signed by the release key";
        return kDescriptionRefused;
    }
    const int result = ReadUpdateDescription(file, curversion, offer, reason);
    // A negative now skips the expiry check. Otherwise an expiry of 1000 passes at 999 and is
    // refused at 1000. A missing or unreadable "Expires" was parsed as 0 and so counts as expired.
    if (result != kDescriptionRefused && now >= 0 && offer.expires <= now) {
        reason = "the update description has expired";
        // Clears the fields already parsed, so the caller gets no part of an expired offer.
        offer = UpdateOffer{};
        return kDescriptionRefused;
    }
    return result;
}

}  // namespace vidmill
