/*
 * Receives encoder events and reduces them to one progress number and one log line. The object
 * counts its own references, and the progress it writes belongs to someone else, so that value
 * must exist for as long as events arrive.
 */
#include "jobs/SampleEventSink.h"

#include "av/AvLog.h"

#include <cstdio>

namespace vidmill {

HxtResult CSampleEventSink::QueryInterface(HxtInterfaceId id, void** object) {
    if (object == nullptr) {
        return kHxtInvalidPointer;
    }
    if (id != HxtInterfaceId::kEventSink) {
        *object = nullptr;
        return kHxtFail;
    }
    // The caller receives a counted reference and must balance it with Release.
    AddRef();
    *object = static_cast<IHXTEventSink*>(this);
    return kHxtOk;
}

uint32_t CSampleEventSink::AddRef() { return references_.fetch_add(1) + 1; }

uint32_t CSampleEventSink::Release() {
    // fetch_sub returns the count before the subtraction, hence the further minus one.
    const uint32_t left = references_.fetch_sub(1) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

HxtResult CSampleEventSink::HandleEvent(uint32_t type, const uint32_t* value, const void*, const void*) {
    switch (type) {
    case kHxtEventEncodingStarted: {
        // Standard error and the job's log, like the transcoder's messages: standard
        // output belongs to the front end.
        static constexpr const char* kStarted = "Encoding started..\n";
        std::fputs(kStarted, stderr);
        av::RouteLogLine(owner_, av::kLogAlways, kStarted);
        break;
    }
    case kHxtEventSecondPassProgress:
        if (value != nullptr) {
            // The second pass continues where the first ended: 0 gives 45, 40 gives 66.8 and 100
            // gives 99.5, so this event alone does not carry the progress past 100.
            progress_ = static_cast<float>(*value * 0.545 + 45.0);
        }
        break;
    case kHxtEventFirstPassProgress:
        if (value != nullptr) {
            progress_ = static_cast<float>(*value * 0.45);
        }
        break;
    default:
        break;
    }
    return kHxtOk;
}

}  // namespace vidmill
