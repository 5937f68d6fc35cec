#include "jobs/HelixJobSetup.h"
#include "jobs/HelixLibrary.h"
#include "jobs/HxtPtr.h"
#include "jobs/SampleEventSink.h"
#include "transcoder/PrepareTranscode.h"

#include "HelixStandIn.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// The parts of the RealMedia set-up, driven directly against the stand-in SDK.
namespace vidmill::test {
namespace {

// The progress starts at 3 so that the first event, which must leave it alone, can be told from
// one that sets it to 0.
TEST(SampleEventSink, MapsTheTwoPassesOntoOneProgressAndCountsItsReferences) {
    std::atomic<float> progress{3.0f};
    // Made with a plain new because the sink deletes itself on its last Release. Its count starts
    // at 0, so the first AddRef gives 1.
    auto* sink = new CSampleEventSink(progress, nullptr);
    EXPECT_EQ(sink->AddRef(), 1u);

    // The first pass covers 0 to 45 and the second 45 to 99.5: 50 gives 50 x 0.45 = 22.5 in the
    // first and 45 + 50 x 0.545 = 72.25 in the second. The rows share one progress, so an event
    // without a value, or of a type the sink does not handle, must show the number of the row
    // before it.
    const struct {
        uint32_t type;
        int value;  // -1: no value
        float progress;
    } events[] = {
        {kHxtEventEncodingStarted, -1, 3.0f}, {kHxtEventFirstPassProgress, 0, 0.0f},
        {kHxtEventFirstPassProgress, 50, 22.5f}, {kHxtEventFirstPassProgress, 100, 45.0f},
        {kHxtEventFirstPassProgress, -1, 45.0f}, {kHxtEventSecondPassProgress, 0, 45.0f},
        {kHxtEventSecondPassProgress, 50, 72.25f}, {kHxtEventSecondPassProgress, 100, 99.5f},
        {3, 10, 99.5f},
    };
    for (const auto& e : events) {
        const uint32_t value = static_cast<uint32_t>(e.value);
        EXPECT_EQ(sink->HandleEvent(e.type, e.value < 0 ? nullptr : &value, nullptr, nullptr), kHxtOk);
        EXPECT_FLOAT_EQ(progress, e.progress) << "event " << e.type << " value " << e.value;
    }

    void* answered = nullptr;
    EXPECT_EQ(sink->QueryInterface(HxtInterfaceId::kEventSink, nullptr), kHxtInvalidPointer);
    EXPECT_EQ(sink->QueryInterface(HxtInterfaceId::kUnknown, &answered), kHxtFail);
    EXPECT_EQ(answered, nullptr);
    EXPECT_EQ(sink->QueryInterface(HxtInterfaceId::kEventSink, &answered), kHxtOk);
    // The pointer handed out carries a reference of its own, so the count is now 2 and the two
    // releases below give 1 and 0.
    EXPECT_EQ(answered, static_cast<IHXTEventSink*>(sink));
    EXPECT_EQ(sink->Release(), 1u);
    EXPECT_EQ(sink->Release(), 0u);  // deleted here (the address sanitizer sees a second delete)
}

TEST(HelixSearchPath, FourEntriesOfTheSdkFolderEndedByAnEmptyOne) {
    const std::string block = HelixSearchPathBlock("/opt/vm/helixsdk/");
    // The lengths are given because a string made from a plain literal would stop at the first
    // zero byte. Each one includes that byte: "DT_Plugins=/opt/vm/helixsdk/plugins" has 35
    // characters and is taken with 36. The single zero at the end is the empty entry that closes
    // the list.
    const std::string expected = std::string("DT_Plugins=/opt/vm/helixsdk/plugins\0", 36) +
                                 std::string("DT_Codecs=/opt/vm/helixsdk/codecs\0", 34) +
                                 std::string("DT_EncSDK=/opt/vm/helixsdk/tools\0", 33) +
                                 std::string("DT_Common=/opt/vm/helixsdk/common\0", 34) + std::string(1, '\0');
    EXPECT_EQ(block, expected);
}

HelixSettings ParseSettings(const std::string& options) {
    HelixSettings settings;
    // A failed parse is reported together with its options, but the function still returns the
    // settings and the test goes on.
    EXPECT_EQ(PrepareHelixSettings("vidmill " + options, settings), 0) << options;
    return settings;
}

// A stand-in SDK factory and job to run single set-up steps on.
class HelixSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sdk_.createJobFactory()(factory_.Out()), kHxtOk);
        ASSERT_EQ(factory_->CreateJob(job_.Out()), kHxtOk);
    }
    void TearDown() override {
        // The job goes before the factory that made it, and both before the count, which would
        // otherwise include them.
        job_.Reset();
        factory_.Reset();
        EXPECT_EQ(sdk_.LiveObjects(), 0);
    }

    // The order of the members matters: sdk_ needs the folder's path when it is made, and the two
    // pointers are destroyed before the SDK their objects come from.
    TempDir program_;
    StandInSdk sdk_{program_.path()};
    HxtPtr<IHXTClassFactory> factory_;
    HxtPtr<IHXTEncodingJob> job_;
};

