/*
 * Checks the parts the command line is built from: option parsing, the listing of input files,
 * applying choices to a profile, profile lookup, and the text helpers for terminal and JSON.
 * Parsed words end up in ConvertOptions, whose choices ApplyChoices writes into a ConvertSetting;
 * the tests check these two steps separately. Tests that need real profiles share one catalogue
 * loaded from the program's folder and work on copies taken from it. The tests that change folder
 * permissions or the locale put them back themselves.
 */
#include "catalogue/Catalogue.h"
#include "catalogue/JobComposition.h"
#include "cli/ConvertChoices.h"
#include "cli/ConvertOptions.h"
#include "cli/InputFiles.h"
#include "cli/JsonText.h"
#include "cli/ProfileLookup.h"
#include "cli/TerminalText.h"
#include "i18n/LangMgr.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

namespace vidmill::test {
namespace {

using cli::ConvertOptions;

// Kept together because looking up a profile by its display name needs both the catalogue and the
// strings.
struct ShippedData {
    Catalogue catalogue;
    LangMgr languages;
};

// Loads on the first call and hands out the same object afterwards. It is const because the tests
// share it: a test copies a profile out with FindProfile and changes the copy.
const ShippedData& Shipped() {
    static const ShippedData data = [] {
        ShippedData d;
        LoadCatalogue(d.catalogue, std::string(VIDMILL_PROGRAM_DIR) + "/profiles");
        d.languages.LoadStrings(std::string(VIDMILL_PROGRAM_DIR) + "/lang/english.xml");
        return d;
    }();
    return data;
}

// Takes the words by value because the parser wants writable char pointers. These point into the
// local strings and end with this call. No program name comes first; the first word is already an
// argument.
bool Parse(std::vector<std::string> words, ConvertOptions& options, std::string& error) {
    std::vector<char*> args;
    for (std::string& word : words) {
        args.push_back(word.data());
    }
    return cli::ParseConvertOptions(args, options, error);
}

std::string ValueOf(const ConvertSetting& profile, const std::string& key) {
    for (const SubParameters& param : profile.parameters) {
        if (param.key == key) {
            return param.value;
        }
    }
    return "<none>";
}

// Words with a fixed meaning are stored as values: hd720 becomes 1280x720, "lower" becomes quality
// 3 and subtitle "none" becomes choice 1. In "--set=ab=64" the first equals sign ends the option
// name and the second separates key from value. After "--" a word is a file even when it starts
// with dashes.
TEST(ParseConvertOptions, ReadsEveryOptionInBothFormsAndFilesAfterDoubleDash) {
    ConvertOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--profile=MP3 Audio", "--output", "/out", "--set", "vb=900", "--set=ab=64", "--size", "hd720",
                       "--quality", "lower", "--split-size=700", "--subtitle", "none", "--stretch", "--max-tasks", "4",
                       "a.mp4", "--", "--odd name.mkv"},
                      options, error))
        << error;
    EXPECT_EQ(options.profile, "MP3 Audio");
    EXPECT_EQ(options.output, "/out");
    EXPECT_EQ(options.maxTasks, 4);
    EXPECT_EQ(options.choices.size, "1280x720");
    EXPECT_EQ(options.choices.quality, 3);
    EXPECT_EQ(options.choices.splitMegabytes, 700);
    // Splitting by size must not set a split by time as well.
    EXPECT_FALSE(options.choices.splitMinutes);
    EXPECT_EQ(options.choices.subtitleChoice, 1);
    EXPECT_TRUE(options.choices.stretch);
    EXPECT_EQ(options.choices.values,
              (std::vector<std::pair<std::string, std::string>>{{"vb", "900"}, {"ab", "64"}}));
    EXPECT_EQ(options.inputs, (std::vector<std::string>{"a.mp4", "--odd name.mkv"}));

    ConvertOptions sizes;
    // "auto" is stored as 0x0, which is why a typed size with a zero side is refused below. A
    // capital X is accepted and stored in lower case.
    ASSERT_TRUE(Parse({"--size", "auto", "x.mp4"}, sizes, error));
    EXPECT_EQ(sizes.choices.size, "0x0");
    ASSERT_TRUE(Parse({"--size", "640X360", "x.mp4"}, sizes, error));
    EXPECT_EQ(sizes.choices.size, "640x360");
    // In turn: a zero side, a missing height, a missing width, a third number, a side of 65536, a
    // negative side and an unknown word.
    for (const char* bad : {"0x360", "640x", "x360", "640x360x2", "65536x10", "-640x360", "big"}) {
        ConvertOptions refused;
        EXPECT_FALSE(Parse({"--size", bad, "x.mp4"}, refused, error)) << bad;
    }
    ConvertOptions missing;
    // An option that needs a value is refused when it is the last word, even though a file was
    // given before it.
    EXPECT_FALSE(Parse({"x.mp4", "--profile"}, missing, error));
    EXPECT_EQ(error, "--profile needs a value");

    // Copying is the settings' choice unless a switch says otherwise; the last one wins.
    ConvertOptions copy;
    // The parse without a switch comes first because the object is reused: after a later parse it
    // could hold a value left by a switch.
    ASSERT_TRUE(Parse({"x.mp4"}, copy, error));
    EXPECT_FALSE(copy.choices.copyStreams);
    ASSERT_TRUE(Parse({"--no-copy", "x.mp4"}, copy, error));
    EXPECT_EQ(copy.choices.copyStreams, false);
    ASSERT_TRUE(Parse({"--no-copy", "--copy", "x.mp4"}, copy, error));
    EXPECT_EQ(copy.choices.copyStreams, true);
}

