#pragma once

#include "StandInObject.h"
#include "jobs/HxtPtr.h"
#include "media/IPluginReader.h"

#include <string>
#include <vector>

// The parts of a stand-in job: input, prefilters, outputs, destinations, profiles,
// audiences and their streams.
namespace vidmill::standin {

// Keeps an added reference to object in holder.
template <typename T>
void Keep(HxtPtr<T>& holder, T* object) {
    object->AddRef();
    *holder.Out() = object;
}

class Prefilter final : public Bag<IHXTPrefilter> {
public:
    using Bag::Bag;
};

// Reads the source through the reader whose decimal address its "filename" holds.
class Input final : public Bag<IHXTInput> {
public:
    using Bag::Bag;
    // Finds the reader, opens it and notes "hasVideo" and "hasAudio": false when the bag
    // does not name the program's plug-in or the reader cannot be opened.
    bool Attach();
    HxtResult AddPrefilter(IHXTPrefilter* prefilter) override;

    IPluginReader* reader() const { return reader_; }

private:
    IPluginReader* reader_ = nullptr;
    std::vector<HxtPtr<IHXTPrefilter>> prefilters_;
};

class Destination final : public Bag<IHXTDestination> {
public:
    using Bag::Bag;
};

class StreamConfig final : public Bag<IHXTStreamConfig> {
public:
    using Bag::Bag;
};

// An audience with a video and an audio stream.
class Audience final : public Bag<IHXTAudience> {
public:
    explicit Audience(const std::string& name);
    uint32_t GetStreamCount() override { return static_cast<uint32_t>(streams_.size()); }
    HxtResult GetStream(uint32_t index, IHXTStreamConfig** stream) override;

private:
    std::vector<HxtPtr<StreamConfig>> streams_;
};

class MediaProfile final : public Bag<IHXTMediaProfile> {
public:
    using Bag::Bag;
    HxtResult AddAudience(IHXTAudience* audience) override;
    uint32_t GetAudienceCount() override { return static_cast<uint32_t>(audiences_.size()); }
    HxtResult GetAudience(uint32_t index, IHXTAudience** audience) override;

private:
    std::vector<HxtPtr<IHXTAudience>> audiences_;
};

class Output final : public Bag<IHXTOutput> {
public:
    using Bag::Bag;
    HxtResult AddDestination(IHXTDestination* destination) override;
    HxtResult SetMediaProfile(IHXTMediaProfile* profile) override;
    HxtResult GetMediaProfile(IHXTMediaProfile** profile) override;

    // The files the destinations write.
    std::vector<std::string> FileNames();

private:
    std::vector<HxtPtr<IHXTDestination>> destinations_;
    HxtPtr<IHXTMediaProfile> profile_;
};

// The audiences of a folder: every file in it names one on its first line.
class AudienceEnumerator final : public Object<IHXTAudienceEnumerator> {
public:
    using Object::Object;
    HxtResult Load(const char* folder) override;
    uint32_t GetAudienceCount() override { return static_cast<uint32_t>(audiences_.size()); }
    HxtResult GetAudience(uint32_t index, IHXTAudience** audience) override;

private:
    std::vector<HxtPtr<Audience>> audiences_;
};

}  // namespace vidmill::standin
