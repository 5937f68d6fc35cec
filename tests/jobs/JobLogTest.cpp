#include "JobTestSupport.h"

#include "av/AvLibrary.h"
#include "av/AvLog.h"
#include "jobs/EncoderRegistry.h"


namespace vidmill::test {
namespace {

class JobLogTest : public JobTest {};

// A job that sets its own log level (-loglevel, a number) gets its lines up to that
// level in its log, while the library's level, what is printed and the other jobs'
// logs stay as they were. Each job's lines, its library's included, come from its
// worker.
TEST_F(JobLogTest, AJobsOwnLogLevelGovernsOnlyItsOwnLog) {
    const std::string audio = " -acodec aac -ab 64k -ar 44100";
    EncoderRegistry registry;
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
