/*
 * Checks the three decisions behind accepting a download: whether its address may be used, whether
 * its size and digests equal the expected ones, and whether a signature over its bytes verifies
 * with a given key. Digests are taken both from files and from bytes fed in pieces, and must
 * agree. Most tests run a table of cases in which accepted rows stand beside near misses, and the
 * row's name or address is printed on failure.
 */
#include "updates/DownloadPolicy.h"
#include "updates/Ed25519Signature.h"
#include "updates/StreamDigest.h"

#include "SigningKey.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

namespace vidmill {
namespace {

using test::SigningKey;
using test::TempDir;
using test::WriteFileBytes;

// Digests of the three bytes "abc", in the lower case that FileDigests returns; the comparisons
// with its result are exact.
constexpr const char* kAbcMd5 = "900150983cd24fb0d6963f7d28e17f72";
constexpr const char* kAbcSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(FileDigestsTest, KnownDigestsAndUnreadableFiles) {
    TempDir dir;
    WriteFileBytes(dir / "abc", "abc");
    const PackageDigests abc = FileDigests(dir / "abc");
    EXPECT_EQ(abc.md5, kAbcMd5);
    EXPECT_EQ(abc.sha256, kAbcSha256);
    EXPECT_EQ(abc.size, 3);
    WriteFileBytes(dir / "empty", "");
    // An empty file still has real digests, unlike a file that can't be read, whose digests are
    // empty strings.
    EXPECT_EQ(FileDigests(dir / "empty").md5, "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(FileDigests(dir / "empty").sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Longer than one read block: byte i is i % 251, so no two 64 KiB blocks are alike.
    // The digests were computed with md5sum and sha256sum.
    const auto pattern = [](std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            // 65536 % 251 is 25, so each block starts 25 steps further into the pattern; a block
            // that was skipped, repeated or swapped would change the digest.
            bytes[i] = static_cast<char>(i % 251);
        }
        return bytes;
    };
    // 200,000 bytes are three full blocks of 65,536 and a last one of 3,392, so a short final read
    // is covered too.
    const std::string big = pattern(200'000);
    WriteFileBytes(dir / "big", big);
    EXPECT_EQ(FileDigests(dir / "big").md5, "415d6e662118c229c6ad3f950c24702a");
    EXPECT_EQ(FileDigests(dir / "big").sha256, "e24bc62381f1224fbbb74688663f8f9743b9680b193edd666835e97b06e730eb");
    // Exactly two blocks: the read that finds the end adds nothing.
    WriteFileBytes(dir / "two-blocks", pattern(2 * 64 * 1024));
    EXPECT_EQ(FileDigests(dir / "two-blocks").md5, "d02199a197fb4b1777525fe375f9f5f1");
    EXPECT_EQ(FileDigests(dir / "two-blocks").sha256,
              "feb1e4409d009e0ec502eaabe321f86b5197a881e9b765252ec8a75d6957596d");
    // The same when the bytes arrive in pieces.
    StreamDigest pieces;
    // 777 doesn't divide the size: 257 full pieces make 199,689 bytes, and std::min cuts the last
    // one to the remaining 311.
    for (size_t at = 0; at < big.size(); at += 777) {
        pieces.Update(big.data() + at, std::min<size_t>(777, big.size() - at));
    }
    const PackageDigests streamed = pieces.Finish();
    EXPECT_EQ(streamed.md5, "415d6e662118c229c6ad3f950c24702a");
    EXPECT_EQ(streamed.sha256, "e24bc62381f1224fbbb74688663f8f9743b9680b193edd666835e97b06e730eb");
    EXPECT_EQ(streamed.size, 200'000);
    EXPECT_EQ(FileDigests(dir / "missing").sha256, "");
    // A directory exists but has no bytes to digest, so it gives the same empty result as a
    // missing file.
    EXPECT_EQ(FileDigests(dir.path()).md5, "");
}

TEST(FileDigestsTest, OnlyTheSignedSizeAndDigestsMatch) {
    // The order here is size, MD5, SHA-256, while the table below and DigestsMatch put SHA-256
    // before MD5.
    const PackageDigests abc{3, kAbcMd5, kAbcSha256};
    struct Case {
        const char* name;
        PackageDigests got;
        std::int64_t size;
        std::string sha256;
        std::string md5;
        bool matches;
    };
    // Each of the "other" rows changes a single expected value, so a match that skipped that one
    // check would fail here. A missing MD5 is a mismatch, not a check left out.
    const Case cases[] = {
        {"the same", abc, 3, kAbcSha256, kAbcMd5, true},
        {"upper case", abc, 3, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
         "900150983CD24FB0D6963F7D28E17F72", true},
        {"other size", abc, 4, kAbcSha256, kAbcMd5, false},
        {"other SHA-256", abc, 3, std::string(64, '0'), kAbcMd5, false},
        {"other MD5", abc, 3, kAbcSha256, std::string(32, '0'), false},
        {"no MD5", abc, 3, kAbcSha256, "", false},
        // Empty digests never match, not even those of an unreadable file.
        {"unreadable", {}, 0, "", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DigestsMatch(c.got, c.size, c.sha256, c.md5), c.matches) << c.name;
    }
}

TEST(Ed25519SignatureTest, OnlyTheReleaseKeysSignatureOfTheSameBytesPasses) {
    const SigningKey key;
    const SigningKey otherKey;
    const std::string package = "PK\x03\x04 package bytes";
    const std::string good = key.Sign(package);

    std::string tampered = package;
    // Flips the lowest bit of the "p" in "package", making it "q"; the length stays the same, so
    // only the content can give the change away.
    tampered[5] ^= 1;
    struct Case {
        const char* name;
        std::string signature;
        std::string publicKey;
        bool valid;
    };
    // The signature and key are base64 text, and blanks around them are ignored. An Ed25519
    // signature has 64 bytes and a public key 32, so the 40 characters kept of the signature
    // decode to just 30 bytes, and a signature given as the key is twice too long. Malformed input
    // must give false like a wrong signature does.
    const Case cases[] = {
        {"signed by the release key", good, key.PublicKeyBase64(), true},
        {"blanks around the texts", " " + good + "\r\n", "\t" + key.PublicKeyBase64() + " ", true},
        {"signature of other bytes", key.Sign(tampered), key.PublicKeyBase64(), false},
        {"signed by another key", otherKey.Sign(package), key.PublicKeyBase64(), false},
        {"no signature", "", key.PublicKeyBase64(), false},
        {"signature not base64", "!!!!", key.PublicKeyBase64(), false},
        {"signature cut short", good.substr(0, 40), key.PublicKeyBase64(), false},
        {"no key", good, "", false},
        {"key of the wrong size", good, good, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VerifySignature(package, c.signature, c.publicKey), c.valid) << c.name;
    }
    // The table always verifies the original package, so the reverse case, a good signature over
    // changed bytes, is checked here.
    EXPECT_FALSE(VerifySignature(tampered, good, key.PublicKeyBase64())) << "a changed byte";
}

TEST(DownloadPolicyTest, PlainHttpOnlyFromLoopback) {
    struct Case {
        const char* url;
        const char* scheme;
    };
    const Case cases[] = {
        {"https://vidmill.example.org/update/update.txt", "https"},
        {"HTTPS://vidmill.example.org/x", "https"},
        {"http://127.0.0.1:8080/update.txt", "http"},
        {"http://127.1.2.3/update.txt", "http"},
        {"http://localhost:99/u", "http"},
        {"http://[::1]:99/u", "http"},
        {"http://[::ffff:127.0.0.1]/u", "http"},
        {"http://vidmill.example.org/update.txt", ""},
        {"http://10.0.0.1/update.txt", ""},
        {"http://128.0.0.1/update.txt", ""},
        {"http://localhost.example.org/u", ""},
        {"ftp://127.0.0.1/u", ""},
        {"file:///etc/passwd", ""},
        {"not a url", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AllowedDownloadScheme(c.url), c.scheme) << c.url;
    }
    // Takes the bare address, without the brackets an IPv6 host has in a URL.
    EXPECT_TRUE(IsLoopbackAddress("::1"));
    EXPECT_FALSE(IsLoopbackAddress("::2"));
    EXPECT_FALSE(IsLoopbackAddress(""));
}

}  // namespace
}  // namespace vidmill
