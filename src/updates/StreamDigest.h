#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace vidmill {

// What identifies a package's bytes: their number and their digests as lower-case
// hexadecimal (empty digests when the bytes could not be read).
struct PackageDigests {
    std::int64_t size = 0;
    std::string md5;
    std::string sha256;
};

// The MD5 and SHA-256 digests of bytes that arrive in pieces, so that no file is ever
// held whole in memory.
class StreamDigest {
public:
    StreamDigest();
    ~StreamDigest();
    StreamDigest(const StreamDigest&) = delete;
    StreamDigest& operator=(const StreamDigest&) = delete;

    void Update(const void* data, std::size_t size);
    PackageDigests Finish();

private:
    struct Deleter {
        void operator()(EVP_MD_CTX* ctx) const;
    };
    std::unique_ptr<EVP_MD_CTX, Deleter> md5_;
    std::unique_ptr<EVP_MD_CTX, Deleter> sha256_;
    std::int64_t size_ = 0;
    bool ok_ = false;
};

// The digests of a whole file, read in blocks; empty digests when it cannot be read.
PackageDigests FileDigests(const std::filesystem::path& file);

// Whether the bytes are the ones a signed description names: the same size and SHA-256,
// and the published MD5 (any case). An empty digest never matches.
bool DigestsMatch(const PackageDigests& got, std::int64_t size, const std::string& sha256, const std::string& md5);

}  // namespace vidmill
