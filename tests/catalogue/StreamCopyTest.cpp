/*
 * Checks the decision whether a source's video and audio streams can be copied as they are or have
 * to be encoded. The helpers build a profile and a source that fits it; a test then changes one or
 * the other and hands both to PlanStreamCopy. The resulting plan goes on to ProfileForCopy, whose
 * profile ComposeOptions turns into option text, and to CopyPlanText, which words the plan for the
 * log. The expected strings are compared exactly, so a change of wording or option order shows up
 * here.
 */
#include "catalogue/CommandComposition.h"
#include "catalogue/StreamCopy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vidmill {
namespace {

// A device-style profile: H.264 High 4.1 at up to 8 Mbit/s (5 Mbit/s asked for) and
// 30 pictures a second, AAC stereo at 48 kHz and 160 kbit/s, into MP4.
ConvertSetting DeviceProfile() {
    ConvertSetting profile;
    profile.extname = "mp4";
    profile.format = "mp4";
    // Entries are group, then key and value. The order matters: the option text expected further
    // down lists the audio parameters in this order.
    const std::pair<const char*, std::pair<const char*, const char*>> values[] = {
        {"video", {"vcodec", "libx264"}}, {"video", {"s", "1920x1080"}},  {"video", {"vb", "5000"}},
        {"video", {"profile", "high"}},  {"video", {"level", "4.1"}},     {"video", {"r", "30"}},
        {"video", {"pix_fmt", "yuv420p"}}, {"video", {"maxrate", "8000k"}}, {"video", {"bufsize", "16000k"}},
        {"audio", {"acodec", "aac"}},    {"audio", {"ab", "160"}},        {"audio", {"ar", "48000"}},
        {"audio", {"ac", "2"}},          {"audio", {"vol", "0"}},         {"normal", {"t", ""}},
    };
    for (const auto& [group, entry] : values) {
        SubParameters param;
        // The key doubles as the name, so a parameter here is found the same way by either.
        param.name = entry.first;
        param.group = group;
        param.key = entry.first;
        param.value = entry.second;
        profile.parameters.push_back(param);
    }
    return profile;
}

// Overwrites the value wherever the key occurs and does nothing when it is absent. A case that
// needs a key DeviceProfile lacks, such as "target" or "vn", has to append a parameter instead.
void Set(ConvertSetting& profile, const std::string& key, const std::string& value) {
    for (SubParameters& param : profile.parameters) {
        if (param.key == key) {
            param.value = value;
        }
    }
}

// A 1080p30 H.264 High 4.0 stream at 4 Mbit/s with AAC stereo at 48 kHz, 128 kbit/s.
CopySource FittingSource() {
    // The values sit inside the limits of DeviceProfile: 4 Mbit/s against 5, level 4.0 against
    // 4.1, 128 kbit/s against 160. Levels are held as ten times their number, so 40 is 4.0.
    // Changing a value here can make cases fail that do not mention it.
    CopySource source;
    source.hasVideo = true;
    source.videoCodec = "h264";
    source.profile = 100;
    source.level = 40;
    source.pixelFormat = "yuv420p";
    source.frameRate = 30.0;
    source.videoBitRate = 4000000;
    source.shownWidth = 1920;
    source.shownHeight = 1080;
    source.hasAudio = true;
    source.audioCodec = "aac";
    source.channels = 2;
    source.sampleRate = 48000;
    source.audioBitRate = 128000;
    return source;
}

// One row of the rule table. The change may touch the profile, the source or both, and the two
// texts are the reasons expected in the plan.
struct RuleCase {
    const char* name;
    std::function<void(ConvertSetting&, CopySource&)> change;
    std::string video;  // the reason, empty when copied
    std::string audio;
};

// Each rule on its own keeps its stream from being copied, with the reason named; the
// other stream is still copied.
TEST(PlanStreamCopy, EachRuleNamesItselfAndLeavesTheOtherStreamAlone) {
    // The bit rate cases bracket the margin: against the profile's 5.0 Mbit/s, 5.7 is still copied
    // and 6.0 is not. The rate limit case first raises vb to 20000, so that 9.0 Mbit/s passes the
    // vb rule and meets the 8000k maxrate instead. With wmv2 the codec differs from the source's
    // h264 as well, yet the expected reason is that wmv2 is always encoded, so the order of the
    // rules matters too.
    const std::vector<RuleCase> cases{
        {"fits", {}, "", ""},
        {"within the margin", [](ConvertSetting&, CopySource& s) { s.videoBitRate = 5700000; }, "", ""},
        {"bit rate", [](ConvertSetting&, CopySource& s) { s.videoBitRate = 6000000; },
         "bit rate 6.0 Mbit/s above the profile's 5.0 Mbit/s", ""},
        {"rate limit", [](ConvertSetting& p, CopySource& s) { Set(p, "vb", "20000"), s.videoBitRate = 9000000; },
         "bit rate 9.0 Mbit/s above the profile's limit of 8.0 Mbit/s", ""},
        {"unknown rate", [](ConvertSetting&, CopySource& s) { s.videoBitRate = 0; },
         "the source's bit rate is unknown", ""},
        {"codec", [](ConvertSetting&, CopySource& s) { s.videoCodec = "hevc"; },
         "codec hevc differs from the profile's h264", ""},
        {"always encoded", [](ConvertSetting& p, CopySource&) { Set(p, "vcodec", "wmv2"); },
         "the profile's codec wmv2 is always encoded", ""},
        {"frame size", [](ConvertSetting&, CopySource& s) { s.shownWidth = 1440; },
         "frame size differs (1440x1080, the profile's is 1920x1080)", ""},
        {"pixel shape", [](ConvertSetting&, CopySource& s) { s.squarePixels = false; }, "the pixels are not square",
         ""},
        {"subtitles", [](ConvertSetting&, CopySource& s) { s.subtitlesBurnt = true; },
         "subtitles are drawn onto the picture", ""},
        {"turn into AVI", [](ConvertSetting& p, CopySource& s) { p.format = p.extname = "avi", s.turned = true; },
         "the picture is turned and the container cannot say so", ""},
        {"tone mapping", [](ConvertSetting&, CopySource& s) { s.hdr = true, s.pixelFormat = "yuv420p10le"; },
         "the HDR picture is tone mapped", ""},
        {"deinterlacing asked", [](ConvertSetting&, CopySource& s) { s.deinterlace = 1; },
         "the picture is deinterlaced", ""},
        {"interlaced kept", [](ConvertSetting&, CopySource& s) { s.interlaced = true, s.deinterlace = 0; }, "", ""},
        {"codec profile", [](ConvertSetting&, CopySource& s) { s.profile = 110; },
         "codec profile 110 is not within the profile's high", ""},
        {"level", [](ConvertSetting&, CopySource& s) { s.level = 51; }, "level 5.1 above the profile's 4.1", ""},
        {"frame rate", [](ConvertSetting&, CopySource& s) { s.frameRate = 60.0; },
         "frame rate 60 differs from the profile's 30", ""},
        {"disc",
         [](ConvertSetting& p, CopySource&) {
             // DeviceProfile has no "target" parameter for Set to change, so it is appended.
             p.parameters.push_back({"target", "normal", "target", "", {}, {}, "pal-dvd", "", ""});
         },
         "the profile is a disc standard", ""},
        {"audio codec", [](ConvertSetting&, CopySource& s) { s.audioCodec = "mp3float"; }, "",
         "codec mp3float differs from the profile's aac"},
        {"audio rate", [](ConvertSetting&, CopySource& s) { s.audioBitRate = 320000; }, "",
         "bit rate 320 kbit/s above the profile's 160 kbit/s"},
        {"sample rate", [](ConvertSetting&, CopySource& s) { s.sampleRate = 96000; }, "",
         "sample rate 96000 Hz above the profile's 48000 Hz"},
        {"fewer channels", [](ConvertSetting&, CopySource& s) { s.channels = 1, s.sampleRate = 44100; }, "", ""},
    };
    for (const RuleCase& c : cases) {
        // Both are built anew for each case, so one case's change cannot reach the next.
        ConvertSetting profile = DeviceProfile();
        CopySource source = FittingSource();
        // The "fits" case has no change, and calling an empty std::function would throw.
        if (c.change) {
            c.change(profile, source);
        }
        const CopyPlan plan = PlanStreamCopy(profile, source);
        // The reason and the flag are checked separately: a stream is copied exactly when its
        // reason is empty.
        EXPECT_EQ(plan.videoReason, c.video) << c.name;
        EXPECT_EQ(plan.video, c.video.empty()) << c.name;
        EXPECT_EQ(plan.audioReason, c.audio) << c.name;
        EXPECT_EQ(plan.audio, c.audio.empty()) << c.name;
    }
}

// A copied stream keeps only the parameters that are no encoder's business; HEVC into
// MP4 is tagged hvc1; the log names each of the output's streams.
TEST(PlanStreamCopy, CopiedStreamsLoseTheirEncoderOptions) {
    ConvertSetting profile = DeviceProfile();
    CopySource source = FittingSource();
    // With both streams copied, their bit rates, sizes and levels disappear from the options and
    // the two codecs become "copy". The empty "t" adds nothing to the text.
    EXPECT_EQ(ComposeOptions(ProfileForCopy(profile, PlanStreamCopy(profile, source), source)),
              "-vcodec copy -acodec copy ");

    // 320 kbit/s is above the profile's 160, so the audio is encoded and keeps its own parameters
    // while the video's are still dropped.
    source.audioBitRate = 320000;
    const CopyPlan videoOnly = PlanStreamCopy(profile, source);
    EXPECT_EQ(ComposeOptions(ProfileForCopy(profile, videoOnly, source)),
              "-vcodec copy -acodec aac -ab 160 -ar 48000 -ac 2 -vol 0 ");
    EXPECT_EQ(CopyPlanText(videoOnly),
              "Video stream: copied\nAudio stream: encoded, bit rate 320 kbit/s above the profile's 160 kbit/s\n");

    // The source keeps its 320 kbit/s audio from the step above, which is why the audio options
    // appear again. The encoder libx265 has to be matched to the codec name hevc, and profile
    // number 1 to "main"; with the level emptied, the source's level does not stand in the way.
    Set(profile, "vcodec", "libx265");
    Set(profile, "profile", "main");
    Set(profile, "level", "");
    source.videoCodec = "hevc";
    source.profile = 1;
    EXPECT_EQ(ComposeOptions(ProfileForCopy(profile, PlanStreamCopy(profile, source), source)),
              "-vcodec copy -acodec aac -ab 160 -ar 48000 -ac 2 -vol 0 -vtag hvc1 ");

    ConvertSetting audioOnly = DeviceProfile();
    // With "vn" set to 1 the output has no video, so the log text leaves out the video line
    // although the source has a picture.
    audioOnly.parameters.push_back({"vn", "normal", "vn", "", {}, {}, "1", "", ""});
    EXPECT_EQ(CopyPlanText(PlanStreamCopy(audioOnly, FittingSource())), "Audio stream: copied\n");
}

}  // namespace
}  // namespace vidmill
