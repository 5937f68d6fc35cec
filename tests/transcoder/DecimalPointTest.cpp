#include "ConversionSupport.h"
#include "TestLocale.h"

#include <clocale>
#include <fstream>

// Option texts read numbers with a point, and files the transcoder writes
// keep it, also in a process that follows a user's decimal-comma locale (as
// the window program does). FFmpeg's own option parsing is part of it.
namespace vidmill::test {
namespace {

TEST_F(TranscoderTest, NumbersKeepTheirPointUnderACommaLocale) {
    TestLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "localedef or the locale sources are missing";
    ScopedProcessLocale user("de_DE.UTF-8");
    ASSERT_TRUE(user.ok());
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    const std::string stats = (dir_ / "vstats.log").string();
    ParseOutcome parsed = Prepare("-an -vcodec mpeg4 -aspect 1.7777 -r 12.5 -qscale 2.5 -qcomp 0.5 -t 0.4 "
                                  "-vstats_file \"" + stats + "\"",
                                  "comma.avi");
    ASSERT_EQ(parsed.result, 0) << parsed.errors;
    const AVCodecContext* video = FindStream(*parsed.ctx, AVMEDIA_TYPE_VIDEO)->encoder_context.get();
    EXPECT_NEAR(av_q2d(video->sample_aspect_ratio) * video->width / video->height, 1.7777, 0.01);
    EXPECT_EQ(av_cmp_q(video->time_base, AVRational{2, 25}), 0);
    EXPECT_FLOAT_EQ(video->qcompress, 0.5f);
    EXPECT_EQ(video->global_quality, static_cast<int>(2.5 * FF_QP2LAMBDA));

    TestHost host;
    const RunOutcome run = RunPiece(*parsed.ctx, host);
    ASSERT_EQ(run.result, 0) << run.errors;
    std::ifstream in(stats);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find(" q= 2.5 "), std::string::npos) << line;
    EXPECT_EQ(line.find(','), std::string::npos) << line;
}

}  // namespace
}  // namespace vidmill::test
