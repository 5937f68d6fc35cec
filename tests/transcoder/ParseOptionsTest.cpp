/*
 * Feeds command lines to the option parser and checks its result, its exact messages and what it
 * leaves open. Prepare puts the options between an input and an output, while PrepareText takes
 * the whole line, for cases where the order matters or a file is left out. Nothing is converted:
 * each test ends with the parse.
 */
#include "TranscoderFixture.h"

#include "transcoder/ParseOptions.h"

#include <dirent.h>

namespace vidmill::test {
namespace {

struct BadCase {
    std::string options;  // placed between the input and the output
    std::string message;  // expected on standard error
};

// Every refused argument ends the parse with -1 and its own message, and
// releases every file it opened.
TEST_F(TranscoderTest, BadArgumentsEndTheParseWithTheirMessage) {
    // Several rows pin the order of checks. "-padbottom -1" is both negative and odd and gets the
    // message for the sign, so that check comes first. "-cropleft 160" is even and positive, so
    // only the range check can refuse it. NaN fails every comparison, so the qscale check must ask
    // whether the value is inside the range, not whether it is outside. The matrix error counts
    // from 0: in "1,2,3" coefficient 2 is the last value, with no comma after it.
    const std::vector<BadCase> cases = {
        {"-nosuchoption 1", "vidmill: unrecognized option '-nosuchoption'\n"},
        {"-vcodec libx264 -crf abc", "Invalid value 'abc' for option 'crf'\n"},
        // A private option that the chosen encoder does not have is still
        // checked against the encoders that have it.
        {"-vcodec mpeg4 -crf abc", "Invalid value 'abc' for option 'crf'\n"},
        {"-crf abc -vcodec libx264", "Invalid value 'abc' for option 'crf'\n"},
        {"-muxrate fast", "Invalid value 'fast' for option 'muxrate'\n"},
        {"-g abc", "Invalid value 'abc' for option 'g'\n"},
        {"-v 11", "The value for v was 11 which is not within -10.000000 - 10.000000\n"},
        {"-v 1x", "Expected number for v but found: 1x\n"},
        {"-fs 1.5", "Expected int64 for fs but found 1.5\n"},
        {"-ar 1e300", "The value for ar was 1e300 which is not within 0.000000 - 2147483647.000000\n"},
        {"-t 1:xx", "Invalid duration specification for t: 1:xx\n"},
        {"-timestamp notadate", "Invalid date specification for timestamp: notadate\n"},
        {"-f nosuchformat", "Unknown input or output format: nosuchformat\n"},
        {"-r abc", "Incorrect value for r: abc\n"},
        {"-aspect 0", "Incorrect aspect ratio specification.\n"},
        {"-aspect 4:0", "Incorrect aspect ratio specification.\n"},
        {"-pix_fmt nosuch", "Unknown pixel format requested: nosuch\n"},
        {"-croptop -2", "Incorrect top crop size\n"},
        {"-cropbottom 3", "Bottom crop size must be a multiple of 2\n"},
        {"-croptop 200", "Vertical crop dimensions are outside the range of the original image.\n"},
        {"-cropleft 160", "Horizontal crop dimensions are outside the range of the original image.\n"},
        {"-cropright 1", "Right crop size must be a multiple of 2\n"},
        {"-cropleft -4", "Incorrect left crop size\n"},
        {"-padtop -2", "Incorrect top pad size\n"},
        {"-padleft 3", "Left pad size must be a multiple of 2\n"},
        {"-padright 5", "Right pad size must be a multiple of 2\n"},
        {"-padbottom -1", "Incorrect bottom pad size\n"},
        {"-qscale 0", "qscale must be > 0.0 and <= 255\n"},
        {"-qscale 256", "qscale must be > 0.0 and <= 255\n"},
        {"-qscale nan", "qscale must be > 0.0 and <= 255\n"},
        {"-pass 3", "pass number can be only 1 or 2\n"},
        {"-metadata title", "Missing =\n"},
        {"-vbsf nosuchfilter", "Unknown bitstream filter nosuchfilter\n"},
        {"-intra_matrix 1,2,3", "Syntax error in matrix \"1,2,3\" at coeff 2\n"},
        {"-target xvcd", "Unknown target: xvcd\n"},
        {"-vcodec nosuchcodec", "Unknown encoder 'nosuchcodec'\n"},
        {"-vcodec mp2", "Invalid encoder type 'mp2'\n"},
        {"-rc_override 0,10", "error parsing rc_override\n"},
        {"-vpre nosuchpreset", "File for preset 'nosuchpreset' not found\n"},
    };
    for (const BadCase& c : cases) {
        ParseOutcome outcome = Prepare(c.options, "out.avi");
        EXPECT_EQ(outcome.result, -1) << c.options;
        // Searches for the message instead of comparing the whole text, so other lines on standard
        // error do not matter here.
        EXPECT_NE(outcome.errors.find(c.message), std::string::npos)
            << c.options << "\nexpected: " << c.message << "got: " << outcome.errors;
        // The context outlives the failed parse, so its file lists can still be examined and must
        // have been emptied.
        EXPECT_TRUE(outcome.ctx->input_files.empty()) << c.options;
        EXPECT_TRUE(outcome.ctx->output_files.empty()) << c.options;
    }
}

TEST_F(TranscoderTest, MissingOptionValueEndsTheParse) {
    // The option is the last word, after the output name, so there is nothing left for it to take
    // as a value.
    ParseOutcome outcome = PrepareText("vidmill -y -i " + Clips().pal_mp4 + " " + Out("out.avi") + " -vcodec");
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.errors, "vidmill: missing argument for option '-vcodec'\n");
}

TEST_F(TranscoderTest, RejectedGenericValueIsReportedTwice) {
    ParseOutcome outcome = Prepare("-flags +nosuchflag", "out.avi");
    EXPECT_EQ(outcome.result, -1);
    // The first line comes from the value check; the option then also counts as not recognised,
    // which adds the second. The comparison is exact, so losing either line or swapping them
    // fails.
    EXPECT_EQ(outcome.errors,
              "Invalid value '+nosuchflag' for option 'flags'\nvidmill: unrecognized option '-flags'\n");
}

TEST_F(TranscoderTest, MissingInputOrOutputIsRefused) {
    // Arguments without a file name are refused as arguments...
    ParseOutcome no_output = PrepareText("vidmill -y -i \"" + Clips().pal_mp4 + "\" -vcodec mpeg4");
    EXPECT_EQ(no_output.result, kRefusedArguments);
    EXPECT_EQ(no_output.errors, "At least one output file must be specified\n");

    ParseOutcome no_input = PrepareText("vidmill -y -vcodec mpeg4 " + Out("out.avi"));
    EXPECT_EQ(no_input.result, kRefusedArguments);
    EXPECT_EQ(no_input.errors, "At least one input file must be specified\n");

    // ... files that cannot be opened or created as a refused conversion.
    ParseOutcome missing = Prepare("", "out.avi", (dir_ / "absent.avi").string());
    EXPECT_EQ(missing.result, kRefusedFiles);
    EXPECT_EQ(missing.errors, (dir_ / "absent.avi").string() + ": no such file or directory\n");

    EXPECT_EQ(Prepare("-vcodec mpeg4", "missing-folder/out.avi").result, kRefusedFiles);
    // An extension that names no format counts as a refused argument, unlike the missing folder
    // above, where the file could not be created.
    EXPECT_EQ(Prepare("-vcodec mpeg4", "out.nosuchformat").result, kRefusedArguments);
}

TEST_F(TranscoderTest, UnrecognisedInputIsReported) {
    const auto junk = dir_ / "junk.avi";
    // The file exists and can be opened, so the failure has to come from its contents, whatever
    // the extension promises.
    WriteFileBytes(junk, std::string(4096, 'z'));
    ParseOutcome outcome = Prepare("", "out.avi", junk.string());
    EXPECT_EQ(outcome.result, kRefusedFiles);
    EXPECT_EQ(outcome.errors, junk.string() + ": Error while parsing header\n");
}

// "list" releases what was parsed so far and the parse goes on.
TEST_F(TranscoderTest, ListValuesReleaseTheRequestSoFar) {
    // The option stands after the input here, so the release drops that input, and the output that
    // follows finds none.
    ParseOutcome pixel = Prepare("-pix_fmt list", "out.avi");
    EXPECT_EQ(pixel.result, -1);
    EXPECT_EQ(pixel.errors, "At least one input file must be specified\n");

    ::testing::internal::CaptureStdout();
    // Here the option comes before any file, so nothing is lost and the parse succeeds. The list
    // goes to standard output, which is why that is captured.
    ParseOutcome sample = PrepareText("vidmill -sample_fmt list -y -i \"" + Clips().pal_mp4 + "\" " + Out("out.avi"));
    const std::string listed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(sample.result, 0) << sample.errors;
    EXPECT_EQ(listed, "none\nu8\ns16\ns32\nflt\ndbl\n");
}

// The count includes the entries "." and ".." and the descriptor opendir itself uses. They are the
// same on each call, so only differences between two counts mean anything. If the folder cannot be
// opened the result is 0.
int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

TEST_F(TranscoderTest, AbortedParseLeavesNoFileOpen) {
    // Called before the first count so that whatever preparing the clips opens is not taken for a
    // leak.
    Clips();
    const int before = OpenDescriptors();
    for (int i = 0; i < 3; ++i) {
        // Opens the input, creates the first output and its file, then fails.
        ParseOutcome outcome = PrepareText("vidmill -y -i \"" + Clips().pal_mp4 + "\" " + Out("a.avi") +
                                           " -vcodec mpeg4 -pix_fmt nosuch " + Out("b.avi"));
        EXPECT_EQ(outcome.result, -1);
    }
    // Each outcome has been destroyed by the end of its round, so this covers the parse together
    // with the release of its context. A descriptor left behind would show up three times over.
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(TranscoderTest, FixedTablesRefuseOneMoreEntry) {
    std::string maps;
    // The <= makes one map more than the table holds: 401 for a limit of 400.
    for (int i = 0; i <= kMaxStreamMaps; ++i) {
        maps += "-map 0:0 ";
    }
    ParseOutcome too_many_maps = Prepare(maps, "out.avi");
    EXPECT_EQ(too_many_maps.result, -1);
    EXPECT_EQ(too_many_maps.errors, "Too many stream maps (at most 400)\n");

    std::string streams;
    // Exactly the limit is enough here, because the output already has a stream from the clip
    // before the first -newaudio. These options follow the output name, as they add to the file
    // named before them.
    for (int i = 0; i < kMaxStreamsPerFile; ++i) {
        streams += "-newaudio ";
    }
    ParseOutcome too_many_streams = PrepareText("vidmill -y -i \"" + Clips().pal_mp4 + "\" " + Out("out.mkv") +
                                                " " + streams);
    EXPECT_EQ(too_many_streams.result, -1);
    EXPECT_EQ(too_many_streams.errors, "Too many streams in one output file (at most 20)\n");

    // The number before the colon is an index counted from 0, so 20 is one past the last of 20
    // places and -1 lies before the first. Only the result is checked, not the message.
    ParseOutcome bad_scale = Prepare("-itsscale 20:2", "out.avi");
    EXPECT_EQ(bad_scale.result, -1);
    ParseOutcome negative_scale = Prepare("-itsscale -1:2", "out.avi");
    EXPECT_EQ(negative_scale.result, -1);
}

}  // namespace
}  // namespace vidmill::test
