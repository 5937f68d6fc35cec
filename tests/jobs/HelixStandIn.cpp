#include "HelixStandIn.h"

#include "TempDir.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vidmill::test {

const std::vector<std::string> kStandInAudiences = {"computer - 750", "Computer - 450", "MOBILE - 450",
                                                     "mobile - 256", "computer - 256"};

namespace {

// Function is deduced from the pointer passed in, so the member's declared type sets the cast.
// dlsym matches names alone, so that type has to be kept in step with the library by hand.
template <typename Function>
void Find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr) {
        throw std::runtime_error(std::string("the stand-in SDK lacks ") + name);
    }
}

}  // namespace

void InstallSdkLibrary(const std::filesystem::path& programFolder, const std::filesystem::path& library) {
    const std::filesystem::path tools = programFolder / "helixsdk" / "tools";
    std::filesystem::create_directories(tools);
    std::filesystem::copy_file(library, tools / kHxtSessionLibrary,
                               std::filesystem::copy_options::overwrite_existing);
}

StandInSdk::StandInSdk(const std::filesystem::path& programFolder)
    : folder_((programFolder / "helixsdk").string() + "/") {
    InstallSdkLibrary(programFolder, VIDMILL_HELIX_STANDIN);
    const std::filesystem::path audiences = programFolder / "helixsdk" / "audiences";
    std::filesystem::create_directories(audiences);
    for (size_t i = 0; i < kStandInAudiences.size(); ++i) {
        WriteFileBytes(audiences / ("audience" + std::to_string(i) + ".rpad"), kStandInAudiences[i] + "\n");
    }
    // The same file the encoder loads, so that both share the stand-in's journal.
    const std::string library = folder_ + "tools/" + kHxtSessionLibrary;
    // RTLD_NOW resolves undefined symbols at load, so a library that lacks one fails here and not
    // in the middle of a test.
    handle_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        throw std::runtime_error("the stand-in SDK cannot be loaded: " + library);
    }
    Find(handle_, "HelixStandInReset", reset_);
    Find(handle_, "HelixStandInJournal", journal_);
    Find(handle_, "HelixStandInFailAt", failAt_);
    Find(handle_, "HelixStandInThrowAt", throwAt_);
    Find(handle_, "HelixStandInHoldFirstPass", hold_);
    Find(handle_, "HelixStandInReleaseHold", release_);
    Find(handle_, "HelixStandInHolding", holding_);
    Find(handle_, "HelixStandInLiveObjects", live_);
    Find(handle_, kHxtCreateJobFactoryExport, createJobFactory_);
    reset_();
}

// The reset is code inside the library, so it has to run before dlclose, after which the looked-up
// pointers can no longer be relied on.
StandInSdk::~StandInSdk() {
    reset_();
    dlclose(handle_);
}

std::vector<std::string> StandInSdk::Journal() const {
    std::vector<std::string> lines;
    std::istringstream text(journal_());
    // A line break at the end of the text adds no empty line, and an empty journal gives an empty
    // vector.
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> StandInSdk::Calls() const {
    std::vector<std::string> calls;
    for (const std::string& line : Journal()) {
        if (!line.starts_with("event ") && !line.ends_with(" released")) {
            calls.push_back(line);
        }
    }
    return calls;
}

std::vector<std::string> StandInSdk::Lines(const std::string& holding) const {
    std::vector<std::string> lines;
    for (const std::string& line : Journal()) {
        if (line.find(holding) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

bool StandInSdk::WaitUntilHolding() const {
    // The steady clock keeps the limit at 60 seconds even when the system time is changed
    // meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (holding_() == 0) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace vidmill::test
