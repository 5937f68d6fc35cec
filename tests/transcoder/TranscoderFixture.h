#pragma once

#include "TempDir.h"
#include "transcoder/OptionStaging.h"
#include "transcoder/PrepareTranscode.h"
#include "transcoder/TranscodeContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vidmill::test {

// Generated inputs shared by every transcoder test (made once per run).
struct SharedClips {
    std::string pal_mp4;       // 160x120, 25 fps, MPEG-4 + AAC, 2 s
    std::string ntsc_avi;      // 160x120, 29.97 fps, MPEG-4 + MP3, 2 s
    std::string audio_wav;     // 1 s of PCM tone, no video
    std::string wide_mp4;      // 192x108 (16:9), 25 fps, one key frame, MPEG-4 + AAC, 2 s
};
const SharedClips& Clips();

struct ParseOutcome {
    int result = 0;
    std::string errors;  // standard error of the parse
    std::unique_ptr<TranscodeContext> ctx = std::make_unique<TranscodeContext>();
};

class TranscoderTest : public ::testing::Test {
protected:
    // The library's own log lines would mix with the transcoder's messages.
    void SetUp() override;

    // Runs PrepareTranscode on "vidmill -y -i <input> <options> <output>";
    // the output is a file name inside the test's folder.
    ParseOutcome Prepare(const std::string& options, const std::string& output_name,
                         const std::string& input = Clips().pal_mp4);
    // Runs PrepareTranscode on the text as given (the program name included).
    ParseOutcome PrepareText(const std::string& text);

    std::string Out(const std::string& name) const { return "\"" + (dir_ / name).string() + "\""; }

    TempDir dir_;
    OptionStaging staging_;
};

// The first output stream of the given type, or null.
OutputStreamSetup* FindStream(TranscodeContext& ctx, AVMediaType type, size_t file = 0);

// A private option of an encoder context read back as text.
std::string PrivateOption(AVCodecContext* enc, const char* name);
int64_t MuxerOption(AVFormatContext* oc, const char* name);

}  // namespace vidmill::test
