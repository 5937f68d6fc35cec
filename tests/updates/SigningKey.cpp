/*
 * Wraps an OpenSSL Ed25519 key made in the constructor, exporting the public half and signatures
 * as Base64 text, and throwing std::runtime_error when OpenSSL fails.
 */
#include "SigningKey.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <vector>

namespace vidmill::test {

namespace {

std::string Base64(const unsigned char* bytes, size_t size) {
    // Four characters for every three bytes begun, plus the NUL that EVP_EncodeBlock writes: 32
    // bytes need 4 * 11 + 1 = 45, and the resize below drops the NUL to leave 44.
    std::string text(4 * ((size + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(size));
    text.resize(static_cast<size_t>(length));
    return text;
}

struct MdContextDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

void SigningKey::Deleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

SigningKey::SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
    if (!key_) {
        throw std::runtime_error("cannot make an Ed25519 key");
    }
}

std::string SigningKey::PublicKeyBase64() const {
    unsigned char raw[32];
    size_t size = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key_.get(), raw, &size) != 1) {
        throw std::runtime_error("cannot read the public key");
    }
    return Base64(raw, size);
}

std::string SigningKey::Sign(const std::string& bytes) const {
    const std::unique_ptr<EVP_MD_CTX, MdContextDeleter> ctx(EVP_MD_CTX_new());
    std::vector<unsigned char> signature(64);
    size_t size = signature.size();
    // No digest is named, because Ed25519 does its own hashing; it also takes the message in one
    // call, not in pieces.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature.data(), &size, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size()) != 1) {
        throw std::runtime_error("cannot sign");
    }
    return Base64(signature.data(), size);
}

}  // namespace vidmill::test