TEST_F(HelixSetupTest, TheSizeLimitRollsTheOutputOverElseTheRecordingTime) {
    // 307200 bytes of the "-fs" size are held back: 1000000 - 307200 = 692800. What is left must
    // be more than 1024 to count, so 308225 gives 1025 but 308224 gives no limit. A time must
    // likewise be more than 1000 microseconds, so 0.002 s is the first row that gives 2 ms. A size
    // limit that counts wins over the time; one that does not lets the time through, as with "-fs
    // 308224 -t 600".
    const struct {
        const char* options;
        const char* roll;  // the destination's roll property; empty: none
    } cases[] = {
        {"-fs 1000000", "destination.SetUInt destinationRollSize=692800"},
        {"-t 600", "destination.SetTime destinationRollTime=600000 ms"},
        {"-fs 1000000 -t 600", "destination.SetUInt destinationRollSize=692800"},
        {"-fs 308225", "destination.SetUInt destinationRollSize=1025"},
        {"-fs 308224", ""},  // 1024 bytes are no limit
        {"-fs 308224 -t 600", "destination.SetTime destinationRollTime=600000 ms"},
        {"-fs 1000", ""},    // below the reserve: no limit at all
        {"-t 0.001", ""},    // 1000 microseconds are no limit
        {"-t 0.002", "destination.SetTime destinationRollTime=2 ms"},
        {"-vb 750", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        HxtPtr<IHXTEncodingJob> job;
        ASSERT_EQ(factory_->CreateJob(job.Out()), kHxtOk);
        const size_t before = sdk_.Journal().size();
        ASSERT_EQ(SetUpOutput(*factory_.Get(), *job.Get(), "/videos/out/clip.rmvb", ParseSettings(c.options)), kHxtOk);
        const std::vector<std::string> journal = sdk_.Journal();
        std::vector<std::string> destination;
        for (size_t i = before; i < journal.size(); ++i) {
            // Keeps the calls made on the destination itself; "output1.AddDestination" does not
            // start this way and is left out.
            if (journal[i].starts_with("destination.")) {
                destination.push_back(journal[i]);
            }
        }
        std::vector<std::string> expected = {"destination.SetUInt writeSize=131072",
                                             "destination.SetString tempDir=/videos/out/"};
        if (*c.roll != '\0') {
            expected.push_back(c.roll);
        }
        EXPECT_EQ(destination, expected);
    }
}

TEST_F(HelixSetupTest, TheAudienceIsChosenByPlatformAndVideoBitRateWithoutRegardToCase) {
    // The audience is named by platform and bit rate, platform 0 being "computer" and 1 "mobile",
    // and the rate may come from "-b" or "-vb". The names in capitals match as well. No audience
    // has 300, and the step then still succeeds without adding one.
    const struct {
        const char* options;
        const char* audience;  // the one added; empty: none matches
    } cases[] = {
        {"-b 450 -rv40_platform 1", "MOBILE - 450"},
        {"-b 450 -rv40_platform 0", "Computer - 450"},
        {"-vb 750 -rv40_platform 0", "computer - 750"},
        {"-vb 256 -rv40_platform 1", "mobile - 256"},
        {"-b 300 -rv40_platform 0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        HxtPtr<IHXTEncodingJob> job;
        HxtPtr<IHXTOutput> output;
        HxtPtr<IHXTMediaProfile> profile;
        ASSERT_EQ(factory_->CreateJob(job.Out()), kHxtOk);
        ASSERT_EQ(factory_->BuildOutput(output.Out()), kHxtOk);
        ASSERT_EQ(job->AddOutput(output.Get()), kHxtOk);
        // The step takes the profile from the job's first output, so one has to be attached there
        // beforehand.
        ASSERT_EQ(factory_->BuildMediaProfile(profile.Out()), kHxtOk);
        ASSERT_EQ(output->SetMediaProfile(profile.Get()), kHxtOk);
        const size_t before = sdk_.Lines("AddAudience").size();
        ASSERT_EQ(SetUpAudiences(*factory_.Get(), *job.Get(), sdk_.folder() + "audiences", ParseSettings(c.options)),
                  kHxtOk);
        std::vector<std::string> added = sdk_.Lines("AddAudience");
        // Drops the audiences added by earlier rows, as Lines() searches the whole journal.
        added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(before));
        if (*c.audience == '\0') {
            EXPECT_TRUE(added.empty());
            EXPECT_EQ(profile->GetAudienceCount(), 0u);
        } else {
            EXPECT_EQ(added, std::vector<std::string>{std::string("profile.AddAudience ") + c.audience});
            // Its video stream is tuned for start-up and key frames; every stream for quality.
            const std::string name = c.audience;
            // Three calls on the video stream: start-up latency, key frame interval and
            // complexity. These counts take in the whole journal, which works only because no
            // audience name is used by two rows.
            EXPECT_EQ(sdk_.Lines(name + "/videoStream.").size(), 3u);
            EXPECT_EQ(sdk_.Lines(name + "/audioStream.").size(), 1u);
            EXPECT_EQ(sdk_.Lines(name + "/videoStream.SetDouble maxStartupLatency=4.0").size(), 1u);
            EXPECT_EQ(sdk_.Lines(name + "/videoStream.SetDouble maxKeyFrameInterval=8.0").size(), 1u);
            EXPECT_EQ(sdk_.Lines(name + "/audioStream.SetString encodingComplexity=high").size(), 1u);
        }
    }
    // A folder without audience files refuses to load.
    HxtPtr<IHXTEncodingJob> job;
    HxtPtr<IHXTOutput> output;
    ASSERT_EQ(factory_->CreateJob(job.Out()), kHxtOk);
    ASSERT_EQ(factory_->BuildOutput(output.Out()), kHxtOk);
    ASSERT_EQ(job->AddOutput(output.Get()), kHxtOk);
    // SetUpModes builds the media profile and attaches it to the output, so the audience step gets
    // as far as loading the folder.
    ASSERT_EQ(SetUpModes(*factory_.Get(), *job.Get(), HelixModes{}), kHxtOk);
    EXPECT_LT(SetUpAudiences(*factory_.Get(), *job.Get(), program_.folder() + "no-audiences", HelixSettings{}), 0);
}

TEST_F(HelixSetupTest, ModesAreSetInTheirOrderWithDisableAudioLast) {
    // The first flag disables video and the third disables audio. The calls come in a fixed order:
    // "disableVideo" if set, the chosen video mode, "disableAudio" if set, then the audio mode.
    // The audio mode is set even when the sound is disabled.
    const struct {
        const char* label;
        HelixModes modes;
        std::vector<std::string> expected;
    } cases[] = {
        {"plain", {}, {"profile.SetString videoMode=normal", "profile.SetString audioMode=music"}},
        {"without sound",
         {false, HelixModes::kVideoNormal, true, HelixModes::kAudioMusic},
         {"profile.SetString videoMode=normal", "profile.SetString videoMode=disableAudio",
          "profile.SetString audioMode=music"}},
        {"without picture",
         {true, HelixModes::kVideoSharp, false, HelixModes::kAudioVoice},
         {"profile.SetString videoMode=disableVideo", "profile.SetString videoMode=sharp",
          "profile.SetString audioMode=voice"}},
        {"smooth slideshow of nothing",
         {true, HelixModes::kVideoSlideshow, true, HelixModes::kAudioMusic},
         {"profile.SetString videoMode=disableVideo", "profile.SetString videoMode=slideshow",
          "profile.SetString videoMode=disableAudio", "profile.SetString audioMode=music"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HxtPtr<IHXTEncodingJob> job;
        HxtPtr<IHXTOutput> output;
        ASSERT_EQ(factory_->CreateJob(job.Out()), kHxtOk);
        ASSERT_EQ(factory_->BuildOutput(output.Out()), kHxtOk);
        ASSERT_EQ(job->AddOutput(output.Get()), kHxtOk);
        const size_t before = sdk_.Lines("profile.SetString").size();
        ASSERT_EQ(SetUpModes(*factory_.Get(), *job.Get(), c.modes), kHxtOk);
        std::vector<std::string> modes = sdk_.Lines("profile.SetString");
        modes.erase(modes.begin(), modes.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(modes, c.expected);
    }
}

TEST_F(HelixSetupTest, AFailingCallEndsTheStepWithItsResult) {
    sdk_.FailAt("destination.SetString");
    // The size option matters here: it would give a roll size of 692800 after the refused call.
    // Without it, the check for a missing roll size would pass whatever the step did.
    EXPECT_EQ(SetUpOutput(*factory_.Get(), *job_.Get(), "/videos/clip.rm", ParseSettings("-fs 1000000")), kHxtFail);
    // Nothing after the refused call was asked for.
    EXPECT_TRUE(sdk_.Lines("destinationRollSize").empty());
    EXPECT_TRUE(sdk_.Lines("AddDestination").empty());
}

}  // namespace
}  // namespace vidmill::test
