#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vidmill::test {

class LocalHttpServer;
class SigningKey;

// A package section of a description file.
struct PackageEntry {
    std::string uri;
    std::string md5;
    std::string sha256;
    std::int64_t size = 0;
};

// The section that names these package bytes under the uri, digests computed here.
PackageEntry EntryFor(const std::string& uri, const std::string& bytes);

// Seconds since 1970, a day from now: a description still valid.
std::int64_t ADayFromNow();

// An "update.txt" offering latest to versions from minVersion on, with the package in
// the given section ("Partial" or "FullSetup"), refused after expires.
std::string DescriptionText(const std::string& latest, const std::string& minVersion, const PackageEntry& package,
                            const std::string& section = "Partial", std::int64_t expires = ADayFromNow());

// Serves the description as "update.txt" and its signature by the key as "update.txt.sig".
void PublishDescription(LocalHttpServer& server, const SigningKey& key, const std::string& text);

// Puts a stand-in "updater.exe" into the program folder: a script that writes its
// arguments, one a line, to "updater.exe.args" beside it.
void InstallRecordingUpdater(const std::string& programFolder);

// The lines of a file that another process writes whole (by renaming it into place),
// waiting up to a generous limit for it to appear; empty when it never does.
std::vector<std::string> WaitForLines(const std::filesystem::path& file);

}  // namespace vidmill::test
