/*
 * Runs MD5 and SHA-256 side by side over the same bytes, so one pass yields both. A StreamDigest
 * is fed through Update and closed by a single Finish; ok_ carries the first failure through to
 * empty digests. FileDigests drives one over a file, and DigestsMatch compares the outcome with
 * the published values.
 */
#include "StreamDigest.h"

#include "i18n/AsciiCase.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <fstream>

namespace vidmill {

namespace {

std::string Hex(const unsigned char* bytes, unsigned size) {
    std::string hex;
    for (unsigned i = 0; i < size; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        hex += pair;
    }
    return hex;
}

std::string FinalHex(EVP_MD_CTX* ctx) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned size = 0;
    // OpenSSL fills in the real length, 16 bytes for MD5 and 32 for SHA-256, and only those are
    // turned into text.
    if (EVP_DigestFinal_ex(ctx, digest.data(), &size) != 1) {
        return {};
    }
    return Hex(digest.data(), size);
}

}  // namespace

void StreamDigest::Deleter::operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }

StreamDigest::StreamDigest() : md5_(EVP_MD_CTX_new()), sha256_(EVP_MD_CTX_new()) {
    ok_ = md5_ && sha256_ && EVP_DigestInit_ex(md5_.get(), EVP_md5(), nullptr) == 1 &&
          EVP_DigestInit_ex(sha256_.get(), EVP_sha256(), nullptr) == 1;
}

StreamDigest::~StreamDigest() = default;

void StreamDigest::Update(const void* data, std::size_t size) {
    if (ok_) {
        // A failure sticks: later pieces are no longer hashed, while the size goes on counting.
        ok_ = EVP_DigestUpdate(md5_.get(), data, size) == 1 && EVP_DigestUpdate(sha256_.get(), data, size) == 1;
    }
    size_ += static_cast<std::int64_t>(size);
}

PackageDigests StreamDigest::Finish() {
    if (!ok_) {
        return {size_, {}, {}};
    }
    // A finished context cannot be finished again, so a second Finish returns the size with empty
    // digests.
    ok_ = false;
    return {size_, FinalHex(md5_.get()), FinalHex(sha256_.get())};
}

PackageDigests FileDigests(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    StreamDigest digest;
    std::array<char, 64 * 1024> block;
    while (in) {
        in.read(block.data(), block.size());
        if (in.gcount() > 0) {
            digest.Update(block.data(), static_cast<std::size_t>(in.gcount()));
        }
    }
    if (in.bad()) {
        // A read error drops the partial digest, which would otherwise look like that of a shorter
        // file.
        return {};
    }
    return digest.Finish();
}

bool DigestsMatch(const PackageDigests& got, std::int64_t size, const std::string& sha256, const std::string& md5) {
    // Both digests must be there and match, so a description without an MD5 matches no package.
    return got.size == size && !got.sha256.empty() && EqualsIgnoreCase(got.sha256, sha256) && !got.md5.empty() &&
           EqualsIgnoreCase(got.md5, md5);
}

}  // namespace vidmill
