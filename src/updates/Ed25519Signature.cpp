/*
 * Verifies Ed25519 signatures with OpenSSL. Key and signature arrive as base64 text and are
 * decoded to their exact raw lengths before OpenSSL sees either. A blank text, a wrong length, a
 * failed allocation and a mismatch all end in the same false, so callers cannot tell them apart.
 */
#include "Ed25519Signature.h"

extern "C" {
#include <libavutil/base64.h>
}
#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vidmill {

namespace {

constexpr size_t kPublicKeySize = 32;
constexpr size_t kSignatureSize = 64;

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The bytes of a base64 text when they number exactly size.
std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text, size_t size) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    // The decoder reads up to a terminating zero, which a string_view does not promise, hence the
    // copy.
    const std::string trimmed(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
    // Base64 turns four characters into at most three bytes, so a buffer as long as the text is
    // enough: a 64-byte signature takes 88 characters.
    std::vector<unsigned char> bytes(trimmed.size() + 1);
    const int got = av_base64_decode(bytes.data(), trimmed.c_str(), static_cast<int>(bytes.size()));
    if (got < 0 || static_cast<size_t>(got) != size) {
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace

bool VerifySignature(std::string_view bytes, std::string_view signatureBase64, std::string_view publicKeyBase64) {
    const auto key = DecodeBase64(publicKeyBase64, kPublicKeySize);
    const auto signature = DecodeBase64(signatureBase64, kSignatureSize);
    if (!key || !signature) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()));
    const std::unique_ptr<EVP_MD_CTX, MdContextDeleter> ctx(EVP_MD_CTX_new());
    // The digest type stays null because Ed25519 does its own hashing. For the same reason the
    // message goes in whole, in one call, with no update steps.
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        return false;
    }
    // Only 1 means a valid signature; OpenSSL reports errors with other values, some negative,
    // which would pass as true without the comparison.
    return EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
}

}  // namespace vidmill
