#include "UpdateFixtures.h"

#include "TempDir.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace vidmill::test {

std::string DescriptionText(const std::string& latest, const std::string& minVersion, const PackageEntry& package,
                            const std::string& section) {
    return "[UpdateInfo]\r\nLatestVersion=" + latest + "\r\nMinVersion=" + minVersion +
           "\r\nBuildDate=2024-05-01\r\nImportance=1\r\n[" + section + "]\r\nURI=" + package.uri +
           "\r\nMD5=" + package.md5 + "\r\nSignature=" + package.signature + "\r\n";
}

void InstallRecordingUpdater(const std::string& programFolder) {
    const std::filesystem::path script = programFolder + "updater.exe";
    WriteFileBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::vector<std::string> WaitForLines(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::string> lines;
    std::istringstream text(ReadFileBytes(file));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace vidmill::test
