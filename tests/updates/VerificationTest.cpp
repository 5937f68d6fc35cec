#include "updates/DownloadPolicy.h"
#include "updates/FileMd5.h"
#include "updates/PackageSignature.h"

#include "SigningKey.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace vidmill {
namespace {

using test::SigningKey;
using test::TempDir;
using test::WriteFileBytes;

TEST(FileMd5Test, KnownDigestsAndUnreadableFiles) {
    TempDir dir;
    WriteFileBytes(dir / "abc", "abc");
    EXPECT_EQ(FileMd5(dir / "abc"), "900150983cd24fb0d6963f7d28e17f72");
    WriteFileBytes(dir / "empty", "");
    EXPECT_EQ(FileMd5(dir / "empty"), "d41d8cd98f00b204e9800998ecf8427e");
    // Longer than one read block: byte i is i % 251, so no two 64 KiB blocks are alike.
    // The digests were computed with md5sum.
    const auto pattern = [](std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>(i % 251);
        }
        return bytes;
    };
    WriteFileBytes(dir / "big", pattern(200'000));
    EXPECT_EQ(FileMd5(dir / "big"), "415d6e662118c229c6ad3f950c24702a");
    // Exactly two blocks: the read that finds the end adds nothing.
    WriteFileBytes(dir / "two-blocks", pattern(2 * 64 * 1024));
    EXPECT_EQ(FileMd5(dir / "two-blocks"), "d02199a197fb4b1777525fe375f9f5f1");
    // The caller gets a turn before each of the four 64 KiB blocks.
    int turns = 0;
    EXPECT_EQ(FileMd5(dir / "big", [&turns] { ++turns; }), FileMd5(dir / "big"));
    EXPECT_EQ(turns, 4);
    EXPECT_EQ(FileMd5(dir / "missing"), "");
    EXPECT_EQ(FileMd5(dir.path()), "");
}

TEST(FileMd5Test, OnlyAReadableFileMatchesAPublishedDigest) {
    TempDir dir;
    WriteFileBytes(dir / "abc", "abc");
    struct Case {
        std::filesystem::path file;
        const char* published;
        bool matches;
    };
    const Case cases[] = {
        {dir / "abc", "900150983cd24fb0d6963f7d28e17f72", true},
        {dir / "abc", "900150983CD24FB0D6963F7D28E17F72", true},
        {dir / "abc", "900150983cd24fb0d6963f7d28e17f7", false},
        {dir / "abc", "", false},
        // An empty digest never matches, not even the empty one of an unreadable file.
        {dir / "missing", "", false},
        {dir.path(), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string() + " / " + c.published);
        EXPECT_EQ(FileMatchesMd5(c.file, c.published), c.matches);
    }
}

TEST(PackageSignatureTest, OnlyTheReleaseKeysSignatureOfTheSameBytesPasses) {
    TempDir dir;
    const SigningKey key;
    const SigningKey otherKey;
    const std::string package = "PK\x03\x04 package bytes";
    WriteFileBytes(dir / "package", package);
    const std::string good = key.Sign(package);

    std::string tampered = package;
    tampered[5] ^= 1;
    struct Case {
        const char* name;
        std::string signature;
        std::string publicKey;
        bool valid;
    };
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
        EXPECT_EQ(VerifyPackageSignature(dir / "package", c.signature, c.publicKey), c.valid) << c.name;
    }
    WriteFileBytes(dir / "package", tampered);
    EXPECT_FALSE(VerifyPackageSignature(dir / "package", good, key.PublicKeyBase64())) << "a changed byte";
    EXPECT_FALSE(VerifyPackageSignature(dir / "missing", good, key.PublicKeyBase64())) << "no file";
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
    EXPECT_TRUE(IsLoopbackAddress("::1"));
    EXPECT_FALSE(IsLoopbackAddress("::2"));
    EXPECT_FALSE(IsLoopbackAddress(""));
}

}  // namespace
}  // namespace vidmill
