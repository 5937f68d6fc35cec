// vidmill-transcode: runs one transcoder request given as command-line
// arguments, in the dialect of the transcoder's argument strings, e.g.
//   vidmill-transcode -y -i in.mp4 -vcodec mpeg4 -b 768 -s 640x360 out.avi
// Exit status: 0 converted, 1 the arguments were refused, 2 the conversion
// was refused or failed.

#include "ConsoleHost.h"
#include "ToolHelp.h"
#include "app/Settings.h"
#include "av/AvLibrary.h"
#include "av/LibraryVersions.h"
#include "transcoder/PrepareTranscode.h"
#include "transcoder/RunTranscode.h"
#include "transcoder/TranscodeAbort.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kConverted = 0;
constexpr int kBadArguments = 1;
constexpr int kFailed = 2;

// Joins the arguments into one argument string, each in double quotes (the
// string has no escape character, so an argument may not contain one).
bool JoinArguments(int argc, char** argv, std::string& text) {
    text = "vidmill-transcode";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.find('"') != std::string::npos) {
            std::fprintf(stderr, "Argument %d contains a double quote, which argument strings cannot carry\n", i);
            return false;
        }
        text += " \"" + arg + "\"";
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: vidmill-transcode [options] [-i input]... output (-h lists the options)\n", stderr);
        return kBadArguments;
    }
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(vidmill::ToolHelp().c_str(), stdout);
        return kConverted;
    }
    if (argc == 2 && (std::strcmp(argv[1], "-version") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        std::fputs(vidmill::av::VersionText("vidmill-transcode", vidmill::kProgramVersion).c_str(), stdout);
        return kConverted;
    }
    std::string text;
    if (!JoinArguments(argc, argv, text)) {
        return kBadArguments;
    }
    vidmill::av::InitAvLibraries();
    auto ctx = std::make_unique<vidmill::TranscodeContext>();
    const int prepared = vidmill::PrepareTranscode(text, *ctx);
    if (prepared == vidmill::kRefusedArguments) {
        return kBadArguments;
    }
    if (prepared < 0) {
        return kFailed;  // an input or output the conversion cannot use
    }
    // The only job of this process: its log level is the process's.
    if (ctx->log_level) {
        vidmill::av::SetLogLevel(*ctx->log_level);
    }
    vidmill::ConsoleHost host;
    int result = 0;
    try {
        result = vidmill::RunTranscode(*ctx, host);
        host.FinishLine();
        vidmill::CleanupTranscode(*ctx, host, false);
    } catch (const vidmill::TranscodeAbort&) {
        host.FinishLine();
        vidmill::CleanupTranscode(*ctx, host, false);
        return kFailed;
    }
    return result < 0 ? kFailed : kConverted;
}
