#pragma once

#include <QColor>

namespace vidmill {

// Hue, lightness and saturation, each on the scale 0 to 240 (hue 160 when undefined),
// as the system colour dialog shows them.
struct Hls {
    int hue = 0;
    int lightness = 0;
    int saturation = 0;
    bool operator==(const Hls&) const = default;
};

Hls RgbToHls(const QColor& color);
QColor HlsToRgb(const Hls& hls);

// Maps every colour onto one tint: the tint's hue and saturation, and a lightness of
// 0.95 x the colour's own plus 0.05 x the tint's (truncated).
class MonochromeFilter {
public:
    explicit MonochromeFilter(const QColor& tint) : tint_(RgbToHls(tint)) {}
    QColor Apply(const QColor& color) const;

private:
    Hls tint_;
};

// The tint of a skin colour number 1 to 8; invalid for 0 and other numbers.
QColor TintColor(int skincolor);

}  // namespace vidmill
