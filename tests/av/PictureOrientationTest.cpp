/*
 * Checks how a display matrix is reduced to a clockwise quarter turn plus a mirror. The table test
 * builds each matrix with the library's own helpers, so the expected turns follow the library's
 * sign and order conventions. Turns that are not close to a right angle are rounded to the nearest
 * one and explained in a note, as is a matrix that has no scale at all.
 */
#include "av/PictureOrientation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

extern "C" {
#include <libavutil/display.h>
}

namespace vidmill::av {
namespace {

struct MatrixCase {
    const char* name;
    double turn;  // clockwise, as av_display_rotation_set takes it
    bool flip;                // av_display_matrix_flip's left-right flip, after the turn
    // One of 0, 90, 180 or 270: a turn of -90 is reported as 270, and 350 wraps round to 0.
    int clockwise;
    bool mirrored;
    bool noted;  // a log line says the turn was not a right angle
};

void PrintTo(const MatrixCase& c, std::ostream* out) { *out << c.name; }

class OrientationTable : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(OrientationTable, ReadsTheTurnAndMirror) {
    const MatrixCase& c = GetParam();
    int32_t matrix[9];
    av_display_rotation_set(matrix, c.turn);
    // The order matters: flipping after a turn of 90 reads as mirrored with 270, while flipping
    // first would give mirrored with 90.
    av_display_matrix_flip(matrix, c.flip ? 1 : 0, 0);
    std::string note;
    const PictureOrientation orientation = OrientationFromMatrix(matrix, &note);
    EXPECT_EQ(orientation.clockwise, c.clockwise);
    EXPECT_EQ(orientation.mirrored, c.mirrored);
    // The note depends on the distance from a right angle: 89.6 is 0.4 degrees off and passes
    // silently, while 350 is 10 off and is noted.
    EXPECT_EQ(!note.empty(), c.noted) << note;
}

// A flip applied after a turn equals a mirror before the opposite turn.
const MatrixCase kMatrices[] = {
    {"None", 0.0, false, 0, false, false},
    {"PortraitClockwise", 90.0, false, 90, false, false},
    {"PortraitCounterclockwise", -90.0, false, 270, false, false},
    {"UpsideDown", 180.0, false, 180, false, false},
    {"MirrorOnly", 0.0, true, 0, true, false},
    {"TurnThenMirror", 90.0, true, 270, true, false},
    {"UpsideDownMirrored", 180.0, true, 180, true, false},
    {"AlmostRight", 89.6, false, 90, false, false},
    {"ThirtyDegreesToNone", 30.0, false, 0, false, true},
    {"SixtyDegreesToAQuarter", 60.0, false, 90, false, true},
    {"NearlyFullCircle", 350.0, false, 0, false, true},
};

INSTANTIATE_TEST_SUITE_P(DisplayMatrix, OrientationTable, ::testing::ValuesIn(kMatrices),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PictureOrientation, AMatrixWithoutScaleLeavesThePictureAsStored) {
    // All scale and rotation terms are zero, so no angle can be derived; only the last element is
    // set, to 1.0 in 2.30 fixed point.
    const int32_t zero[9] = {0, 0, 0, 0, 0, 0, 0, 0, 1 << 30};
    std::string note;
    const PictureOrientation orientation = OrientationFromMatrix(zero, &note);
    EXPECT_TRUE(orientation.Upright());
    EXPECT_FALSE(note.empty());
}

}  // namespace
}  // namespace vidmill::av
