#pragma once

#include "TempDir.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vidmill::test {

// What a run of the command-line tool gave.
struct CliResult {
    int status = -1;  // exit status; 128 + the signal when a signal ended it
    std::string out;
    std::string err;
};

// A program folder of its own for the tool (its language files and profiles copied
// from the build), so that the settings and log it writes stay in a test folder.
class CliProgramFolder {
public:
    CliProgramFolder();
    const TempDir& dir() const { return dir_; }
    std::string path() const { return dir_.path().string(); }

private:
    TempDir dir_;
};

// Runs build/bin/vidmill-cli with the program folder and the arguments, waits for it
// and returns its exit status and output. While it runs, watch (when given) is called
// every 10 ms with the output so far and its process id.
CliResult RunCli(const CliProgramFolder& folder, const std::vector<std::string>& args,
                 const std::function<void(const std::string& out, int pid)>& watch = {});

// Runs a command through /bin/sh -c in the folder; its exit status and output.
CliResult RunShell(const std::string& command, const std::string& folder);

// The path of the built tool.
std::string CliPath();

}  // namespace vidmill::test
