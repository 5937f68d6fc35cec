/*
 * Checks that colour tags read from stream parameters keep values the library names and turn any
 * other number in the table into "unspecified" with a log note. Each table row puts one raw number
 * into one field, reads all tags, and looks at that field and the notes. The tags are then written
 * back into the same parameters, which must no longer hold the unnamed number. FieldOf and
 * ReadField map the same Field to the parameters and to the tags, so a new Field needs a case in
 * both.
 */
#include "av/ColourTags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace vidmill::av {
namespace {

enum class Field { kPrimaries, kTransfer, kMatrix, kRange, kChromaLocation };

struct TagCase {
    const char* name;
    Field field;
    int declared;  // the number the file carried
    int read;      // the value ReadColourTags gives
    bool noted;    // a log line names the declared value
};

// GoogleTest finds this by its name and argument types, and prints the case name in failures
// instead of raw bytes.
void PrintTo(const TagCase& c, std::ostream* out) { *out << c.name; }

// The field of par that a case is about, as raw storage: a test must be able
// to put numbers there that no enumerator has, as a demuxer does.
void* FieldOf(AVCodecParameters& par, Field field) {
    switch (field) {
    case Field::kPrimaries:
        return &par.color_primaries;
    case Field::kTransfer:
        return &par.color_trc;
    case Field::kMatrix:
        return &par.color_space;
    case Field::kRange:
        return &par.color_range;
    case Field::kChromaLocation:
        return &par.chroma_location;
    }
    // Reached only for a Field value without a case above; the switch has no default, so compilers
    // can warn when an enumerator is forgotten.
    return nullptr;
}

int ReadField(const ColourTags& tags, Field field) {
    switch (field) {
    case Field::kPrimaries:
        return tags.primaries;
    case Field::kTransfer:
        return tags.transfer;
    case Field::kMatrix:
        return tags.matrix;
    case Field::kRange:
        return tags.range;
    case Field::kChromaLocation:
        return tags.chroma_location;
    }
    return -1;
}

class DeclaredTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(DeclaredTags, KeepNamedValuesAndTakeOthersAsUnspecified) {
    const TagCase& c = GetParam();
    AVCodecParameters par{};
    // Zero initialisation is not enough: 0 means RGB for the matrix and a reserved value for
    // primaries and transfer. Setting each field to unspecified leaves the case's field as the
    // only source of notes.
    par.color_primaries = AVCOL_PRI_UNSPECIFIED;
    par.color_trc = AVCOL_TRC_UNSPECIFIED;
    par.color_space = AVCOL_SPC_UNSPECIFIED;
    par.color_range = AVCOL_RANGE_UNSPECIFIED;
    par.chroma_location = AVCHROMA_LOC_UNSPECIFIED;
    // Copied as bytes, because a number such as 205 has no enumerator to assign. This relies on
    // the enums being as wide as int.
    std::memcpy(FieldOf(par, c.field), &c.declared, sizeof c.declared);

    const ColourTags tags = ReadColourTags(par);
    EXPECT_EQ(ReadField(tags, c.field), c.read);
    if (c.noted) {
        ASSERT_EQ(tags.notes.size(), 1u);
        // The spaces around the number keep a declared 13 from matching inside a longer number
        // such as 213.
        EXPECT_NE(tags.notes[0].find(" " + std::to_string(c.declared) + " "), std::string::npos) << tags.notes[0];
        EXPECT_NE(tags.notes[0].find("unspecified"), std::string::npos) << tags.notes[0];
    } else {
        // The message is evaluated only when the check fails, so notes[0] exists whenever it is
        // read.
        EXPECT_TRUE(tags.notes.empty()) << tags.notes[0];
    }

    // Written back, the parameters hold only the value that was read.
    WriteColourTags(tags, par);
    int stored = 0;
    // Read back as an int for the same reason it was written as bytes: an unnamed number left
    // behind would show up here unchanged.
    std::memcpy(&stored, FieldOf(par, c.field), sizeof stored);
    EXPECT_EQ(stored, c.read);
}

// The cases cover both kinds of unnamed number: those outside the range, such as -1, 205 or range
// 3, and 13, which falls in a gap between named primaries. A check against the upper bound alone
// would let 13 through.
const TagCase kTagCases[] = {
    {"Bt709PrimariesKept", Field::kPrimaries, AVCOL_PRI_BT709, AVCOL_PRI_BT709, false},
    {"Primaries205BeyondTheEnum", Field::kPrimaries, 205, AVCOL_PRI_UNSPECIFIED, true},
    {"Primaries13InsideTheEnumButUnnamed", Field::kPrimaries, 13, AVCOL_PRI_UNSPECIFIED, true},
    {"NegativePrimaries", Field::kPrimaries, -1, AVCOL_PRI_UNSPECIFIED, true},
    {"PqTransferKept", Field::kTransfer, AVCOL_TRC_SMPTE2084, AVCOL_TRC_SMPTE2084, false},
    {"Transfer200", Field::kTransfer, 200, AVCOL_TRC_UNSPECIFIED, true},
    {"RgbMatrixKept", Field::kMatrix, AVCOL_SPC_RGB, AVCOL_SPC_RGB, false},
    {"Matrix99", Field::kMatrix, 99, AVCOL_SPC_UNSPECIFIED, true},
    {"FullRangeKept", Field::kRange, AVCOL_RANGE_JPEG, AVCOL_RANGE_JPEG, false},
    {"Range3", Field::kRange, 3, AVCOL_RANGE_UNSPECIFIED, true},
    {"LeftChromaKept", Field::kChromaLocation, AVCHROMA_LOC_LEFT, AVCHROMA_LOC_LEFT, false},
    {"ChromaLocation7", Field::kChromaLocation, 7, AVCHROMA_LOC_UNSPECIFIED, true},
};

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Tags, DeclaredTags, ::testing::ValuesIn(kTagCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vidmill::av