// Deinterlacing is a choice for every source with a picture, by its own option or
// as a --set of "deinterlace"; the job's options then say it either way.
TEST(ParseConvertOptions, DeinterlaceChoiceByOptionOrSet) {
    // The choice is -1 for auto, 0 for off and 1 for on. It is compared only for accepted words,
    // so its value in the refused rows has no effect.
    struct Case {
        std::vector<std::string> words;
        bool accepted;
        int choice;
    };
    const Case cases[] = {
        {{"x.mp4"}, true, -1},
        {{"--deinterlace", "on", "x.mp4"}, true, 1},
        {{"--deinterlace=off", "x.mp4"}, true, 0},
        {{"--deinterlace", "off", "--deinterlace", "auto", "x.mp4"}, true, -1},
        {{"--set", "deinterlace=1", "x.mp4"}, true, 1},
        {{"--set=deinterlace=0", "x.mp4"}, true, 0},
        {{"--deinterlace", "yes", "x.mp4"}, false, -1},
        {{"--set", "deinterlace=2", "x.mp4"}, false, -1},
    };
    for (const Case& c : cases) {
        ConvertOptions options;
        std::string error;
        EXPECT_EQ(Parse(c.words, options, error), c.accepted) << c.words[0] << " " << error;
        if (c.accepted) {
            EXPECT_EQ(options.choices.deinterlace, c.choice) << c.words[0];
            // A "--set" of deinterlace is moved into the choice of its own; left among the values
            // it would be looked up as a parameter of the profile.
            EXPECT_TRUE(options.choices.values.empty()) << "not a profile parameter";
        }
    }

    const TempDir dir;
    // The profile stays empty so that the job's options consist of nothing but what the
    // deinterlace choice adds.
    ConvertSetting profile;
    JobRequest request;
    request.outputFolder = dir.path().string();
    request.sourceName = "clip.ts";
    request.sourceWidth = 720;
    request.sourceHeight = 576;
    // Auto adds no option, while off is written out as -nodeinterlace instead of being left to a
    // default.
    for (const auto& [choice, added] : {std::pair{-1, ""}, std::pair{1, " -deinterlace"}, std::pair{0, " -nodeinterlace"}}) {
        request.deinterlace = choice;
        EncoderJob job;
        ComposeJob(profile, request, job);
        EXPECT_EQ(job.options, added) << choice;
    }
}

