#pragma once

#include "media/player/FrameSink.h"

#include <atomic>
#include <memory>

namespace vidmill {

// A player's way to its frame sink. StopPlayer revokes it when it gives up waiting for the
// player, so a player that ends late paints nothing more; the sink itself stays alive
// until the player lets go of it.
class SinkGate {
public:
    explicit SinkGate(std::shared_ptr<IFrameSink> sink) : sink_(std::move(sink)) {}

    // The sink's screen, or fallback when the sink does not know its size.
    ScreenSize Screen(ScreenSize fallback) const {
        const ScreenSize size = sink_->GetScreenSize();
        return size.width > 0 && size.height > 0 ? size : fallback;
    }
    void Show(const PlayerPicture& picture) const {
        if (!revoked_) sink_->ShowPicture(picture);
    }
    void Revoke() { revoked_ = true; }

private:
    std::shared_ptr<IFrameSink> sink_;
    std::atomic<bool> revoked_{false};  // StopPlayer's thread writes, player thread reads
};

}  // namespace vidmill
