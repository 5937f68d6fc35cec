/*
 * Passes a single picture slot back and forth between the video thread and the player thread. The
 * video thread waits for room, has the overlay remade when its size differs, fills the slot and
 * marks it full; the player thread shows it and releases it. Both waits share one condition
 * variable, and Abort ends them for good.
 */
#include "media/player/PictureQueue.h"

namespace vidmill {

bool PictureQueue::WaitForRoom() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return aborted_ || !full_; });
    return !aborted_;
}

bool PictureQueue::NeedsOverlay(int width, int height) const {
    std::lock_guard lock(mutex_);
    return !slot_.overlay || slot_.overlay->width != width || slot_.overlay->height != height;
}

void PictureQueue::RequestOverlay(int width, int height) {
    std::lock_guard lock(mutex_);
    wanted_width_ = width;
    wanted_height_ = height;
    // Cleared before the allocate command is posted; otherwise WaitForOverlay would return at once
    // with the old overlay.
    allocated_ = false;
}

bool PictureQueue::WaitForOverlay() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return aborted_ || allocated_; });
    return !aborted_;
}

// Wakes nobody: the player thread does not wait for a full slot but looks with Full at each
// refresh.
void PictureQueue::MarkFull() {
    std::lock_guard lock(mutex_);
    full_ = true;
}

void PictureQueue::AllocateOverlay() {
    {
        std::lock_guard lock(mutex_);
        if (allocated_) return;
        av::FramePtr overlay = av::MakeFrame();
        if (overlay) {
            overlay->format = AV_PIX_FMT_YUV420P;
            overlay->width = wanted_width_;
            overlay->height = wanted_height_;
            if (av_frame_get_buffer(overlay.get(), 0) < 0) overlay.reset();
        }
        // Stored even when null, so the waiting video thread wakes after a failed allocation too
        // and has to check the overlay before filling it.
        slot_.overlay = std::move(overlay);
        allocated_ = true;
    }
    changed_.notify_all();
}

QueuedPicture* PictureQueue::Full() {
    std::lock_guard lock(mutex_);
    return full_ ? &slot_ : nullptr;
}

void PictureQueue::Release() {
    {
        std::lock_guard lock(mutex_);
        full_ = false;
    }
    changed_.notify_all();
}

void PictureQueue::Abort() {
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
    }
    changed_.notify_all();
}

}  // namespace vidmill