// The choices land in the parameters the panel would change, with the panel's values.
// Folders give their files in name order below them; hidden files and links to folders
// are left out; what cannot be read is reported, refused when named.
TEST(CollectInputs, ListsFolderFilesInNameOrderAndReportsWhatCannotBeRead) {
    namespace fs = std::filesystem;
    const TempDir dir;
    fs::create_directories(dir / "films" / "b sub");
    for (const char* name : {"films/z.mp4", "films/a \"q\".mkv", "films/.hidden.mp4", "films/b sub/c.avi", "one.mp4"}) {
        WriteFileBytes(dir / name, "x");
    }
    // The link leads back to the folder above "films", so following it would list the same files
    // again and could go round without end.
    fs::create_directory_symlink("..", dir / "films" / "up");
    fs::create_directories(dir / "films" / "locked");
    WriteFileBytes(dir / "films" / "locked" / "d.mp4", "x");
    // The file has to be written before the permissions go, since nothing can be created in the
    // folder afterwards by an ordinary user.
    chmod((dir / "films" / "locked").c_str(), 0);
    const bool locked_out = ::geteuid() != 0;  // the superuser reads any folder

    std::vector<cli::InputProblem> problems;
    const auto inputs =
        cli::CollectInputs({(dir / "one.mp4").string(), (dir / "films").string(), (dir / "gone").string()}, problems);
    // Restored before the first check, because a failing ASSERT leaves the test at once and the
    // folder would stay locked.
    chmod((dir / "films" / "locked").c_str(), 0755);
    std::vector<std::string> labels;
    for (const auto& input : inputs) {
        // A file named by the caller keeps the path as given; one found in a folder is labelled by
        // its path below that folder.
        labels.push_back(input.label + (input.named ? " (named)" : ""));
    }
    // Subfolders are sorted in among the files: "b sub/c.avi" comes after the file starting with
    // "a" and before "z.mp4". The hidden file and the link "up" must not appear.
    std::vector<std::string> expected{(dir / "one.mp4").string() + " (named)", "a \"q\".mkv", "b sub/c.avi"};
    if (!locked_out) {
        expected.push_back("locked/d.mp4");
    }
    expected.push_back("z.mp4");
    EXPECT_EQ(labels, expected);
    // Problems follow the order of the arguments, so the locked folder inside "films" comes before
    // the missing "gone". The superuser can read the locked folder and gets just the one for
    // "gone".
    ASSERT_EQ(problems.size(), locked_out ? 2u : 1u);
    EXPECT_EQ(problems.back().label, (dir / "gone").string());
    EXPECT_TRUE(problems.back().named);
    if (locked_out) {
        EXPECT_EQ(problems.front().label, "locked/");
        EXPECT_EQ(problems.front().reason, "the folder cannot be read");
        EXPECT_FALSE(problems.front().named);
    }
}

