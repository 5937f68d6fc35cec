#include "transcoder/LevelRate.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vidmill {
namespace {

struct LevelLimit {
    int idc;             // level x 10
    int64_t mb_per_sec;  // largest macroblock rate (H.264 Table A-1)
};

constexpr LevelLimit kLevels[] = {{10, 1485},     {11, 3000},     {12, 6000},     {13, 11880},   {20, 11880},
                                  {21, 19800},    {22, 20250},    {30, 40500},    {31, 108000},  {32, 216000},
                                  {40, 245760},   {41, 245760},   {42, 522240},   {50, 589824},  {51, 983040},
                                  {52, 2073600},  {60, 4177920},  {61, 8355840},  {62, 16711680}};

// The level the encoder was given, as level x 10; 0 when none. x264 takes it
// as its own option ("3.1" or "31"), other encoders as the context's level.
int LevelIdc(const AVCodecContext* enc) {
    uint8_t* text = nullptr;
    int idc = 0;
    if (enc->priv_data != nullptr && av_opt_get(enc->priv_data, "level", 0, &text) >= 0 && text != nullptr) {
        const double value = std::strtod(reinterpret_cast<const char*>(text), nullptr);
        idc = static_cast<int>(value < 10.0 ? value * 10.0 + 0.5 : value);
        av_free(text);
    }
    if (idc <= 0 && enc->level > 0) {
        idc = enc->level;
    }
    return idc;
}

}  // namespace

AVRational RateWithinLevel(const AVCodecContext* enc, AVRational rate) {
    if (enc->codec_id != AV_CODEC_ID_H264 || rate.num <= 0 || rate.den <= 0 || enc->width <= 0 || enc->height <= 0) {
        return rate;
    }
    const int idc = LevelIdc(enc);
    int64_t limit = 0;
    for (const LevelLimit& level : kLevels) {
        if (level.idc == idc) {
            limit = level.mb_per_sec;
        }
    }
    if (limit == 0) {
        return rate;
    }
    const int64_t macroblocks = static_cast<int64_t>((enc->width + 15) / 16) * ((enc->height + 15) / 16);
    // Halving stops at about 24 pictures a second; below that a smaller frame is the answer.
    while (macroblocks * rate.num > limit * rate.den && rate.num > 48 * static_cast<int64_t>(rate.den)) {
        rate.den *= 2;
    }
    return av_make_q(rate.num, rate.den);
}

}  // namespace vidmill
