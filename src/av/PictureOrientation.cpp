#include "av/PictureOrientation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace vidmill::av {
namespace {

double Fixed16(int32_t value) { return static_cast<double>(value) / 65536.0; }

}  // namespace

PictureOrientation OrientationFromMatrix(const int32_t matrix[9], std::string* note) {
    // A point (x, y) of the stored picture is shown at (a x + c y, b x + d y).
    double a = Fixed16(matrix[0]);
    double b = Fixed16(matrix[1]);
    const double c = Fixed16(matrix[3]);
    const double d = Fixed16(matrix[4]);
    const double determinant = a * d - b * c;
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-9) {
        if (note != nullptr) {
            *note = "The display matrix is not a usable transform; the picture is shown as stored\n";
        }
        return {};
    }
    PictureOrientation orientation;
    // A mirror image has a negative determinant: taking the left-right mirror
    // out first leaves a plain turn.
    if (determinant < 0) {
        orientation.mirrored = true;
        a = -a;
        b = -b;
    }
    // The matrix turns the picture counterclockwise by atan2(-b, a) degrees
    // (with y pointing up), that is clockwise by as much the other way.
    const double counterclockwise = std::atan2(-b, a) * 180.0 / std::numbers::pi;
    double degrees = std::fmod(-counterclockwise, 360.0);
    if (degrees < 0) {
        degrees += 360.0;
    }
    const int right_angle = static_cast<int>(std::lround(degrees / 90.0)) % 4 * 90;
    orientation.clockwise = right_angle;
    const double off = std::fabs(std::remainder(degrees - right_angle, 360.0));
    if (off > 1.0 && note != nullptr) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "The display matrix turns the picture by %.1f degrees; it is turned by %d degrees instead\n",
                      degrees, right_angle);
        *note = text;
    }
    return orientation;
}

PictureOrientation StreamOrientation(const AVStream& stream, std::string* note) {
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (data == nullptr || size < 9 * sizeof(int32_t)) {
        return {};
    }
    int32_t matrix[9];
    std::memcpy(matrix, data, sizeof matrix);
    return OrientationFromMatrix(matrix, note);
}

}  // namespace vidmill::av
