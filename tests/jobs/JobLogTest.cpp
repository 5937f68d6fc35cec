#include "JobTestSupport.h"

#include "av/AvLibrary.h"
#include "av/AvLog.h"
#include "jobs/EncoderRegistry.h"
#include "jobs/JobLogSources.h"
#include "transcoder/PrepareTranscode.h"

#include <thread>

namespace vidmill::test {
namespace {

class JobLogSourcesTest : public JobTest {};

// A job claims the contexts of its parsed request from any thread, and everything
// logged on its worker thread; nothing else, and nothing once it let them go.
TEST_F(JobLogSourcesTest, ClaimsItsContextsAndItsWorkerThread) {
    TranscodeContext ctx;
    {
        std::lock_guard lock(TranscoderMutex());
        ::testing::internal::CaptureStderr();
        const int prepared =
            PrepareTranscode("vidmill -y -i \"" + Clips().clip + "\" -vcodec mpeg4 \"" + Path("out.avi") + "\"", ctx);
        ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(prepared, 0);
    }
    JobLogSources sources;
    sources.Collect(ctx);
    AVFormatContext* input = ctx.input_files.at(0).container.get();
    AVFormatContext* output = ctx.output_files.at(0).container.get();
    AVCodecContext* encoder = ctx.output_files.at(0).streams.at(0).encoder_context.get();
    AVCodecContext* decoder = ctx.input_files.at(0).streams.at(0).decoder_context.get();
    av::CodecContextPtr unrelated(avcodec_alloc_context3(nullptr));

    std::thread other([&] {
        EXPECT_TRUE(sources.Claims(input, av::kLogError));
        EXPECT_TRUE(sources.Claims(output, av::kLogError));
        EXPECT_TRUE(sources.Claims(output->pb, av::kLogError));
        EXPECT_TRUE(sources.Claims(encoder, av::kLogError));
        EXPECT_TRUE(sources.Claims(encoder->priv_data, av::kLogError));
        EXPECT_TRUE(sources.Claims(decoder, av::kLogError));
        EXPECT_FALSE(sources.Claims(unrelated.get(), av::kLogError));
        EXPECT_FALSE(sources.Claims(nullptr, av::kLogError));
    });
    other.join();
    std::thread worker([&] {
        JobLogSources::WorkerScope scope(sources);
        EXPECT_TRUE(sources.Claims(nullptr, av::kLogError));
        EXPECT_TRUE(sources.Claims(unrelated.get(), av::kLogError));
    });
    worker.join();

    sources.Clear();
    EXPECT_FALSE(sources.Claims(input, av::kLogError));
    EXPECT_FALSE(sources.Claims(encoder, av::kLogError));

    // A quiet job takes no library line, but the program's own messages still.
    ctx.log_level = av::kLogQuiet;
    sources.Collect(ctx);
    EXPECT_FALSE(sources.Claims(encoder, av::kLogError));
    EXPECT_TRUE(sources.Claims(encoder, av::kLogAlways));
}

// A job that sets its own log level (-loglevel, a number) gets its lines up to that
// level in its log, while the library's level, what is printed and the other jobs'
// logs stay as they were.
TEST_F(JobLogSourcesTest, AJobsOwnLogLevelGovernsOnlyItsOwnLog) {
    const std::string audio = " -acodec aac -ab 64k -ar 44100";
    EncoderRegistry registry(MakeEncoder);
    ::testing::internal::CaptureStderr();
    const int detailed =
        registry.CreateEncoder(MakeJob(Clips().clip, Path("detailed.mp4"), "-loglevel 32 -vcodec mpeg4" + audio));
    const int plain = registry.CreateEncoder(MakeJob(Clips().clip, Path("plain.mp4"), "-vcodec mpeg4" + audio));
    for (const int id : {detailed, plain}) {
        ASSERT_NE(registry.FindEncoder(id), nullptr);
        ASSERT_TRUE(WaitForEnd(*registry.FindEncoder(id)));
    }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(registry.FindEncoder(detailed)->State(), kEncoderCompleted);
    EXPECT_EQ(registry.FindEncoder(plain)->State(), kEncoderCompleted);

    // The AAC encoder reports its average quantiser at the info level when it closes.
    EXPECT_NE(log_.Of(detailed).find("Qavg: "), std::string::npos) << log_.Of(detailed);
    EXPECT_EQ(log_.Of(plain).find("Qavg: "), std::string::npos) << log_.Of(plain);
    EXPECT_EQ(printed.find("Qavg: "), std::string::npos) << printed;
    EXPECT_EQ(av::GetLogLevel(), av::kLogError);
}

}  // namespace
}  // namespace vidmill::test
