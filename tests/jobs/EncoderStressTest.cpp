#include "JobTestSupport.h"

#include "av/AvLibrary.h"
#include "jobs/EncoderRegistry.h"

#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

// Stop, pause, resume, start and remove in random order and at random times over
// several jobs (plain, split, DPG), while the jobs convert and log. Build with
// -DVIDMILL_SANITIZE=thread and set VIDMILL_STRESS_OPERATIONS (e.g. 5000) for a long
// run; the default keeps the suite fast.
namespace vidmill::test {
namespace {

int Operations() {
    const char* text = std::getenv("VIDMILL_STRESS_OPERATIONS");
    const int count = text != nullptr ? std::atoi(text) : 0;
    return count > 0 ? count : 300;
}

bool Ended(float progress) { return progress < 0.0f || progress > 100.0f; }

class EncoderStressTest : public JobTest {};

TEST_F(EncoderStressTest, RandomOperationsNeverDeadlockOrCrash) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    av::SetLogLevel(av::kLogInfo);  // many lines to route while the jobs run
    const std::string kinds[] = {"-vcodec mpeg4 -acodec libmp3lame -ab 64 ", "-vcodec mpeg4 -an -t 0.4 ",
                                 "-vcodec mpeg1video -r 20 -ar 32000 -s 128x96 -acodec mp2 -ab 64 "};
    const std::string extensions[] = {"avi", "avi", "dpg"};

    EncoderRegistry registry(MakeEncoder);
    std::vector<int> ids;
    int made = 0;
    const int operations = Operations();
    for (int i = 0; i < operations; ++i) {
        const int choice = static_cast<int>(random() % 10);
        if (ids.size() < 2 || (choice == 0 && ids.size() < 5)) {
            const size_t kind = random() % 3;
            const std::string output = Path("job" + std::to_string(made++) + "." + extensions[kind]);
            const int id = registry.CreateEncoder(MakeJob(Clips().clip, output, kinds[kind]));
            ASSERT_GT(id, 0);
            ids.push_back(id);
            continue;
        }
        const size_t slot = random() % ids.size();
        CEncoder& encoder = *registry.FindEncoder(ids[slot]);
        switch (choice) {
        case 1:
            ASSERT_EQ(registry.RemoveEncoder(ids[slot]), 0);
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(slot));
            break;
        case 2:
            encoder.Stop();
            EXPECT_EQ(encoder.State(), kEncoderStopped);
            EXPECT_TRUE(Ended(encoder.GetProgress()));
            break;
        case 3:
        case 4:
        case 5:
            encoder.Pause();
            break;
        case 6:
        case 7:
            encoder.Resume();
            break;
        default: {
            const float progress = encoder.GetProgress();
            EXPECT_TRUE(Ended(progress) || (progress >= 0.0f && progress <= 99.0f)) << progress;
            break;
        }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    }
    // Whatever is left is resumed and runs to its end, or is stopped by the registry.
    for (const int id : ids) {
        CEncoder& encoder = *registry.FindEncoder(id);
        encoder.Resume();
        if (random() % 2 == 0) {
            EXPECT_TRUE(WaitForEnd(encoder));
            EXPECT_TRUE(encoder.State() == kEncoderCompleted || encoder.State() == kEncoderStopped);
        }
    }
    registry.RemoveAllEncoders();
    av::SetLogLevel(av::kLogError);
}

}  // namespace
}  // namespace vidmill::test
