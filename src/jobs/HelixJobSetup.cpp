/*
 * Assembles an encoding job on the producer SDK: input, prefilters, output with its file
 * destination, media profile and audiences. The set-up functions share state only through the job,
 * so the input must be set before the prefilters, the output before the modes, and the modes
 * before the audiences. SDK calls that return a result run as steps of HxtSteps: the first failure
 * skips the later ones and becomes the return value. HxtPtr locals give back their references on
 * each way out.
 */
#include "jobs/HelixJobSetup.h"

#include "i18n/AsciiCase.h"
#include "jobs/HxtPtr.h"
#include "jobs/HxtSteps.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace vidmill {
namespace {

// Below this the size limit does not roll the output over.
constexpr int64_t kSmallestRollSize = 1024;
// Recording times up to this many microseconds do not roll the output over.
constexpr int64_t kShortestRollTime = 1000;
// Goes to the destination as its "writeSize"; 131072 is 128 * 1024.
constexpr uint64_t kDestinationWriteSize = 131072;
constexpr double kAudioGainDb = 6.0;

using Property = std::pair<const char*, const char*>;

// A property bag holding the texts.
HxtResult MakeBag(IHXTClassFactory& factory, std::initializer_list<Property> texts, HxtPtr<IHXTPropertyBag>& bag) {
    // The bag's creation is the first step, so when it fails the loop below still runs but its
    // steps do nothing, and the empty bag is not dereferenced.
    HxtSteps steps;
    steps([&] { return factory.CreatePropertyBag(bag.Out()); });
    for (const auto& [name, value] : texts) {
        steps([&] { return bag->SetString(name, value); });
    }
    return steps.result();
}

// Builds the prefilter of the type and plug-in, sets its gain when one is given and adds
// it to the input.
HxtResult AddPrefilter(IHXTClassFactory& factory, IHXTInput& input, const char* type, const char* plugin,
                       std::optional<double> gain) {
    HxtPtr<IHXTPropertyBag> bag;
    HxtPtr<IHXTPrefilter> prefilter;
    HxtSteps steps;
    // The type and plug-in name have to be in the bag before BuildPrefilter reads them, while the
    // gain is a property of the built prefilter and so is set afterwards.
    steps([&] { return MakeBag(factory, {{"pluginType", type}, {"pluginName", plugin}}, bag); });
    steps([&] { return factory.BuildPrefilter(bag.Get(), prefilter.Out()); });
    if (gain) {
        steps([&] { return prefilter->SetDouble("gain", *gain); });
    }
    steps([&] { return input.AddPrefilter(prefilter.Get()); });
    return steps.result();
}

// The output's folder with its separator, where the SDK keeps its temporary files.
std::string FolderOf(const std::string& path) {
    // The slash itself is kept: "/media/out/a.rm" gives "/media/out/". A bare "a.rm" has no slash
    // and gives an empty text.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Sets at most one roll limit, and the size wins: with a size limit of 5000000 and a recording
// time of 60000000 only the size is passed on. When neither applies the destination is left
// untouched and the result is kHxtOk.
HxtResult SetRoll(IHXTDestination& destination, const HelixSettings& settings) {
    // The comparison is strict, so 1024 does not roll the output over and 1025 does. It also keeps
    // zero and negative limits away from the unsigned cast.
    if (settings.limit_filesize > kSmallestRollSize) {
        return destination.SetUInt("destinationRollSize", static_cast<uint64_t>(settings.limit_filesize));
    }
    // The largest int64_t counts as no time limit at all.
    if (settings.recording_time != std::numeric_limits<int64_t>::max() &&
        settings.recording_time > kShortestRollTime) {
        // SetTime takes milliseconds and the setting is in microseconds: 2500000 becomes 2500. The
        // division drops the remainder, so 1001 to 1999 all become 1, and the check above keeps
        // the value from becoming 0.
        return destination.SetTime("destinationRollTime", settings.recording_time / 1000);
    }
    return kHxtOk;
}

// A number outside the enum is treated like kVideoNormal, because HelixModes keeps the mode as a
// plain int.
const char* VideoModeName(int mode) {
    switch (mode) {
    case HelixModes::kVideoSmooth:
        return "smooth";
    case HelixModes::kVideoSharp:
        return "sharp";
    case HelixModes::kVideoSlideshow:
        return "slideshow";
    default:
        return "normal";
    }
}

// Output 0's media profile.
HxtResult GetProfile(IHXTEncodingJob& job, HxtPtr<IHXTMediaProfile>& profile) {
    // The output's reference is needed only to reach the profile and is released on return; the
    // profile's own reference stays with the caller.
    HxtPtr<IHXTOutput> output;
    HxtSteps steps;
    steps([&] { return job.GetOutput(0, output.Out()); });
    steps([&] { return output->GetMediaProfile(profile.Out()); });
    return steps.result();
}

// Applies the same tuning to each stream of the audience, with two more limits for video streams.
// An audience without streams succeeds unchanged.
HxtResult TuneStreams(IHXTAudience& audience) {
    HxtSteps steps;
    const uint32_t count = audience.GetStreamCount();
    for (uint32_t i = 0; i < count && steps.ok(); ++i) {
        HxtPtr<IHXTStreamConfig> stream;
        steps([&] { return audience.GetStream(i, stream.Out()); });
        // GetString below is called outside the steps, so a failed GetStream must leave the loop
        // before the empty pointer is used.
        if (!steps.ok()) {
            break;
        }
        const char* type = stream->GetString("pluginType");
        // The null check comes first because a string_view cannot be built from a null pointer.
        if (type != nullptr && std::string_view(type) == "videoStream") {
            steps([&] { return stream->SetDouble("maxStartupLatency", 4.0); });
            steps([&] { return stream->SetDouble("maxKeyFrameInterval", 8.0); });
        }
        // Outside the video branch, so it reaches audio streams as well.
        steps([&] { return stream->SetString("encodingComplexity", "high"); });
    }
    return steps.result();
}

}  // namespace

// The text holds only a number and keeps nothing alive: a reader at 0x1000 gives "4096". The
// reader must therefore stay at the same place for as long as the input plug-in reads through it.
std::string ReaderAddressText(const IPluginReader& reader) {
    // The whole address in decimal: a 32-bit "%d" would cut a 64-bit one.
    return std::to_string(reinterpret_cast<uintptr_t>(&reader));
}

HxtResult SetUpInput(IHXTClassFactory& factory, IHXTEncodingJob& job, const IPluginReader& reader) {
    // Held in a local so that the pointer from c_str() stays valid until the bag has been filled
    // and the input built.
    const std::string address = ReaderAddressText(reader);
    HxtPtr<IHXTPropertyBag> bag;
    HxtPtr<IHXTInput> input;
    HxtSteps steps;
    steps([&] {
        return MakeBag(factory,
                       {{"pluginName", kHelixInputPlugin}, {"pluginType", "avFileInput"}, {"filename", address.c_str()}},
                       bag);
    });
    steps([&] { return factory.BuildInput(bag.Get(), input.Out()); });
    steps([&] { return job.SetInput(input.Get()); });
    return steps.result();
}

// Needs the input that SetUpInput gave the job, since both the stream flags and the prefilters
// belong to it. A switch for a kind of stream the input lacks is ignored without a failure.
HxtResult SetUpPrefilters(IHXTClassFactory& factory, IHXTEncodingJob& job, bool blackLevel, bool audioGain) {
    HxtPtr<IHXTInput> input;
    // Both flags start as false, so when reading them fails no prefilter is asked for and the
    // failure is what gets returned.
    bool hasVideo = false;
    bool hasAudio = false;
    HxtSteps steps;
    steps([&] { return job.GetInput(input.Out()); });
    steps([&] { return input->GetBool("hasVideo", &hasVideo); });
    steps([&] { return input->GetBool("hasAudio", &hasAudio); });
    if (hasVideo && blackLevel) {
        // The empty braces mean no gain: AddPrefilter then leaves out the "gain" property, which
        // only the audio prefilter is given.
        steps([&] { return AddPrefilter(factory, *input.Get(), "blackLevelPrefilter", "rn-prefilter-blacklevel", {}); });
    }
    if (hasAudio && audioGain) {
        steps([&] {
            return AddPrefilter(factory, *input.Get(), "audioGainPrefilter", "rn-prefilter-audiogain", kAudioGainDb);
        });
    }
    return steps.result();
}

// Adds one more output on each call, while SetUpModes and SetUpAudiences work on output 0, so the
// output meant for them has to be the first one added.
HxtResult SetUpOutput(IHXTClassFactory& factory, IHXTEncodingJob& job, const std::string& outputPath,
                      const HelixSettings& settings) {
    const std::string folder = FolderOf(outputPath);
    HxtPtr<IHXTOutput> output;
    HxtPtr<IHXTPropertyBag> bag;
    HxtPtr<IHXTDestination> destination;
    HxtSteps steps;
    steps([&] { return factory.BuildOutput(output.Out()); });
    steps([&] { return job.AddOutput(output.Get()); });
    steps([&] {
        return MakeBag(factory,
                       {{"pluginType", "fileDestination"},
                        {"pluginName", kHelixDestinationPlugin},
                        {"filename", outputPath.c_str()}},
                       bag);
    });
    steps([&] { return factory.BuildDestination(bag.Get(), destination.Out()); });
    steps([&] { return destination->SetUInt("writeSize", kDestinationWriteSize); });
    // Puts the temporary files next to the output; for an output path without a slash this is an
    // empty text.
    steps([&] { return destination->SetString("tempDir", folder.c_str()); });
    // The dereference sits inside the step, so it happens only after BuildDestination has
    // succeeded.
    steps([&] { return SetRoll(*destination.Get(), settings); });
    steps([&] { return output->AddDestination(destination.Get()); });
    return steps.result();
}

// Attaches a new profile to the output that SetUpOutput added. SetUpAudiences later fetches the
// profile back from output 0, so it depends on this having run.
HxtResult SetUpModes(IHXTClassFactory& factory, IHXTEncodingJob& job, const HelixModes& modes) {
    HxtPtr<IHXTOutput> output;
    HxtPtr<IHXTMediaProfile> profile;
    HxtSteps steps;
    steps([&] { return job.GetOutput(0, output.Out()); });
    steps([&] { return factory.BuildMediaProfile(profile.Out()); });
    steps([&] { return output->SetMediaProfile(profile.Get()); });
    if (modes.videoDisabled) {
        steps([&] { return profile->SetString("videoMode", "disableVideo"); });
    }
    steps([&] { return profile->SetString("videoMode", VideoModeName(modes.video)); });
    if (modes.audioDisabled) {
        steps([&] { return profile->SetString("videoMode", "disableAudio"); });
    }
    // Only kAudioVoice selects "voice"; any other number gives "music".
    steps([&] { return profile->SetString("audioMode", modes.audio == HelixModes::kAudioVoice ? "voice" : "music"); });
    return steps.result();
}

// Works in two passes: the first adds the matching audiences of the folder to the profile, the
// second tunes what the profile then holds.
HxtResult SetUpAudiences(IHXTClassFactory& factory, IHXTEncodingJob& job, const std::string& audienceFolder,
                         const HelixSettings& settings) {
    const std::string wanted = AudienceName(settings);
    HxtPtr<IHXTMediaProfile> profile;
    HxtPtr<IHXTAudienceEnumerator> audiences;
    HxtSteps steps;
    steps([&] { return GetProfile(job, profile); });
    steps([&] { return factory.CreateAudienceEnumerator(audiences.Out()); });
    steps([&] { return audiences->Load(audienceFolder.c_str()); });
    // The count below is read outside the steps and would go through an empty pointer if the
    // enumerator could not be created.
    if (!steps.ok()) {
        return steps.result();
    }
    const uint32_t available = audiences->GetAudienceCount();
    for (uint32_t i = 0; i < available && steps.ok(); ++i) {
        HxtPtr<IHXTAudience> audience;
        steps([&] { return audiences->GetAudience(i, audience.Out()); });
        if (!steps.ok()) {
            break;
        }
        const char* name = audience->GetString("name");
        // An audience without a name is passed over. The search does not stop at a match, so two
        // audiences with the same name are both added.
        if (name != nullptr && EqualsIgnoreCase(name, wanted)) {
            steps([&] { return profile->AddAudience(audience.Get()); });
        }
    }
    // Asks the profile instead of counting matches, so audiences it already held are tuned too.
    // With no audiences this is 0 and the function still succeeds.
    const uint32_t chosen = steps.ok() ? profile->GetAudienceCount() : 0;
    for (uint32_t i = 0; i < chosen && steps.ok(); ++i) {
        HxtPtr<IHXTAudience> audience;
        // Takes the audience from the profile and not from the enumerator, so the tuning lands on
        // the object the profile hands out, whether or not adding one makes a copy.
        steps([&] { return profile->GetAudience(i, audience.Out()); });
        steps([&] { return TuneStreams(*audience.Get()); });
    }
    return steps.result();
}

// The division drops what is below a full thousand: a video bit rate of 350999 on platform 0 gives
// "computer - 350". The result has to equal an audience's name apart from case, so the spaces
// around the dash matter.
std::string AudienceName(const HelixSettings& settings) {
    return std::string(settings.rv40_platform != 0 ? "mobile" : "computer") + " - " +
           std::to_string(settings.video_bit_rate / 1000);
}

}  // namespace vidmill
