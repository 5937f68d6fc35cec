#pragma once

#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace vidmill::test {

// A fresh Ed25519 key pair, made for one test: signs packages the way a release is
// signed, and gives its public key in the form the update code takes it.
class SigningKey {
public:
    SigningKey();
    // Base64 of the raw 32-byte public key.
    std::string PublicKeyBase64() const;
    // Base64 of the Ed25519 signature of the bytes.
    std::string Sign(const std::string& bytes) const;

private:
    struct Deleter {
        void operator()(EVP_PKEY* key) const;
    };
    std::unique_ptr<EVP_PKEY, Deleter> key_;
};

}  // namespace vidmill::test
