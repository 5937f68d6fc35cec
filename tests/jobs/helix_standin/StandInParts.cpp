#include "StandInParts.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vidmill::standin {
namespace {

// Gives the caller its own reference beside the one the holder keeps, so the caller must release
// it. The holder must not be empty, which is why callers check the index or the pointer first.
template <typename Interface, typename Part>
HxtResult HandOut(HxtPtr<Part>& part, Interface** out) {
    if (out == nullptr) {
        return kHxtInvalidPointer;
    }
    part->AddRef();
    *out = part.Get();
    return kHxtOk;
}

}  // namespace

bool Input::Attach() {
    const char* plugin = GetString("pluginName");
    const char* type = GetString("pluginType");
    const char* address = GetString("filename");
    // The null tests come before the conversions because building a std::string from a null
    // pointer is undefined.
    if (plugin == nullptr || std::string(plugin) != "sorvel-ffmpeg-helix-plugin" || type == nullptr ||
        std::string(type) != "avFileInput" || address == nullptr) {
        return false;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(address, &end, 10);
    // The whole string must be one nonzero number: "4096" passes, "4096x" stops at the x, and ""
    // or "x" leaves end at the start.
    if (end == address || *end != '\0' || value == 0) {
        return false;
    }
    reader_ = reinterpret_cast<IPluginReader*>(static_cast<uintptr_t>(value));
    if (reader_->Open() != 0) {
        return false;
    }
    bool video = false;
    bool audio = false;
    for (int i = 0; i < reader_->GetStreamCount(); ++i) {
        video = video || reader_->GetStreamType(i) == 0;
        audio = audio || reader_->GetStreamType(i) == 1;
    }
    Put("hasVideo", video ? "true" : "false");
    Put("hasAudio", audio ? "true" : "false");
    return true;
}

HxtResult Input::AddPrefilter(IHXTPrefilter* prefilter) {
    // The cast is unchecked, so only Prefilter objects of this program may be passed in.
    const auto* part = static_cast<Prefilter*>(prefilter);
    const HxtResult result = Call(label() + ".AddPrefilter", part->label());
    if (result >= 0) {
        prefilters_.emplace_back();
        Keep(prefilters_.back(), prefilter);
    }
    return result;
}

Audience::Audience(const std::string& name) : Bag("audience " + name) {
    Put("name", name);
    // The order fixes the indexes: GetStream(0) gives the video stream, GetStream(1) the audio
    // stream.
    for (const char* type : {"videoStream", "audioStream"}) {
        streams_.emplace_back();
        *streams_.back().Out() = new StreamConfig(name + "/" + type);
        streams_.back()->Put("pluginType", type);
    }
}

HxtResult Audience::GetStream(uint32_t index, IHXTStreamConfig** stream) {
    if (index >= streams_.size()) {
        return kHxtFail;
    }
    return HandOut(streams_[index], stream);
}

HxtResult MediaProfile::AddAudience(IHXTAudience* audience) {
    const HxtResult result = Call(label() + ".AddAudience", audience->GetString("name"));
    if (result >= 0) {
        audiences_.emplace_back();
        Keep(audiences_.back(), audience);
    }
    return result;
}

HxtResult MediaProfile::GetAudience(uint32_t index, IHXTAudience** audience) {
    if (index >= audiences_.size()) {
        return kHxtFail;
    }
    return HandOut(audiences_[index], audience);
}

HxtResult Output::AddDestination(IHXTDestination* destination) {
    const HxtResult result = Call(label() + ".AddDestination", static_cast<Destination*>(destination)->label());
    if (result >= 0) {
        destinations_.emplace_back();
        Keep(destinations_.back(), destination);
    }
    return result;
}

HxtResult Output::SetMediaProfile(IHXTMediaProfile* profile) {
    const HxtResult result = Call(label() + ".SetMediaProfile", static_cast<MediaProfile*>(profile)->label());
    if (result >= 0) {
        // There is one slot, so a later profile takes the place of the earlier one.
        Keep(profile_, profile);
    }
    return result;
}

HxtResult Output::GetMediaProfile(IHXTMediaProfile** profile) {
    const HxtResult result = Call(label() + ".GetMediaProfile");
    // A failure from Call is passed on as it is; success without a stored profile becomes
    // kHxtFail.
    if (result < 0 || !profile_) {
        return result < 0 ? result : kHxtFail;
    }
    return HandOut(profile_, profile);
}

std::vector<std::string> Output::FileNames() {
    std::vector<std::string> names;
    for (const auto& destination : destinations_) {
        // Destinations without a "filename" are skipped, so the list can be shorter than
        // destinations_.
        if (const char* name = destination->GetString("filename")) {
            names.push_back(name);
        }
    }
    return names;
}

HxtResult AudienceEnumerator::Load(const char* folder) {
    const HxtResult result = Call(label() + ".Load", folder);
    // With an error code, a missing folder makes is_directory return false instead of throwing.
    std::error_code error;
    if (result < 0 || !std::filesystem::is_directory(folder, error)) {
        return result < 0 ? result : kHxtFail;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order; sorting by path keeps each audience's index the
    // same between runs.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string name;
        // An empty file or a blank first line adds no audience, so indexes count audiences, not
        // files.
        if (std::getline(in, name) && !name.empty()) {
            audiences_.emplace_back();
            *audiences_.back().Out() = new Audience(name);
        }
    }
    return kHxtOk;
}

HxtResult AudienceEnumerator::GetAudience(uint32_t index, IHXTAudience** audience) {
    if (index >= audiences_.size()) {
        return kHxtFail;
    }
    return HandOut(audiences_[index], audience);
}

}  // namespace vidmill::standin
