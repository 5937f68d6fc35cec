/*
 * A locked first-in, first-out queue of packets and markers, with a running byte count for
 * limiting the reader. Two flags follow the end marker: Get notes that it was taken,
 * MarkEndHandled then confirms it, and a later append or flush clears both. After Abort, Get fails
 * even if entries remain.
 */
#include "media/player/PacketQueue.h"

#include <utility>

namespace vidmill {

void PacketQueue::Put(av::PacketPtr packet) {
    // Read first, because packet is null once it has been moved into the entry.
    const int64_t payload = packet->size;
    Append({Kind::kPacket, std::move(packet)}, payload);
}

void PacketQueue::PutFlush() { Append({Kind::kFlush, nullptr}, 0); }

void PacketQueue::PutEnd() { Append({Kind::kEnd, nullptr}, 0); }

void PacketQueue::Append(Entry entry, int64_t payload) {
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
        bytes_ += payload + kEntryOverhead;
        end_taken_ = false;
        end_handled_ = false;
    }
    changed_.notify_one();
}

bool PacketQueue::Get(Entry& entry, bool block) {
    std::unique_lock lock(mutex_);
    if (block) changed_.wait(lock, [this] { return aborted_ || !entries_.empty(); });
    if (aborted_ || entries_.empty()) return false;
    entry = std::move(entries_.front());
    entries_.pop_front();
    // Takes off exactly what Append added, so the count returns to 0 when the queue runs empty;
    // markers count as overhead alone.
    bytes_ -= (entry.packet ? entry.packet->size : 0) + kEntryOverhead;
    if (entry.kind == Kind::kEnd) end_taken_ = true;
    return true;
}

void PacketQueue::Abort() {
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
    }
    changed_.notify_all();
}

void PacketQueue::Flush() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    bytes_ = 0;
    end_taken_ = false;
    end_handled_ = false;
}

void PacketQueue::MarkEndHandled() {
    std::lock_guard lock(mutex_);
    // Copies the flag rather than setting true: if something was queued or flushed since the
    // marker was taken, the outdated end is not reported.
    end_handled_ = end_taken_;
}

bool PacketQueue::EndHandled() const {
    std::lock_guard lock(mutex_);
    return end_handled_;
}

int PacketQueue::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

int64_t PacketQueue::Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace vidmill
