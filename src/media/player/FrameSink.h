#pragma once

#include <cstdint>

namespace vidmill {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// A rectangle on the player's screen, in pixels.
struct PictureRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// One picture to show: 32-bit pixels B, G, R, A in memory (alpha 255), already scaled
// to the rectangle they cover on a screen of the given size. The rest of the screen is
// black.
struct PlayerPicture {
    const uint8_t* pixels = nullptr;
    int stride = 0;        // bytes from one row to the next
    PictureRect rect;      // pixels hold rect.width x rect.height
    ScreenSize screen;
    int64_t time_us = 0;   // video time of the picture; 0 for the waveform display
};

// Where the player's pictures go; the player panel paints them. Both calls come from
// the player's own thread. ShowPicture copies what it needs before it returns and must
// never wait for the thread that calls StopPlayer: stopping waits for the player's thread.
class IFrameSink {
public:
    virtual ~IFrameSink() = default;
    // The size of the area pictures are fitted into; 0 x 0 when not known, which shows
    // the video at its own size.
    virtual ScreenSize GetScreenSize() = 0;
    virtual void ShowPicture(const PlayerPicture& picture) = 0;
};

}  // namespace vidmill
