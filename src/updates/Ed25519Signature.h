#pragma once

#include <string_view>

namespace vidmill {

// True when signatureBase64 is a valid Ed25519 signature of the bytes under the public
// key publicKeyBase64 (the raw 32-byte key in base64). A missing key or signature, or
// one that does not decode, gives false.
bool VerifySignature(std::string_view bytes, std::string_view signatureBase64, std::string_view publicKeyBase64);

}  // namespace vidmill
