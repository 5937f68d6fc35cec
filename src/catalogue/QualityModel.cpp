#include "catalogue/QualityModel.h"

#include <array>
#include <cmath>

namespace vidmill {
namespace {

// Bits per pixel and frame of a typical camera picture at a reference level, and how
// the bits change with the level: CRF-style scales halve the bits every `halving`
// steps; a quantiser scale q divides them by q to the power `exponent`.
struct CodecModel {
    std::string_view encoder;
    std::string_view option;
    double reference_level;
    double bits_per_pixel;  // at the reference level, for a 1920x1080 picture
    double halving;         // CRF scales: levels per halving of the bits (0 for quantisers)
    double exponent;        // quantiser scales: bits fall as level^-exponent
};

// Fitted to what the encoders (with the profiles' presets) write for panning pictures
// of natural detail and grain (the catalogue's tests check the fit within a factor of
// 2), then raised a little towards camera footage, which carries more detail: x264 at
// CRF 23 gives about 2 Mbit/s for 1080p at 25 frames per second, x265 at CRF 28 about
// half of that.
constexpr std::array<CodecModel, 7> kModels{{
    {"libx264", "crf", 23.0, 0.040, 5.0, 0.0},
    {"libx265", "crf", 28.0, 0.018, 6.0, 0.0},
    {"libsvtav1", "crf", 32.0, 0.025, 14.0, 0.0},
    {"libvpx-vp9", "crf", 32.0, 0.030, 10.0, 0.0},
    {"mpeg4", "qscale", 4.0, 0.10, 0.0, 1.45},
    {"libxvid", "qscale", 4.0, 0.10, 0.0, 1.45},
    {"wmv2", "qscale", 4.0, 0.10, 0.0, 1.45},
}};

// Larger pictures of the same scene carry less detail per pixel: bits per pixel scale
// with the pixel count to this power (relative to 1920x1080).
constexpr double kPictureExponent = -0.4;
constexpr double kReferencePixels = 1920.0 * 1080.0;
// More frames per second cost less than proportionally more bits (the pictures are
// closer to each other): the bit rate scales with the frame rate to this power.
constexpr double kFrameRateExponent = 0.6;
constexpr double kReferenceFrameRate = 25.0;

}  // namespace

std::optional<double> ConstantQualityBitRate(std::string_view encoder, std::string_view option, double level,
                                             int width, int height, double frameRate) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    for (const CodecModel& model : kModels) {
        if (model.encoder != encoder || model.option != option) {
            continue;
        }
        double bitsPerPixel = model.bits_per_pixel;
        if (model.halving > 0.0) {
            bitsPerPixel *= std::exp2((model.reference_level - level) / model.halving);
        } else if (level > 0.0) {
            bitsPerPixel *= std::pow(model.reference_level / level, model.exponent);
        }
        const double pixels = static_cast<double>(width) * height;
        const double rate = frameRate > 0.0 ? frameRate : kReferenceFrameRate;
        return bitsPerPixel * std::pow(pixels / kReferencePixels, kPictureExponent) * pixels * kReferenceFrameRate *
               std::pow(rate / kReferenceFrameRate, kFrameRateExponent);
    }
    return std::nullopt;
}

}  // namespace vidmill
