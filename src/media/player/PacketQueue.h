#pragma once

#include "av/Handles.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace vidmill {

// Packets from the demux thread to one decoder, first in first out. Besides packets it
// carries two markers: flush (a seek happened: forget the decoder's state) and end (the
// input has ended: give out what the decoder still holds). The demux thread keeps each
// queue under a byte limit, counting every entry's payload + kEntryOverhead.
class PacketQueue {
public:
    static constexpr int64_t kEntryOverhead = 72;

    enum class Kind { kPacket, kFlush, kEnd };
    struct Entry {
        Kind kind = Kind::kPacket;
        av::PacketPtr packet;  // only for kPacket
    };

    // Takes over the packet's data.
    void Put(av::PacketPtr packet);
    void PutFlush();
    void PutEnd();

    // The oldest entry. Blocking waits until there is one; false when the queue is
    // aborted, or empty when not blocking.
    bool Get(Entry& entry, bool block);

    // Wakes every waiter for good; later Gets answer false.
    void Abort();
    // Drops every entry.
    void Flush();

    // The reader, once it has given out all that came before an end marker it took:
    // marks the input as played to its end. A flush or a new entry since the marker was
    // taken cancels the mark.
    void MarkEndHandled();
    // True from MarkEndHandled until the queue is flushed or gets a new entry.
    bool EndHandled() const;

    int Count() const;
    int64_t Bytes() const;

private:
    void Append(Entry entry, int64_t payload);

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable changed_;
    std::deque<Entry> entries_;
    int64_t bytes_ = 0;
    bool aborted_ = false;
    bool end_taken_ = false;    // the reader took an end marker
    bool end_handled_ = false;  // and then marked it handled
};

}  // namespace vidmill
