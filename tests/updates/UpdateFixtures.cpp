/*
 * Builds the local inputs for an update test and reads back what the update leaves behind. A
 * package's bytes become an entry holding its digests and size, the entry becomes description
 * text, and the server then offers that text with its signature. A script put in the updater's
 * place records its arguments in a file, which the last helper polls for and splits into lines.
 */
#include "UpdateFixtures.h"

#include "LocalHttpServer.h"
#include "SigningKey.h"
#include "TempDir.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <thread>

namespace vidmill::test {

namespace {

std::string HexDigest(const EVP_MD* kind, const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, kind, nullptr);
    std::string hex;
    for (unsigned i = 0; i < size; ++i) {
        char pair[3];
        // Two digits for each byte keep leading zeros: 10 gives "0a", so a SHA-256 always fills 64
        // characters.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

PackageEntry EntryFor(const std::string& uri, const std::string& bytes) {
    // Values go in by position, MD5 before SHA-256; both are strings, so a swap would still
    // compile.
    return {uri, HexDigest(EVP_md5(), bytes), HexDigest(EVP_sha256(), bytes), static_cast<std::int64_t>(bytes.size())};
}

std::int64_t ADayFromNow() { return static_cast<std::int64_t>(std::time(nullptr)) + 24 * 60 * 60; }

std::string DescriptionText(const std::string& latest, const std::string& minVersion, const PackageEntry& package,
                            const std::string& section, std::int64_t expires) {
    return "[UpdateInfo]\r\nLatestVersion=" + latest + "\r\nMinVersion=" + minVersion +
           "\r\nBuildDate=2024-05-01\r\nImportance=1\r\nExpires=" + std::to_string(expires) + "\r\n[" + section +
           "]\r\nURI=" + package.uri + "\r\nSize=" + std::to_string(package.size) + "\r\nSHA256=" + package.sha256 +
           "\r\nMD5=" + package.md5 + "\r\n";
}

void PublishDescription(LocalHttpServer& server, const SigningKey& key, const std::string& text) {
    server.Serve("/update.txt", text);
    // The signature covers exactly the served bytes, line ends included.
    server.Serve("/update.txt.sig", key.Sign(text));
}

void InstallRecordingUpdater(const std::string& programFolder) {
    // The folder must end in a separator, since the name is simply appended.
    const std::filesystem::path script = programFolder + "updater.exe";
    // Renaming only after the write is complete keeps WaitForLines, which checks just for
    // existence, from reading half a list.
    WriteFileBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::vector<std::string> WaitForLines(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::string> lines;
    // A final line end adds no empty entry: "a\nb\n" gives two lines.
    std::istringstream text(ReadFileBytes(file));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace vidmill::test
