#pragma once

#include "av/Handles.h"
#include "av/PictureOrientation.h"

#include <condition_variable>
#include <mutex>

namespace vidmill {

// The next picture to show, in planar YUV 4:2:0 at the video's coded size, as stored
// (the display turns it upright).
struct QueuedPicture {
    av::FramePtr overlay;            // made on the player thread (allocate command)
    double pts = 0;                  // seconds
    AVRational sample_aspect{0, 1};  // the stream's, else the decoder's; 0 when unknown
    av::PictureOrientation orientation;  // the stream's display matrix
    bool restart_timing = false;     // first picture after opening or a seek
};

// The one-slot picture queue between the video thread and the display, so decoding runs
// at most one picture ahead. While the slot is free only the video thread touches the
// picture; while it is full only the player thread does.
class PictureQueue {
public:
    // Video thread: waits until the slot is free; false when aborted.
    bool WaitForRoom();
    // Video thread, slot free: true when the slot has no overlay of that size yet.
    bool NeedsOverlay(int width, int height) const;
    // Video thread: records the size wanted before it posts the allocate command, then
    // waits until the player thread has handled it; false when aborted.
    void RequestOverlay(int width, int height);
    bool WaitForOverlay();
    // Video thread: the picture to fill while the slot is free; MarkFull hands it over.
    QueuedPicture& Slot() { return slot_; }
    void MarkFull();

    // Player thread: makes the requested overlay (none when memory runs out).
    void AllocateOverlay();
    // Player thread: the picture to show, or null when the slot is free.
    QueuedPicture* Full();
    void Release();

    // Wakes the video thread for good.
    void Abort();

private:
    mutable std::mutex mutex_;  // guards the flags and sizes below and the overlay pointer
    std::condition_variable changed_;
    QueuedPicture slot_;
    bool full_ = false;
    bool allocated_ = true;  // the last allocate request has been handled
    int wanted_width_ = 0;
    int wanted_height_ = 0;
    bool aborted_ = false;
};

}  // namespace vidmill
