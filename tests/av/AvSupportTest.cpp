/*
 * Checks the program's thin layer over the FFmpeg libraries: error constants, the lock around
 * opening and closing codecs, and the routing of log lines. The lock test swaps in its own library
 * log callback to count complaints about missing locking and puts the program's callback back when
 * done. The routing test depends on that callback being in place, and collects routed lines in a
 * global list while stderr is captured. Log levels, router and callback are state of the whole
 * process, so each test restores what it changes.
 */
#include "av/AvError.h"
#include "av/AvLibrary.h"
#include "av/AvLog.h"
#include "av/CodecLock.h"
#include "av/Handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace vidmill::av {
namespace {

TEST(AvError, ConstantsMatchTheLibrary) {
    EXPECT_EQ(kErrorEof, AVERROR_EOF);
    EXPECT_EQ(kErrorInvalidData, AVERROR_INVALIDDATA);
    EXPECT_EQ(kErrorOptionNotFound, AVERROR_OPTION_NOT_FOUND);
    EXPECT_EQ(kErrorDemuxerNotFound, AVERROR_DEMUXER_NOT_FOUND);
    EXPECT_EQ(kErrorMuxerNotFound, AVERROR_MUXER_NOT_FOUND);
    EXPECT_EQ(ErrorFromErrno(ENOENT), AVERROR(ENOENT));
    EXPECT_EQ(kNoPts, AV_NOPTS_VALUE);
    // AVRational has no equality operator, so the time bases are compared by value; 0 means equal.
    EXPECT_EQ(av_cmp_q(kTimeBaseQ, AV_TIME_BASE_Q), 0);
    EXPECT_EQ(ErrorText(kErrorEof), "End of file");
    EXPECT_EQ(ErrorText(ErrorFromErrno(ENOENT)), std::strerror(ENOENT));
}

std::atomic<int> g_lock_complaints{0};

// Looks only at the raw format string, so the arguments are never read. It can be called from
// several encoder threads at once, hence the atomic counter.
void CountComplaints(void*, int, const char* fmt, va_list) {
    if (std::strstr(fmt, "insufficient thread locking") != nullptr) {
        ++g_lock_complaints;
    }
}

// Encoders opened and closed from several threads at once go through the
// lock one at a time.
TEST(CodecLock, SerialisesOpensAndCloses) {
    InitAvLibraries();
    av_log_set_callback(CountComplaints);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    ASSERT_NE(codec, nullptr);
    std::atomic<int> opened{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                // Each thread has its own context, so the only thing the threads contend for is
                // the library's opening and closing.
                CodecContextPtr ctx(avcodec_alloc_context3(codec));
                ctx->width = 64;
                ctx->height = 48;
                ctx->pix_fmt = AV_PIX_FMT_YUV420P;
                ctx->time_base = AVRational{1, 25};
                if (OpenCodecContext(ctx.get(), codec, nullptr) == 0) {
                    ++opened;
                }
                FreeCodecContext(ctx);
                // Freeing also clears the caller's pointer, so the smart pointer has nothing left
                // to free at the end of the loop body.
                EXPECT_EQ(ctx, nullptr);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    av_log_set_callback(LogCallback);
    // 4 threads times 10 rounds: every open must succeed, or the absence of complaints would prove
    // little.
    EXPECT_EQ(opened, 40);
    EXPECT_EQ(g_lock_complaints, 0);
}

std::mutex g_routed_mutex;
// The source is compared by address, so the expected lines must be built while the context is
// still alive.
struct RoutedLine {
    const void* source;
    int level;
    std::string text;
    bool operator==(const RoutedLine&) const = default;
};
std::vector<RoutedLine> g_routed;

void Collect(const void* source, int level, const char* line) {
    std::lock_guard lock(g_routed_mutex);
    g_routed.push_back({source, level, line});
}

// Library lines at or below the route level (the library level, or the job's own)
// reach the router with their logging object and level, formatted; lines at or below
// the library level are printed. The program's own messages are always routed; no
// line is routed while no router is installed.
TEST(AvLog, RoutesLinesWithinTheRouteLevelAndPrintsThoseWithinTheLibraryLevel) {
    InitAvLibraries();
    const int level = GetLogLevel();
    // Numerically higher levels are more detailed: with the limit at warning, errors and warnings
    // pass and info does not.
    SetLogLevel(kLogWarning);
    SetLogRouter(Collect);
    // The context is never opened; it only serves as a logging object whose address the router
    // should receive.
    CodecContextPtr ctx(avcodec_alloc_context3(nullptr));
    ::testing::internal::CaptureStderr();
    av_log(ctx.get(), AV_LOG_ERROR, "error %d\n", 7);
    av_log(ctx.get(), AV_LOG_WARNING, "warning\n");
    av_log(ctx.get(), AV_LOG_INFO, "info\n");
    // A job's own route level can be wider than the library level: the info line is now routed but
    // still not printed, while debug lies beyond both.
    SetRouteLevel(kLogInfo);
    av_log(ctx.get(), AV_LOG_INFO, "info for a job\n");
    av_log(ctx.get(), AV_LOG_DEBUG, "debug\n");
    // It can also be narrower: even an error is no longer routed, yet the program's own message on
    // the next lines still is.
    SetRouteLevel(kLogQuiet);
    av_log(ctx.get(), AV_LOG_ERROR, "error of a quiet job\n");
    RouteLogLine(nullptr, kLogAlways, "a message of our own\n");
    // Without a job level the library level applies again, so this info line is dropped.
    SetRouteLevel(std::nullopt);
    av_log(ctx.get(), AV_LOG_INFO, "info again\n");
    SetLogRouter(nullptr);
    av_log(ctx.get(), AV_LOG_ERROR, "unrouted\n");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    SetLogLevel(level);

    // Four of the nine lines are expected, in the order they were sent, with "%d" already replaced
    // by 7.
    const std::vector<RoutedLine> expected{{ctx.get(), kLogError, "error 7\n"},
                                           {ctx.get(), kLogWarning, "warning\n"},
                                           {ctx.get(), kLogInfo, "info for a job\n"},
                                           {nullptr, kLogAlways, "a message of our own\n"}};
    EXPECT_EQ(g_routed, expected);
    EXPECT_NE(printed.find("warning"), std::string::npos) << printed;
    // None of the info lines may be printed, including the one that was routed.
    EXPECT_EQ(printed.find("info"), std::string::npos) << printed;
}

}  // namespace
}  // namespace vidmill::av