TEST(ApplyChoices, WritesSizeQualitySplitAndValuesIntoTheProfile) {
    ConvertSetting divx;
    ASSERT_TRUE(FindProfile(Shipped().catalogue, "DivX Movie", divx));
    cli::ConvertChoices choices;
    choices.size = "640x360";
    choices.quality = 0;
    choices.splitMegabytes = 700;
    std::string error;
    ConvertSetting profile = divx;
    // The split size is written in bytes: 700 * 1024 * 1024 = 734003200. As no split time was
    // chosen, "t" stays empty.
    ASSERT_TRUE(cli::ApplyChoices(choices, profile, error)) << error;
    EXPECT_EQ(ValueOf(profile, "s"), "640x360");
    EXPECT_EQ(ValueOf(profile, "qscale"), "2");  // DivX keeps the source size: quality levels
    EXPECT_EQ(ValueOf(profile, "ab"), "256");
    EXPECT_EQ(ValueOf(profile, "fs"), "734003200");
    EXPECT_EQ(ValueOf(profile, "t"), "");

    cli::ConvertChoices timed;
    timed.splitMinutes = 10;
    timed.quality = 4;
    // Both keys are also written by other choices or could be: quality 4 sets qscale before the 5
    // given here replaces it, while the "ab" of 64 from the same quality level remains. The split
    // time becomes seconds, 10 * 60 = 600.
    timed.values = {{"qscale", "5"}, {"fs", ""}};
    profile = divx;
    ASSERT_TRUE(cli::ApplyChoices(timed, profile, error)) << error;
    EXPECT_EQ(ValueOf(profile, "t"), "600");
    EXPECT_EQ(ValueOf(profile, "qscale"), "5");  // values by key come last
    EXPECT_EQ(ValueOf(profile, "ab"), "64");

    // An audio-only profile takes its level from its own list (320,256,192,128,96; 192 by default).
    ConvertSetting mp3;
    ASSERT_TRUE(FindProfile(Shipped().catalogue, "prof_mp3", mp3));
    ASSERT_EQ(ValueOf(mp3, "ab"), "192");
    // The quality is a position in the list, counted from 0 at the best. Quality 2 is left out
    // because it would give 192, which the profile has already, and so would show no change.
    const struct {
        int quality;
        const char* ab;
    } audioLevels[] = {{0, "320"}, {1, "256"}, {3, "128"}, {4, "96"}};
    for (const auto& c : audioLevels) {
        cli::ConvertChoices quality;
        quality.quality = c.quality;
        // Starts from the untouched profile again, so a level left by the previous round cannot
        // pass for the new one.
        profile = mp3;
        ASSERT_TRUE(cli::ApplyChoices(quality, profile, error)) << error;
        EXPECT_EQ(ValueOf(profile, "ab"), c.ab) << "quality " << c.quality;
    }
}

// --set names a parameter by its transcoder key or by its name: the video-quality list
// is named "vb" whatever its key (crf, qscale, vb).
TEST(ApplyChoices, SetsAParameterByKeyOrByName) {
    // The same parameter is reached both ways where name and key differ: for prof_xvid, "vb" and
    // "qscale" both change qscale.
    const struct {
        const char* profile;
        const char* name;
        const char* value;
        const char* key;  // the key whose value must change
    } cases[] = {
        {"prof_mp4_h264", "vb", "20", "crf"},     {"prof_mp4_h264", "crf", "21", "crf"},
        {"prof_xvid", "vb", "3", "qscale"},       {"prof_xvid", "qscale", "5", "qscale"},
        {"prof_mp3", "ab", "128", "ab"},          {"DivX Movie", "s", "320x240", "s"},
    };
    for (const auto& c : cases) {
        ConvertSetting profile;
        ASSERT_TRUE(FindProfile(Shipped().catalogue, c.profile, profile)) << c.profile;
        cli::ConvertChoices choices;
        choices.values = {{c.name, c.value}};
        std::string error;
        ASSERT_TRUE(cli::ApplyChoices(choices, profile, error)) << c.profile << " " << c.name << ": " << error;
        EXPECT_EQ(ValueOf(profile, c.key), c.value) << c.profile << " " << c.name;
    }

    ConvertSetting h264;
    ASSERT_TRUE(FindProfile(Shipped().catalogue, "prof_mp4_h264", h264));
    cli::ConvertChoices unknown;
    // An unknown name is refused, and the error lists what the profile does have, with the key in
    // brackets where it differs from the name, as in "vb (crf)".
    unknown.values = {{"zoom", "2"}};
    std::string error;
    EXPECT_FALSE(cli::ApplyChoices(unknown, h264, error));
    EXPECT_NE(error.find("no parameter \"zoom\" (it has: "), std::string::npos) << error;
    EXPECT_NE(error.find("vb (crf)"), std::string::npos) << error;
}

