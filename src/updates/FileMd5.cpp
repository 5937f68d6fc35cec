/*
 * Computes a file's MD5 with libavutil, block by block, and compares it with a published digest.
 * The caller's hook runs on the reading thread before each read, so whatever it does, such as
 * waiting, holds up the reading.
 */
#include "FileMd5.h"

#include "i18n/AsciiCase.h"

extern "C" {
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

namespace vidmill {

namespace {

struct Md5Deleter {
    void operator()(AVMD5* md5) const { av_free(md5); }
};

}  // namespace

std::string FileMd5(const std::filesystem::path& file, const BeforeBlock& beforeBlock) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    const std::unique_ptr<AVMD5, Md5Deleter> md5(av_md5_alloc());
    if (!md5) {
        return {};
    }
    av_md5_init(md5.get());
    std::array<char, 64 * 1024> block;
    // The last read usually comes up short and sets the end and fail flags, yet gcount still tells
    // how many bytes it delivered. Those are hashed before the loop ends.
    while (in) {
        if (beforeBlock) {
            beforeBlock();
        }
        in.read(block.data(), block.size());
        const std::streamsize got = in.gcount();
        if (got > 0) {
            av_md5_update(md5.get(), reinterpret_cast<const uint8_t*>(block.data()), static_cast<size_t>(got));
        }
    }
    // The fail flag is also set at a normal end of file, so only bad() marks a real read error.
    if (in.bad()) {
        return {};
    }
    std::array<uint8_t, 16> digest;
    av_md5_final(md5.get(), digest.data());
    std::string hex;
    for (const uint8_t byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

bool FileMatchesMd5(const std::filesystem::path& file, std::string_view published, const BeforeBlock& beforeBlock) {
    const std::string md5 = FileMd5(file, beforeBlock);
    return !md5.empty() && EqualsIgnoreCase(md5, published);
}

}  // namespace vidmill
