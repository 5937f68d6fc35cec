#pragma once

#include <cstdint>

// The RealMedia producer SDK as this program drives it. The SDK is a shared library that
// is not part of the program: it is loaded at run time from "helixsdk/tools/" in the
// program folder and entered through the two exports named below. Its objects are
// reference counted (QueryInterface, AddRef, Release); every object an operation hands
// out carries a reference that the receiver releases. Texts are UTF-8. Results are
// 32-bit codes: 0 or above succeeds, below 0 fails. Nothing here may be reordered: the
// SDK library is built against the same table of operations.
namespace vidmill {

using HxtResult = int32_t;

inline constexpr HxtResult kHxtOk = 0;
inline constexpr HxtResult kHxtNoInterface = static_cast<HxtResult>(0x80004002u);
inline constexpr HxtResult kHxtInvalidPointer = static_cast<HxtResult>(0x80004003u);
inline constexpr HxtResult kHxtAborted = static_cast<HxtResult>(0x80004004u);
inline constexpr HxtResult kHxtFail = static_cast<HxtResult>(0x80004005u);

// What QueryInterface can be asked for.
enum class HxtInterfaceId : uint32_t {
    kUnknown = 0,
    kEventSink = 1,
};

// Events an encoding job sends to its subscribed sinks; the progress events carry a
// percentage (0 to 100) of their pass.
enum HxtEventType : uint32_t {
    kHxtEventEncodingStarted = 0,
    kHxtEventSecondPassProgress = 6,
    kHxtEventFirstPassProgress = 7,
};

class IHXTUnknown {
public:
    // Answers with an added reference on *object; kHxtInvalidPointer for a null object.
    virtual HxtResult QueryInterface(HxtInterfaceId id, void** object) = 0;
    // The new reference count.
    virtual uint32_t AddRef() = 0;
    // The new reference count; at 0 the object deletes itself.
    virtual uint32_t Release() = 0;

protected:
    ~IHXTUnknown() = default;
};

// Named properties of an SDK object (plug-in choice, file names, modes, limits).
class IHXTPropertyBag : public IHXTUnknown {
public:
    virtual HxtResult SetString(const char* name, const char* value) = 0;
    virtual HxtResult SetDouble(const char* name, double value) = 0;
    virtual HxtResult SetBool(const char* name, bool value) = 0;
    virtual HxtResult SetUInt(const char* name, uint64_t value) = 0;
    virtual HxtResult SetTime(const char* name, int64_t milliseconds) = 0;
    // The text, valid while the object lives; null when it has no such property.
    virtual const char* GetString(const char* name) = 0;
    virtual HxtResult GetBool(const char* name, bool* value) = 0;

protected:
    ~IHXTPropertyBag() = default;
};

// Receives a job's events, on threads of the SDK's choosing. value points to the
// event's number (null for none); the last two arguments are reserved.
class IHXTEventSink : public IHXTUnknown {
public:
    virtual HxtResult HandleEvent(uint32_t type, const uint32_t* value, const void* reserved1,
                                  const void* reserved2) = 0;

protected:
    ~IHXTEventSink() = default;
};

// Subscribing adds a reference to the sink; unsubscribing releases it.
class IHXTEventManager : public IHXTUnknown {
public:
    virtual HxtResult Subscribe(IHXTEventSink* sink) = 0;
    virtual HxtResult Unsubscribe(IHXTEventSink* sink) = 0;

protected:
    ~IHXTEventManager() = default;
};

class IHXTPrefilter : public IHXTPropertyBag {
protected:
    ~IHXTPrefilter() = default;
};

// The job's source, read through an input plug-in; "hasVideo" and "hasAudio" say what
// the plug-in found.
class IHXTInput : public IHXTPropertyBag {
public:
    virtual HxtResult AddPrefilter(IHXTPrefilter* prefilter) = 0;

protected:
    ~IHXTInput() = default;
};

class IHXTDestination : public IHXTPropertyBag {
protected:
    ~IHXTDestination() = default;
};

// One stream of an audience ("pluginType" is "videoStream" or "audioStream").
class IHXTStreamConfig : public IHXTPropertyBag {
protected:
    ~IHXTStreamConfig() = default;
};

// A target audience (bit rates and codecs), known by its "name".
class IHXTAudience : public IHXTPropertyBag {
public:
    virtual uint32_t GetStreamCount() = 0;
    virtual HxtResult GetStream(uint32_t index, IHXTStreamConfig** stream) = 0;

protected:
    ~IHXTAudience() = default;
};

// How an output is encoded: "videoMode", "audioMode" and its audiences.
class IHXTMediaProfile : public IHXTPropertyBag {
public:
    virtual HxtResult AddAudience(IHXTAudience* audience) = 0;
    virtual uint32_t GetAudienceCount() = 0;
    virtual HxtResult GetAudience(uint32_t index, IHXTAudience** audience) = 0;

protected:
    ~IHXTMediaProfile() = default;
};

class IHXTOutput : public IHXTPropertyBag {
public:
    virtual HxtResult AddDestination(IHXTDestination* destination) = 0;
    virtual HxtResult SetMediaProfile(IHXTMediaProfile* profile) = 0;
    virtual HxtResult GetMediaProfile(IHXTMediaProfile** profile) = 0;

protected:
    ~IHXTOutput() = default;
};

// The audiences described by the files of a folder.
class IHXTAudienceEnumerator : public IHXTUnknown {
public:
    virtual HxtResult Load(const char* folder) = 0;
    virtual uint32_t GetAudienceCount() = 0;
    virtual HxtResult GetAudience(uint32_t index, IHXTAudience** audience) = 0;

protected:
    ~IHXTAudienceEnumerator() = default;
};

// One encoding: an input, outputs, and the events of its run.
class IHXTEncodingJob : public IHXTPropertyBag {
public:
    virtual HxtResult GetEventManager(IHXTEventManager** manager) = 0;
    virtual HxtResult SetInput(IHXTInput* input) = 0;
    virtual HxtResult GetInput(IHXTInput** input) = 0;
    virtual HxtResult AddOutput(IHXTOutput* output) = 0;
    virtual HxtResult GetOutput(uint32_t index, IHXTOutput** output) = 0;
    // Encodes; returns when the encoding has ended, with its result.
    virtual HxtResult StartEncoding() = 0;
    // From any thread: a running StartEncoding ends early (with a failure); one that has
    // not begun yet returns at once.
    virtual HxtResult CancelEncoding() = 0;

protected:
    ~IHXTEncodingJob() = default;
};

// Makes jobs and the parts they are built from; the parts named by a property bag take
// "pluginType" and "pluginName" (and their own properties) from it.
class IHXTClassFactory : public IHXTUnknown {
public:
    virtual HxtResult CreateJob(IHXTEncodingJob** job) = 0;
    virtual HxtResult CreatePropertyBag(IHXTPropertyBag** bag) = 0;
    virtual HxtResult BuildInput(IHXTPropertyBag* bag, IHXTInput** input) = 0;
    virtual HxtResult BuildPrefilter(IHXTPropertyBag* bag, IHXTPrefilter** prefilter) = 0;
    virtual HxtResult BuildOutput(IHXTOutput** output) = 0;
    virtual HxtResult BuildDestination(IHXTPropertyBag* bag, IHXTDestination** destination) = 0;
    virtual HxtResult BuildMediaProfile(IHXTMediaProfile** profile) = 0;
    virtual HxtResult CreateAudienceEnumerator(IHXTAudienceEnumerator** enumerator) = 0;

protected:
    ~IHXTClassFactory() = default;
};

// The library's exports. The search-path block is a series of zero-terminated
// "name=folder" texts ended by an empty one.
extern "C" {
using SetDLLAccessPathFunction = HxtResult (*)(const char* paths);
using HXTCreateJobFactoryFunction = HxtResult (*)(IHXTClassFactory** factory);
}

inline constexpr const char* kHxtSetAccessPathExport = "SetDLLAccessPath";
inline constexpr const char* kHxtCreateJobFactoryExport = "HXTCreateJobFactory";
// The SDK library's file in the SDK's "tools" folder.
inline constexpr const char* kHxtSessionLibrary = "libencsession.so";

}  // namespace vidmill
