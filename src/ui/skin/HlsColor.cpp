/*
 * Converts between RGB and the 0 to 240 hue, lightness and saturation scale in integer arithmetic,
 * and uses that to recolour a whole look. MonochromeFilter takes a colour apart with RgbToHls,
 * swaps in the tint's hue and saturation, and rebuilds it with HlsToRgb. Rounding makes the round
 * trip inexact: grey 128 becomes lightness 120 and comes back as 127.
 */
#include "HlsColor.h"

#include <algorithm>

namespace vidmill {

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

// Gives one channel from the low value n1 and the high value n2: it climbs over hues 0 to 40,
// stays high to 120, falls until 160 and then stays low. With n1 0, n2 240 and hue 20 the result
// is 120. The hue may be at most one turn out of range.
int HueToRgb(int n1, int n2, int hue) {
    if (hue < 0) {
        hue += kHlsMax;
    }
    if (hue > kHlsMax) {
        hue -= kHlsMax;
    }
    if (hue < kHlsMax / 6) {
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    }
    if (hue < kHlsMax / 2) {
        return n2;
    }
    if (hue < kHlsMax * 2 / 3) {
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    }
    return n1;
}

int ToChannel(int value) { return std::clamp((value * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax); }

}  // namespace

Hls RgbToHls(const QColor& color) {
    const int r = color.red();
    const int g = color.green();
    const int b = color.blue();
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    Hls out;
    out.lightness = ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // Greys leave here, which keeps the divisions below from having a zero divisor.
    if (high == low) {
        out.hue = kUndefinedHue;
        return out;
    }
    const int range = high - low;
    if (out.lightness <= kHlsMax / 2) {
        out.saturation = (range * kHlsMax + (high + low) / 2) / (high + low);
    } else {
        out.saturation = (range * kHlsMax + (2 * kRgbMax - high - low) / 2) / (2 * kRgbMax - high - low);
    }
    // (200, 162, 112) has deltas 0, 17 and 40, so its hue is 40 - 17 = 23, with lightness 147 and
    // saturation 107.
    const int redDelta = ((high - r) * (kHlsMax / 6) + range / 2) / range;
    const int greenDelta = ((high - g) * (kHlsMax / 6) + range / 2) / range;
    const int blueDelta = ((high - b) * (kHlsMax / 6) + range / 2) / range;
    if (r == high) {
        out.hue = blueDelta - greenDelta;
    } else if (g == high) {
        out.hue = kHlsMax / 3 + redDelta - blueDelta;
    } else {
        out.hue = 2 * kHlsMax / 3 + greenDelta - redDelta;
    }
    if (out.hue < 0) {
        out.hue += kHlsMax;
    }
    if (out.hue > kHlsMax) {
        out.hue -= kHlsMax;
    }
    return out;
}

QColor HlsToRgb(const Hls& hls) {
    if (hls.saturation == 0) {
        const int grey = std::clamp(hls.lightness * kRgbMax / kHlsMax, 0, kRgbMax);
        return QColor(grey, grey, grey);
    }
    const int high = hls.lightness <= kHlsMax / 2
                         ? (hls.lightness * (kHlsMax + hls.saturation) + kHlsMax / 2) / kHlsMax
                         : hls.lightness + hls.saturation - (hls.lightness * hls.saturation + kHlsMax / 2) / kHlsMax;
    const int low = 2 * hls.lightness - high;
    return QColor(ToChannel(HueToRgb(low, high, hls.hue + kHlsMax / 3)), ToChannel(HueToRgb(low, high, hls.hue)),
                  ToChannel(HueToRgb(low, high, hls.hue - kHlsMax / 3)));
}

// White under tint 1 gets lightness 0.95 x 240 + 0.05 x 147, cut to 235, so it is slightly toned.
// HlsToRgb returns opaque colours, hence the alpha copy.
QColor MonochromeFilter::Apply(const QColor& color) const {
    const Hls own = RgbToHls(color);
    const Hls mapped{tint_.hue, static_cast<int>(0.95 * own.lightness + 0.05 * tint_.lightness), tint_.saturation};
    QColor out = HlsToRgb(mapped);
    out.setAlpha(color.alpha());
    return out;
}

// Number 8 is a valid black, whose zero saturation turns a look into greys; it is not the same as
// no tint.
QColor TintColor(int skincolor) {
    static const QColor kTints[8] = {{200, 162, 112}, {90, 8, 240},  {8, 38, 237}, {112, 168, 88},
                                     {11, 22, 33},    {225, 3, 78}, {180, 56, 44}, {0, 0, 0}};
    if (skincolor < 1 || skincolor > 8) {
        return {};
    }
    return kTints[skincolor - 1];
}

}  // namespace vidmill
