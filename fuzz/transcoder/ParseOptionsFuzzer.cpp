/*
 * Feeds arbitrary text through SplitArguments and ParseOptions without running a conversion. One
 * staging area lives for the whole process, so Reset runs before each parse and again after it,
 * and the second call also releases what a parse cut short by TranscodeAbort left behind. An abort
 * counts as a normal outcome.
 */
#include "av/AvLibrary.h"
#include "transcoder/MediaSetup.h"
#include "transcoder/OptionStaging.h"
#include "transcoder/ParseOptions.h"
#include "transcoder/SplitArguments.h"
#include "transcoder/TranscodeAbort.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One argument string per input: split, parsed into a staging area that only
// records file names, then released.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vidmill::OptionStaging* staging = [] {
        auto* s = new vidmill::OptionStaging();
        s->allow_files = false;
        return s;
    }();
    vidmill::av::SetLogLevel(vidmill::av::kLogQuiet);
    const std::string text = "fuzz " + std::string(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> args = vidmill::SplitArguments(text);
    try {
        staging->Reset();
        if (staging->CreateDefaults()) {
            vidmill::ParseOptions(*staging, args, &vidmill::CreateOutputFile);
        }
    } catch (const vidmill::TranscodeAbort&) {
    }
    staging->Reset();
    return 0;
}
