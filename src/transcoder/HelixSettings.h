#pragma once

#include <cstdint>

namespace vidmill {

// The settings the RealMedia encoder takes from its option text.
struct HelixSettings {
    int audio_disable = 0;
    int video_disable = 0;
    int64_t recording_time = 0;   // microseconds
    int64_t start_time = 0;       // microseconds
    int64_t limit_filesize = 0;   // bytes (-fs minus 307200, 0 when negative)
    int frame_width = 0;
    int frame_height = 0;
    float aspect_ratio = 0.0f;
    double frame_rate = 0.0;      // whole-number quotient of the -r rate
    int audio_volume = 0;
    int audio_sample_rate = 0;
    int audio_channels = 0;
    int bits_per_sample = 0;
    int pad_top = 0, pad_bottom = 0, pad_left = 0, pad_right = 0;
    int pad_color_y = 0, pad_color_u = 0, pad_color_v = 0;
    int deinterlace = 0;
    int pass = 0;
    int64_t video_bit_rate = 0;
    int64_t audio_bit_rate = 0;
    int64_t rv40_platform = 0;
};

}  // namespace vidmill
