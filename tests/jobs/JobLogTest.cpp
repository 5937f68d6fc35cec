#include "JobTestSupport.h"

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
        EXPECT_TRUE(sources.Claims(input));
        EXPECT_TRUE(sources.Claims(output));
        EXPECT_TRUE(sources.Claims(output->pb));
        EXPECT_TRUE(sources.Claims(encoder));
        EXPECT_TRUE(sources.Claims(encoder->priv_data));
        EXPECT_TRUE(sources.Claims(decoder));
        EXPECT_FALSE(sources.Claims(unrelated.get()));
        EXPECT_FALSE(sources.Claims(nullptr));
    });
    other.join();
    std::thread worker([&] {
        JobLogSources::WorkerScope scope(sources);
        EXPECT_TRUE(sources.Claims(nullptr));
        EXPECT_TRUE(sources.Claims(unrelated.get()));
    });
    worker.join();

    sources.Clear();
    EXPECT_FALSE(sources.Claims(input));
    EXPECT_FALSE(sources.Claims(encoder));
}

}  // namespace
}  // namespace vidmill::test
