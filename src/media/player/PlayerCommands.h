#pragma once

#include <cstdint>
#include <string>

namespace vidmill {

// What the player's thread is asked to do; the numbers are the player's command codes.
enum class PlayerCommandCode : int {
    kAllocatePicture = 0,  // the video thread needs a picture buffer of another size
    kRefresh = 1,          // time to show the next picture
    kQuit = 2,
    kPause = 3,
    kResume = 4,
    kSeek = 7,             // offset_us from the start of the file
    kSnapshot = 8,         // path of the BMP file to write
};

struct PlayerCommand {
    PlayerCommandCode code = PlayerCommandCode::kRefresh;
    int64_t offset_us = 0;
    std::string path;
};

}  // namespace vidmill
