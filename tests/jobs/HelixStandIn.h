#pragma once

#include "jobs/HelixSdk.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vidmill::test {

// The audience names the stand-in SDK's audience folder offers (in mixed case).
extern const std::vector<std::string> kStandInAudiences;

// The stand-in producer SDK installed into a program folder where the RealMedia encoder
// looks for it ("helixsdk/tools/libencsession.so", "helixsdk/audiences/"), and opened
// by the test to read its journal and choose its behaviour. Nothing of the previous
// test's journal or behaviour is left.
class StandInSdk {
public:
    explicit StandInSdk(const std::filesystem::path& programFolder);
    ~StandInSdk();
    StandInSdk(const StandInSdk&) = delete;
    StandInSdk& operator=(const StandInSdk&) = delete;

    // The SDK folder, ending with '/'.
    std::string folder() const { return folder_; }

    std::vector<std::string> Journal() const;
    // The journal without the events and the releases of objects.
    std::vector<std::string> Calls() const;
    // The journal lines that hold the text.
    std::vector<std::string> Lines(const std::string& holding) const;

    void FailAt(const char* call) const { failAt_(call); }
    void ThrowAt(const char* call) const { throwAt_(call); }
    void HoldFirstPass(bool hold) const { hold_(hold ? 1 : 0); }
    void ReleaseHold() const { release_(); }
    // Waits until the encoding holds; false when it did not within a generous limit.
    bool WaitUntilHolding() const;
    int LiveObjects() const { return live_(); }
    // The SDK's own factory, for driving set-up steps directly.
    HXTCreateJobFactoryFunction createJobFactory() const { return createJobFactory_; }

private:
    std::string folder_;
    void* handle_ = nullptr;
    void (*reset_)() = nullptr;
    const char* (*journal_)() = nullptr;
    void (*failAt_)(const char*) = nullptr;
    void (*throwAt_)(const char*) = nullptr;
    void (*hold_)(int) = nullptr;
    void (*release_)() = nullptr;
    int (*holding_)() = nullptr;
    int (*live_)() = nullptr;
    HXTCreateJobFactoryFunction createJobFactory_ = nullptr;
};

// Copies a built library into the program folder as the SDK library.
void InstallSdkLibrary(const std::filesystem::path& programFolder, const std::filesystem::path& library);

}  // namespace vidmill::test
