#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vidmill::test {

// A package section of a description file.
struct PackageEntry {
    std::string uri;
    std::string md5;
    std::string signature;
};

// An "update.txt" offering latest to versions from minVersion on, with the package in
// the given section ("Partial" or "FullSetup").
std::string DescriptionText(const std::string& latest, const std::string& minVersion, const PackageEntry& package,
                            const std::string& section = "Partial");

// Puts a stand-in "updater.exe" into the program folder: a script that writes its
// arguments, one a line, to "updater.exe.args" beside it.
void InstallRecordingUpdater(const std::string& programFolder);

// The lines of a file that another process writes whole (by renaming it into place),
// waiting up to a generous limit for it to appear; empty when it never does.
std::vector<std::string> WaitForLines(const std::filesystem::path& file);

}  // namespace vidmill::test
