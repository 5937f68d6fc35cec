#include "app/ProgramFolder.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CommandComposition.h"
#include "jobs/HelixEncoder.h"
#include "jobs/HelixJobSetup.h"
#include "jobs/VideoManager.h"

#include "HelixStandIn.h"
#include "JobTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// RealMedia jobs through the encoder registry against the stand-in producer SDK, placed
// where the program looks for it: "helixsdk/" in the program folder.
namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The first place of a line in the list; the list's size when it is not there.
size_t PlaceOf(const std::vector<std::string>& lines, const std::string& line) {
    // Only the first match counts, so a line that occurs twice, such as "job.GetOutput 0", is
    // known by its earlier place alone.
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Every line of a step comes after every line of the step before it; the lines of one
// step may come in any order among themselves.
void ExpectSteps(const std::vector<std::string>& lines, const std::vector<std::vector<std::string>>& steps) {
    // Only neighbouring steps are compared; the order of the whole chain follows from that as long
    // as no step is empty. A list of fewer than two steps checks nothing.
    for (size_t step = 1; step < steps.size(); ++step) {
        for (const std::string& before : steps[step - 1]) {
            for (const std::string& after : steps[step]) {
                const size_t first = PlaceOf(lines, before);
                const size_t then = PlaceOf(lines, after);
                // A line that is missing has the list's size as its place, which would pass as
                // "later" than a line that is there. Both places are therefore checked against the
                // size too.
                EXPECT_TRUE(first < lines.size() && then < lines.size() && first < then)
                    << "\"" << before << "\" (at " << first << ") before \"" << after << "\" (at " << then << ")";
            }
        }
    }
}

// Gives each test its own program folder and encoder registry, so an SDK installed by one test is
// not found by the next.
class HelixEncoderTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        // Has to come before a job starts, because the encoder looks for "helixsdk/" under this
        // folder when it runs.
        SetProgramFolder(program_.path());
    }
    // The program folder is set outside the fixture and would outlive it, so it is reset here,
    // before program_ is destroyed.
    void TearDown() override { SetProgramFolder(""); }

    // Starts the job, waits for its end and gives its encoder (still registered).
    CEncoder& Convert(const EncoderJob& job) { return ConvertJob(registry_, job); }
    // Returns while the job may still be running, so a test can act on it in the middle of the
    // encoding. The cast to a reference throws std::bad_cast if the registry made another kind of
    // encoder, which fails the test at once.
    CHelixEncoder& Start(const EncoderJob& job) {
        CEncoder& encoder = StartJob(registry_, job);
        return dynamic_cast<CHelixEncoder&>(encoder);
    }

    // Declared before the registry so that it is destroyed after it: encoders still registered at
    // the end of a test go while the program folder exists.
    TempDir program_;
    EncoderRegistry registry_{MakeEncoder};
};

