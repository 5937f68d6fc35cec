#pragma once

#include "StandInObject.h"
#include "StandInParts.h"
#include "jobs/HxtPtr.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace vidmill::standin {

// Hands events to its subscribers.
class EventManager final : public Object<IHXTEventManager> {
public:
    using Object::Object;
    HxtResult Subscribe(IHXTEventSink* sink) override;
    HxtResult Unsubscribe(IHXTEventSink* sink) override;
    void Send(uint32_t type, const uint32_t* value);

private:
    // Lets go of the sinks still subscribed.
    ~EventManager() override;

    std::mutex mutex_;
    std::vector<IHXTEventSink*> sinks_;  // each with a reference
};

// Encodes by reading the whole input through its reader on a thread of its own, sending
// first-pass progress by the input's position, then second-pass progress, and writing
// a small file at every destination of its outputs.
class EncodingJob final : public Bag<IHXTEncodingJob> {
public:
    EncodingJob();
    HxtResult GetEventManager(IHXTEventManager** manager) override;
    HxtResult SetInput(IHXTInput* input) override;
    HxtResult GetInput(IHXTInput** input) override;
    HxtResult AddOutput(IHXTOutput* output) override;
    HxtResult GetOutput(uint32_t index, IHXTOutput** output) override;
    HxtResult StartEncoding() override;
    HxtResult CancelEncoding() override;

private:
    ~EncodingJob() override;
    // The encoding thread's work: kHxtOk, or kHxtAborted when cancelled.
    HxtResult Encode();

    HxtPtr<EventManager> events_;
    HxtPtr<Input> input_;
    std::vector<HxtPtr<Output>> outputs_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace vidmill::standin