TEST(ProfileLookup, FindsByKeyOrDisplayNameInAnyCaseAndSuggestsNearNames) {
    const ShippedData& data = Shipped();
    ConvertSetting found;
    // Case is ignored for keys and display names alike, and the profile found carries its key as
    // name, whichever of the two was asked for.
    ASSERT_TRUE(cli::FindProfileByName(data.catalogue, data.languages, "PROF_MP3", found));
    EXPECT_EQ(found.name, "prof_mp3");
    ASSERT_TRUE(cli::FindProfileByName(data.catalogue, data.languages, "mp3 audio", found));
    EXPECT_EQ(found.name, "prof_mp3");
    ASSERT_TRUE(cli::FindProfileByName(data.catalogue, data.languages, "divx movie", found));
    EXPECT_EQ(found.name, "DivX Movie");
    EXPECT_FALSE(cli::FindProfileByName(data.catalogue, data.languages, "mp3 audo", found));

    // A misspelt name is not taken as a match but yields suggestions, the nearest first, written
    // as display name and key. A name close to nothing gives an empty list, and a short common one
    // is held to five at most.
    const auto near = cli::NearProfileNames(data.catalogue, data.languages, "mp3 audo");
    ASSERT_FALSE(near.empty());
    EXPECT_EQ(near.front(), "MP3 Audio (prof_mp3)");
    EXPECT_TRUE(cli::NearProfileNames(data.catalogue, data.languages, "zzzzzzzzzzzz").empty());
    EXPECT_LE(cli::NearProfileNames(data.catalogue, data.languages, "mp4").size(), 5u);
}

TEST(TerminalText, WidthsCountColumnsAndCutsEndInAnEllipsis) {
    // Copied into a string because a later setlocale call may overwrite the text the pointer
    // refers to. Character widths depend on the locale, hence the switch to a UTF-8 one; if that
    // fails, the locale is unchanged and leaving early needs no restoring.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(cli::DisplayWidth("abc"), 3);
    EXPECT_EQ(cli::DisplayWidth("\xE6\x97\xA5\xE6\x9C\xAC"), 4);  // two wide characters
    EXPECT_EQ(cli::DisplayWidth("e\xCC\x81"), 1);                 // e and a combining accent
    EXPECT_EQ(cli::FitWidth("abcdef", 6, true), "abcdef");
    // The ellipsis counts towards the width: five letters and one column for the single character,
    // or three letters and three dots where that character cannot be used.
    EXPECT_EQ(cli::FitWidth("abcdefg", 6, true), "abcde\xE2\x80\xA6");
    EXPECT_EQ(cli::FitWidth("abcdefg", 6, false), "abc...");
    // Three wide characters need six columns. One of them and the ellipsis take three of the four;
    // a second would make five, so the result is narrower than the limit instead of cutting a
    // character in half.
    EXPECT_EQ(cli::FitWidth("\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5", 4, true), "\xE6\x97\xA5\xE2\x80\xA6");
    EXPECT_EQ(cli::PadLeft("7%", 4), "  7%");
    // Padding counts columns, not bytes: the character has three bytes but fills two columns, so
    // two spaces follow.
    EXPECT_EQ(cli::PadRight("\xE6\x97\xA5", 4), "\xE6\x97\xA5  ");
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(JsonString, EscapesQuotesControlsAndBytesThatAreNoText) {
    EXPECT_EQ(cli::JsonString("a \"b\" \\ c"), "\"a \\\"b\\\" \\\\ c\"");
    // Tab and newline have short escapes; other control characters such as 0x01 take the
    // four-digit form.
    EXPECT_EQ(cli::JsonString("tab\tline\n\x01"), "\"tab\\tline\\n\\u0001\"");
    EXPECT_EQ(cli::JsonString("\xE6\x97\xA5"), "\"\xE6\x97\xA5\"");
    // The byte 0xFF cannot occur in UTF-8, so it is replaced by U+FFFD, whose three bytes are
    // expected here, and the output remains valid text.
    EXPECT_EQ(cli::JsonString("bad\xFF"), "\"bad\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace vidmill::test