// Checks one complete job in three ways: the calls made are the listed ones, each as often as
// listed; the calls that depend on each other come in the right order; and the objects are
// released in the right order at the end.
TEST_F(HelixEncoderTest, DrivesTheSdkInItsOrderAndCompletes) {
    const StandInSdk sdk(program_.path());
    const std::string output = Path("clip.rmvb");
    CHelixEncoder& encoder = Start(MakeJob(Clips().clip, output, "-s 96x72 -vb 750 -ab 44 -ar 44100 -ac 2 -rv40_platform 0"));
    // The input plug-in gets this text as its file name instead of the clip's path. It is known
    // only at run time, so it is read from the encoder and put into the expected calls below.
    const std::string address = ReaderAddressText(encoder);
    ASSERT_TRUE(WaitForEnd(encoder));
    EXPECT_EQ(encoder.State(), kEncoderCompleted) << log_.OfProcess();
    EXPECT_EQ(encoder.GetProgress(), kProgressCompleted);
    EXPECT_TRUE(Contains(log_.OfProcess(), "Encoding started..\n")) << log_.OfProcess();

    const std::string sdk_folder = sdk.folder();
    std::vector<std::string> calls = sdk.Calls();
    // The pictures the input plug-in read come at the options' size.
    const auto read = std::find_if(calls.begin(), calls.end(), [](const std::string& l) { return l.starts_with("read "); });
    // Guards the uses of the iterator below, which would be undefined if no such line had been
    // logged.
    ASSERT_NE(read, calls.end());
    EXPECT_TRUE(Contains(*read, " pictures of 96x72, ")) << *read;
    // substr(5) skips "read ", and stoi stops at the first character after the number. 2.5 s at 25
    // pictures a second make 62.5, so the limit of 60 leaves room for a few pictures lost at the
    // ends.
    EXPECT_GE(std::stoi(read->substr(5)), 60) << *read;  // 2.5 s at 25 pictures a second
    // This line's picture count may vary, so it is taken out before the exact comparison. The
    // iterator is invalid from here on.
    calls.erase(read);
    // Written in one possible order, which is not itself required. The first entry is used again
    // as expected[0] in the chains below, so it has to stay first.
    const std::vector<std::string> expected = {
        "SetDLLAccessPath DT_Plugins=" + sdk_folder + "plugins|DT_Codecs=" + sdk_folder + "codecs|DT_EncSDK=" +
            sdk_folder + "tools|DT_Common=" + sdk_folder + "common",
        "HXTCreateJobFactory",
        "factory.CreateJob",
        "job.GetEventManager",
        "events.Subscribe",
        "factory.CreatePropertyBag bag1",
        "bag1.SetString pluginName=sorvel-ffmpeg-helix-plugin",
        "bag1.SetString pluginType=avFileInput",
        "bag1.SetString filename=" + address,
        "factory.BuildInput bag1",
        "job.SetInput input",
        "job.GetInput",
        "input.GetBool hasVideo",
        "input.GetBool hasAudio",
        "factory.CreatePropertyBag bag2",
        "bag2.SetString pluginType=blackLevelPrefilter",
        "bag2.SetString pluginName=rn-prefilter-blacklevel",
        "factory.BuildPrefilter bag2",
        "input.AddPrefilter prefilter1",
        "factory.CreatePropertyBag bag3",
        "bag3.SetString pluginType=audioGainPrefilter",
        "bag3.SetString pluginName=rn-prefilter-audiogain",
        "factory.BuildPrefilter bag3",
        "prefilter2.SetDouble gain=6.0",
        "input.AddPrefilter prefilter2",
        "factory.BuildOutput",
        "job.AddOutput output1",
        "factory.CreatePropertyBag bag4",
        "bag4.SetString pluginType=fileDestination",
        "bag4.SetString pluginName=rn-file-realmedia",
        "bag4.SetString filename=" + Path(".clip.partial.rmvb"),
        "factory.BuildDestination bag4",
        "destination.SetUInt writeSize=131072",
        "destination.SetString tempDir=" + dir_.folder(),
        "output1.AddDestination destination",
        "job.GetOutput 0",
        "factory.BuildMediaProfile",
        "output1.SetMediaProfile profile",
        "profile.SetString videoMode=normal",
        "profile.SetString audioMode=music",
        "job.GetOutput 0",
        "output1.GetMediaProfile",
        "factory.CreateAudienceEnumerator",
        "audiences.Load " + sdk_folder + "audiences",
        "profile.AddAudience computer - 750",
        "computer - 750/videoStream.SetDouble maxStartupLatency=4.0",
        "computer - 750/videoStream.SetDouble maxKeyFrameInterval=8.0",
        "computer - 750/videoStream.SetString encodingComplexity=high",
        "computer - 750/audioStream.SetString encodingComplexity=high",
        "job.SetBool enableTwoPass=true",
        "job.StartEncoding",
        "events.Unsubscribe",
    };
    // Every call is made, as often as listed; the order among them is free but for
    // what the SDK needs.
    std::vector<std::string> made = calls;
    std::vector<std::string> listed = expected;
    // Sorting both lists compares them without order but with repeats: "job.GetOutput 0" must
    // occur exactly twice, and an extra or missing call fails. The list calls itself stays
    // unsorted for the order checks that follow.
    std::sort(made.begin(), made.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(made, listed);
    // The whole set-up before the encoding, the unsubscription right after it.
    ASSERT_GE(calls.size(), 2u);
    // The size check above keeps size() - 2 from wrapping round on a short list.
    EXPECT_EQ(calls[calls.size() - 2], "job.StartEncoding");
    EXPECT_EQ(calls.back(), "events.Unsubscribe");
    const std::string computer = "computer - 750/";
    // Each entry is a chain of steps for ExpectSteps. Chains that name the same call are tied
    // together there: "input.AddPrefilter prefilter1" must follow both job.GetInput and the
    // building from bag2. Calls that share no chain, such as the filling of bag2 and bag3, may
    // come in either order.
    const std::vector<std::vector<std::vector<std::string>>> orders = {
        // The library's folders, then its factory, the job it makes and the job's events.
        {{expected[0]}, {"HXTCreateJobFactory"}, {"factory.CreateJob"}, {"job.GetEventManager"}, {"events.Subscribe"}},
        // A bag is filled before it builds its part, a part built before it is put in place.
        {{"factory.CreatePropertyBag bag1"},
         {"bag1.SetString pluginName=sorvel-ffmpeg-helix-plugin", "bag1.SetString pluginType=avFileInput",
          "bag1.SetString filename=" + address},
         {"factory.BuildInput bag1"},
         {"job.SetInput input"},
         {"job.GetInput"},
         {"input.GetBool hasVideo", "input.GetBool hasAudio", "input.AddPrefilter prefilter1",
          "input.AddPrefilter prefilter2"}},
        {{"factory.CreatePropertyBag bag2"},
         {"bag2.SetString pluginType=blackLevelPrefilter", "bag2.SetString pluginName=rn-prefilter-blacklevel"},
         {"factory.BuildPrefilter bag2"},
         {"input.AddPrefilter prefilter1"}},
        {{"factory.CreatePropertyBag bag3"},
         {"bag3.SetString pluginType=audioGainPrefilter", "bag3.SetString pluginName=rn-prefilter-audiogain"},
         {"factory.BuildPrefilter bag3"},
         {"prefilter2.SetDouble gain=6.0", "input.AddPrefilter prefilter2"}},
        {{"factory.BuildOutput"}, {"job.AddOutput output1"}, {"output1.AddDestination destination"}},
        {{"factory.CreatePropertyBag bag4"},
         {"bag4.SetString pluginType=fileDestination", "bag4.SetString pluginName=rn-file-realmedia",
          "bag4.SetString filename=" + Path(".clip.partial.rmvb")},
         {"factory.BuildDestination bag4"},
         {"destination.SetUInt writeSize=131072", "destination.SetString tempDir=" + dir_.folder(),
          "output1.AddDestination destination"}},
        // The profile is the output's before it is set up and gets its audience.
        {{"factory.BuildMediaProfile", "job.AddOutput output1"},
         {"output1.SetMediaProfile profile"},
         {"profile.SetString videoMode=normal", "profile.SetString audioMode=music", "output1.GetMediaProfile"},
         {"profile.AddAudience computer - 750"},
         {computer + "videoStream.SetDouble maxStartupLatency=4.0",
          computer + "videoStream.SetDouble maxKeyFrameInterval=8.0",
          computer + "videoStream.SetString encodingComplexity=high",
          computer + "audioStream.SetString encodingComplexity=high"}},
        {{"factory.CreateAudienceEnumerator"}, {"audiences.Load " + sdk_folder + "audiences"},
         {"profile.AddAudience computer - 750"}},
    };
    for (const auto& steps : orders) {
        ExpectSteps(calls, steps);
    }

    // Progress events rise through both passes; everything is released, in the reverse
    // of its making: the events unsubscribed first, the job before the factory, the
    // factory last; and the destination got its file.
    const std::vector<std::string> journal = sdk.Journal();
    // The journal holds more than Calls(): the releases and the events are in it too, so its last
    // line is the factory's release and not the unsubscription.
    EXPECT_EQ(journal.back(), "factory released");
    // The job and its events may be released in either order, but both after the unsubscription
    // and before the factory.
    ExpectSteps(journal, {{"events.Unsubscribe"}, {"job released", "events released"}, {"factory released"}});
    EXPECT_EQ(sdk.LiveObjects(), 0);
    EXPECT_GE(sdk.Lines("event 7 ").size(), 3u);
    EXPECT_EQ(sdk.Lines("event 6 ").size(), 5u);
    EXPECT_EQ(sdk.Lines("event 0").size(), 1u);
    // The SDK was told to write ".clip.partial.rmvb", so finding its data under the requested name
    // shows that the finished file got its final name.
    EXPECT_TRUE(ReadFileBytes(output).starts_with("stand-in RealMedia 96x72 "));
}

TEST_F(HelixEncoderTest, WithoutSoundTheLastVideoModeDisablesAudioAndWithoutPictureTheFirstDisablesVideo) {
    const StandInSdk sdk(program_.path());
    const CEncoder& encoder = Convert(MakeJob(Clips().clip, Path("mute.rm"), "-vb 256 -an -rv40_platform 1"));
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    // Lines() finds the text anywhere in a line. Comparing the whole list also checks the order:
    // "disableAudio" has to be set after "normal".
    EXPECT_EQ(sdk.Lines("videoMode="),
              (std::vector<std::string>{"profile.SetString videoMode=normal", "profile.SetString videoMode=disableAudio"}));
    // Platform 1 with 256 selects the "mobile" audience, where platform 0 with 750 selects
    // "computer - 750" in the test above.
    EXPECT_EQ(sdk.Lines("AddAudience"), std::vector<std::string>{"profile.AddAudience mobile - 256"});
    // A source without sound gets no audio-gain prefilter.
    const CEncoder& silent = Convert(MakeJob(Clips().silent, Path("silent.rm"), "-vb 256"));
    EXPECT_EQ(silent.State(), kEncoderCompleted);
    // The one gain prefilter comes from the first job: its source has sound, and "-an" does not
    // keep the prefilter away. Black level counts two, one for each job so far.
    EXPECT_EQ(sdk.Lines("rn-prefilter-audiogain").size(), 1u);
    EXPECT_EQ(sdk.Lines("rn-prefilter-blacklevel").size(), 2u);
    // Without picture the first video mode disables video.
    EXPECT_EQ(Convert(MakeJob(Clips().clip, Path("sound.ra"), "-vn 1 -ab 64")).State(), kEncoderCompleted);
    // A count of one over all three jobs also shows that the two jobs with picture never disabled
    // video.
    EXPECT_EQ(sdk.Lines("videoMode=disableVideo").size(), 1u);
}

TEST_F(HelixEncoderTest, ProgressFollowsThePassesAndPausingChangesNothing) {
    const StandInSdk sdk(program_.path());
    // Set before the start, because the encoding runs alongside the test and could otherwise be
    // past its first pass before the hold takes effect.
    sdk.HoldFirstPass(true);
    CHelixEncoder& encoder = Start(MakeJob(Clips().clip, Path("held.rmvb"), "-vb 750"));
    ASSERT_TRUE(sdk.WaitUntilHolding());
    EXPECT_FLOAT_EQ(encoder.GetProgress(), 45.0f);  // the first pass is done
    const int state = encoder.State();
    EXPECT_EQ(encoder.Pause(), 0);
    EXPECT_EQ(encoder.State(), state);
    EXPECT_EQ(encoder.Resume(), 0);
    EXPECT_EQ(encoder.State(), state);
    // This second pause is not followed by a resume: the job has to complete all the same once the
    // hold is released.
    EXPECT_EQ(encoder.Pause(), 0);
    sdk.ReleaseHold();
    ASSERT_TRUE(WaitForEnd(encoder));
    EXPECT_EQ(encoder.State(), kEncoderCompleted);
    EXPECT_EQ(encoder.GetProgress(), kProgressCompleted);
}

TEST_F(HelixEncoderTest, StopCancelsTheEncodingAndReleasesEverything) {
    const StandInSdk sdk(program_.path());
    sdk.HoldFirstPass(true);
    CHelixEncoder& encoder = Start(MakeJob(Clips().clip, Path("stopped.rmvb"), "-vb 750"));
    ASSERT_TRUE(sdk.WaitUntilHolding());
    // The hold is still in place, so the cancelling itself has to get the encoding out of it.
    // There is no WaitForEnd either: the checks below rely on Stop returning only after the job
    // has ended and its SDK objects are released.
    encoder.Stop();
    EXPECT_EQ(encoder.State(), kEncoderStopped);
    EXPECT_EQ(encoder.GetProgress(), kProgressNotCompleted);
    EXPECT_EQ(sdk.Lines("job.CancelEncoding").size(), 1u);
    // A full run logs five of these lines, as the first test checks; a job stopped during the hold
    // must not log one.
    EXPECT_TRUE(sdk.Lines("event 6").empty());
    EXPECT_EQ(sdk.LiveObjects(), 0);
}

TEST_F(HelixEncoderTest, ARefusedOrThrowingSdkCallEndsTheJob) {
    // A call that returns an error leaves the encoder in kEncoderEnded, one that throws leaves it
    // in kEncoderFailed; "job.StartEncoding" is tried both ways. The last row throws after the
    // encoding itself has run, and the job still counts as failed.
    const struct {
        const char* call;
        bool throws;
        int state;
        const char* log;  // what the job's log says
    } cases[] = {
        {"SetDLLAccessPath", false, kEncoderEnded, "The RealMedia producer refused its search path (error 0x80004005)"},
        {"factory.CreateJob", false, kEncoderEnded, "The RealMedia producer refused to make a job"},
        {"events.Subscribe", false, kEncoderEnded, "refused the subscription to its events"},
        {"factory.BuildInput", false, kEncoderEnded, "refused the input"},
        {"audiences.Load", false, kEncoderEnded, "refused the audiences"},
        {"job.StartEncoding", false, kEncoderEnded, "The RealMedia encoding failed (error 0x80004005)"},
        {"job.StartEncoding", true, kEncoderFailed, "The RealMedia producer failed with an exception"},
        {"profile.SetString", true, kEncoderFailed, "The RealMedia producer failed with an exception"},
        {"events.Unsubscribe", true, kEncoderFailed, "The RealMedia producer failed with an exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.throws ? " throws" : " fails"));
        // Made anew in each round, so that a failure set for one case does not reach the next and
        // the live objects counted are those of this case alone.
        const StandInSdk sdk(program_.path());
        if (c.throws) {
            sdk.ThrowAt(c.call);
        } else {
            sdk.FailAt(c.call);
        }
        const CEncoder& encoder = Convert(MakeJob(Clips().clip, Path("refused.rmvb"), "-vb 750"));
        EXPECT_EQ(encoder.State(), c.state);
        EXPECT_EQ(encoder.GetProgress(), kProgressNotCompleted);
        EXPECT_TRUE(Contains(log_.OfProcess(), c.log)) << log_.OfProcess();
        // Holds for the throwing cases too: objects made before the exception must be released on
        // the way out.
        EXPECT_EQ(sdk.LiveObjects(), 0);
        registry_.RemoveAllEncoders();
    }
}

TEST_F(HelixEncoderTest, AMissingSdkEndsTheJobNamingWhatIsMissing) {
    const std::string sdk = program_.folder() + "helixsdk/";
    const std::string library = sdk + "tools/libencsession.so";
    // The rows build on each other in one program folder, so their order matters: nothing at
    // first, then an empty "tools" folder, then a text file in the library's place, then a real
    // library without the factory export. Each row gets one step further into loading before it
    // fails.
    const struct {
        const char* label;
        std::function<void()> prepare;
        // A part of the message is enough. The "cannot be loaded" text ends at its colon because
        // what follows is the loader's own wording.
        std::string log;
    } cases[] = {
        {"no folder", [] {}, "RealMedia needs the producer SDK: its folder \"" + sdk + "\" is missing"},
        {"no library", [&] { fs::create_directories(sdk + "tools"); },
         "RealMedia needs the producer SDK: its library \"" + library + "\" is missing"},
        {"no library but a text", [&] { WriteFileBytes(library, "not a library"); },
         "The RealMedia producer library \"" + library + "\" cannot be loaded: "},
        {"no factory export", [&] { InstallSdkLibrary(program_.path(), VIDMILL_HELIX_NOEXPORT); },
         "The RealMedia producer library \"" + library + "\" has no export \"HXTCreateJobFactory\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The preparation runs here and not when the table is built; otherwise all the rows would
        // see the last one's folder.
        c.prepare();
        const CEncoder& encoder = Convert(MakeJob(Clips().clip, Path("nosdk.rmvb"), "-vb 750"));
        EXPECT_EQ(encoder.State(), kEncoderEnded);
        EXPECT_EQ(encoder.GetProgress(), kProgressNotCompleted);
        EXPECT_TRUE(Contains(log_.OfProcess(), c.log)) << log_.OfProcess();
        registry_.RemoveAllEncoders();
    }
}

TEST_F(HelixEncoderTest, RefusedOptionsEndTheJobWithoutLoadingTheSdk) {
    const StandInSdk sdk(program_.path());
    const CEncoder& encoder = Convert(MakeJob(Clips().clip, Path("bad.rmvb"), "-vb 750 -nosuchoption 3"));
    EXPECT_EQ(encoder.State(), kEncoderEnded);
    EXPECT_TRUE(Contains(log_.OfProcess(), "The RealMedia options \"-vb 750 -nosuchoption 3\" were refused"));
    // Not even the search path was set, so the options are checked before the first call to the
    // SDK.
    EXPECT_TRUE(sdk.Journal().empty());
}

TEST_F(HelixEncoderTest, SubtitlesAreBurntIntoThePicturesTheSdkReads) {
    const StandInSdk sdk(program_.path());
    WriteFileBytes(dir_ / "text.srt", "1\r\n00:00:00,000 --> 00:00:05,000\r\nHELLO WORLD\r\n\r\n");
    EncoderJob job = MakeJob(Clips().clip, Path("subs.rmvb"), "-s 160x120 -vb 750");
    job.subtitleMode = EncoderJob::kSubtitleFile;
    job.subtitlePath = Path("text.srt");
    job.subtitleFontSize = 24;
    ASSERT_EQ(Convert(job).State(), kEncoderCompleted);
    // The same job without subtitles gives the picture to compare with; size and bit rate must
    // match the first job's.
    ASSERT_EQ(Convert(MakeJob(Clips().clip, Path("plain.rmvb"), "-s 160x120 -vb 750")).State(), kEncoderCompleted);

    // The stand-in keeps the last picture it read after its header line.
    const auto picture = [](const std::string& file) {
        const std::string bytes = ReadFileBytes(file);
        // Without a line break, find gives npos and adding 1 wraps to 0, so the whole file would
        // be returned and the size checks below would catch it.
        return bytes.substr(bytes.find('\n') + 1);
    };
    const std::string subs = picture(Path("subs.rmvb"));
    const std::string plain = picture(Path("plain.rmvb"));
    // Four bytes a pixel: 160 x 120 x 4 = 76800. The two size checks also make it valid to index
    // both pictures with one i.
    ASSERT_EQ(subs.size(), 160u * 120u * 4u);
    ASSERT_EQ(plain.size(), subs.size());
    int changed_bottom = 0;
    int changed_top = 0;
    for (size_t i = 0; i < subs.size(); ++i) {
        // The casts keep bytes above 127 from turning negative where char is signed. Differences
        // up to 48 are passed over as not being text.
        if (std::abs(static_cast<unsigned char>(subs[i]) - static_cast<unsigned char>(plain[i])) > 48) {
            // A row has 160 x 4 = 640 bytes, so i / 640 is the row. Rows 80 to 119, the lower
            // third, start at byte 51200 and count as bottom; the text has to stay within them.
            ++(i / (160 * 4) >= 80 ? changed_bottom : changed_top);
        }
    }
    EXPECT_GT(changed_bottom, 100);
    EXPECT_EQ(changed_top, 0);
}

// The catalogue's RealMedia profile reaches the RealMedia encoder through CreateEncoder.
ConvertSetting ShippedProfile(const std::string& name) {
    // The profiles are read from the source tree, so the tests convert with the data that ships. A
    // name that is not found is recorded as a failure, yet a default profile is still returned:
    // ASSERT_TRUE cannot be used in a function that returns a value.
    Catalogue catalogue;
    LoadCatalogue(catalogue, fs::path(VIDMILL_SOURCE_DIR) / "data" / "profiles");
    ConvertSetting profile;
    EXPECT_TRUE(FindProfile(catalogue, name, profile)) << name;
    return profile;
}

TEST_F(HelixEncoderTest, AShippedRealMediaProfileConvertsThroughTheSdk) {
    const StandInSdk sdk(program_.path());
    const ConvertSetting profile = ShippedProfile("prof_rmvb");
    const std::string options = ApplyLetterbox(ComposeOptions(profile), 1, 160, 120);
    const int id = registry_.CreateEncoder(MakeJob(Clips().clip, Path("film.rmvb"), options));
    ASSERT_GT(id, 0);
    CEncoder* encoder = registry_.FindEncoder(id);
    // The pointer form of the cast gives null for another kind of encoder, so this checks that the
    // profile's options alone led to the RealMedia encoder.
    ASSERT_NE(dynamic_cast<CHelixEncoder*>(encoder), nullptr);
    ASSERT_TRUE(WaitForEnd(*encoder));
    EXPECT_EQ(encoder->State(), kEncoderCompleted) << options << "\n" << log_.OfProcess();
    EXPECT_EQ(sdk.Lines("AddAudience"), std::vector<std::string>{"profile.AddAudience computer - 750"});
    EXPECT_EQ(sdk.Lines("read ").size(), 1u);
    EXPECT_TRUE(Contains(sdk.Lines("read ").front(), " pictures of 640x480, ")) << options;
    EXPECT_TRUE(ReadFileBytes(Path("film.rmvb")).starts_with("stand-in RealMedia 640x480 "));
}

// A RealMedia task keeps running when paused, so that resuming it does not start it anew.
TEST_F(HelixEncoderTest, PausingARealMediaTaskLeavesItRunning) {
    const StandInSdk sdk(program_.path());
    // Keeps the task in the middle of its encoding while it is paused and started again, so
    // neither call can meet a task that has already finished.
    sdk.HoldFirstPass(true);
    AppSettings settings;
    CVideoManager manager(registry_, settings);
    const int id = manager.AddTask("clip.mp4", Clips().clip, ShippedProfile("prof_rm"));
    ASSERT_GT(id, 0);
    manager.StartTasks(dir_.folder(), {id});
    ASSERT_TRUE(sdk.WaitUntilHolding());
    EXPECT_EQ(manager.PauseTasks({id}), 0);
    EXPECT_EQ(manager.FindTask(id)->state, kTaskRunning);
    // Starting a task that is still running must change nothing; the single "job.StartEncoding"
    // counted below proves it was not begun a second time.
    manager.StartTasks(dir_.folder(), {id});
    EXPECT_EQ(manager.FindTask(id)->state, kTaskRunning);
    sdk.ReleaseHold();
    // Gives up after 12000 polls 10 ms apart, about two minutes, so a task that hangs fails the
    // test instead of blocking it.
    for (int polls = 0; polls < 12000 && manager.FindTask(id)->state == kTaskRunning; ++polls) {
        manager.PollProgress();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(manager.FindTask(id)->state, kTaskCompleted);
    EXPECT_EQ(sdk.Lines("job.StartEncoding").size(), 1u);
    EXPECT_TRUE(sdk.Lines("job.CancelEncoding").empty());
    manager.RemoveAllTasks();
}

// Without any SDK a RealMedia task fails with the reason in its log and the batch goes on.
TEST_F(HelixEncoderTest, WithoutTheSdkARealMediaTaskFailsAndTheBatchGoesOn) {
    AppSettings settings;
    CVideoManager manager(registry_, settings);
    const int realmedia = manager.AddTask("clip.mp4", Clips().clip, ShippedProfile("prof_rm"));
    const int mp3 = manager.AddTask("clip.mp4", Clips().clip, ShippedProfile("prof_mp3"));
    ASSERT_GT(realmedia, 0);
    ASSERT_GT(mp3, 0);
    // The RealMedia task is listed first, so its failure comes ahead of the MP3 task in the batch.
    manager.StartTasks(dir_.folder(), {realmedia, mp3});
    const auto settled = [&] {
        for (const auto& task : manager.tasks()) {
            // Queued tasks count as unsettled too: the MP3 task may still be waiting when the
            // first one has already failed, and stopping then would end the polling too early.
            if (task->state == kTaskRunning || task->state == kTaskQueued) {
                return false;
            }
        }
        return true;
    };
    for (int polls = 0; polls < 12000 && !settled(); ++polls) {
        manager.PollProgress();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Tells a batch that ran out of time from one that ended in the wrong state, which the checks
    // below are for.
    ASSERT_TRUE(settled());
    EXPECT_EQ(manager.FindTask(realmedia)->state, kTaskFailed);
    EXPECT_TRUE(Contains(log_.OfProcess(),
                         "RealMedia needs the producer SDK: its folder \"" + program_.folder() + "helixsdk/\" is missing"))
        << log_.OfProcess();
    EXPECT_EQ(manager.FindTask(mp3)->state, kTaskCompleted);
    manager.RemoveAllTasks();
}

}  // namespace
}  // namespace vidmill::test
