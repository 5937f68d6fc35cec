#pragma once

#include "jobs/HelixSdk.h"

#include <atomic>
#include <cstdint>

namespace vidmill {

// The RealMedia encoder's subscriber to its SDK job's events: it turns the two passes'
// progress events into the encoder's progress (first pass 0 to 45, second pass 45 to
// 100), and says when the encoding starts in the owner's log. Made with no reference;
// its owner adds the first. Deletes itself when the last reference goes.
class CSampleEventSink final : public IHXTEventSink {
public:
    // progress: the owner's progress value, which outlives the sink's subscription;
    // owner: the logging object its log lines carry (the encoder claims it).
    CSampleEventSink(std::atomic<float>& progress, const void* owner) : progress_(progress), owner_(owner) {}
    CSampleEventSink(const CSampleEventSink&) = delete;
    CSampleEventSink& operator=(const CSampleEventSink&) = delete;

    // Answers only for the event-sink interface.
    HxtResult QueryInterface(HxtInterfaceId id, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // Any thread: event 0 is logged; 7 and 6 set the progress.
    HxtResult HandleEvent(uint32_t type, const uint32_t* value, const void* reserved1,
                          const void* reserved2) override;

private:
    ~CSampleEventSink() = default;

    std::atomic<float>& progress_;
    const void* owner_;
    std::atomic<uint32_t> references_{0};
};

}  // namespace vidmill
