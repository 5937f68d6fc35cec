#pragma once

#include "jobs/HelixSdk.h"
#include "media/IPluginReader.h"
#include "transcoder/HelixSettings.h"

#include <string>

// The parts of a RealMedia job's set-up on the producer SDK, in the order the encoder
// takes them. Each returns the result of the first SDK call that failed, or kHxtOk.
namespace vidmill {

// The input plug-in that reads the source through the reader whose address it gets.
inline constexpr const char* kHelixInputPlugin = "sorvel-ffmpeg-helix-plugin";
inline constexpr const char* kHelixDestinationPlugin = "rn-file-realmedia";

// How the output is encoded.
struct HelixModes {
    enum Video { kVideoNormal = 0, kVideoSmooth = 1, kVideoSharp = 2, kVideoSlideshow = 3 };
    enum Audio { kAudioMusic = 0, kAudioVoice = 1 };
    bool videoDisabled = false;
    int video = kVideoNormal;
    bool audioDisabled = false;
    int audio = kAudioMusic;
};

// The reader's address as the input plug-in takes it: a decimal number.
std::string ReaderAddressText(const IPluginReader& reader);

// Builds the input on the reader and makes it the job's.
HxtResult SetUpInput(IHXTClassFactory& factory, IHXTEncodingJob& job, const IPluginReader& reader);
// Adds the black-level prefilter when the input has video and the audio-gain prefilter
// (6 dB) when it has sound, each when switched on.
HxtResult SetUpPrefilters(IHXTClassFactory& factory, IHXTEncodingJob& job, bool blackLevel, bool audioGain);
// Adds an output writing outputPath, rolling over to a new file by the settings' size
// limit or, without one, by their recording time.
HxtResult SetUpOutput(IHXTClassFactory& factory, IHXTEncodingJob& job, const std::string& outputPath,
                      const HelixSettings& settings);
// Gives output 0 a media profile with the modes.
HxtResult SetUpModes(IHXTClassFactory& factory, IHXTEncodingJob& job, const HelixModes& modes);
// Adds the audiences of the folder named AudienceName(settings) (without regard to
// case) to output 0's profile, then tunes every stream of its audiences. No match is
// no failure here: the encoding decides.
HxtResult SetUpAudiences(IHXTClassFactory& factory, IHXTEncodingJob& job, const std::string& audienceFolder,
                         const HelixSettings& settings);

// "mobile - <kbit/s>" for a non-zero RealVideo 4 platform, else "computer - <kbit/s>".
std::string AudienceName(const HelixSettings& settings);

}  // namespace vidmill
