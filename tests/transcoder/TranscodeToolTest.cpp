#include "ConversionSupport.h"

#include <cstdlib>
#include <sys/wait.h>

// The command-line front end's exit status.
namespace vidmill::test {
namespace {

class TranscodeToolTest : public TranscoderTest {
protected:
    int Run(const std::string& arguments) {
        const std::string command = std::string(VIDMILL_PROGRAM_DIR) + "/vidmill-transcode " + arguments + " 2>\"" +
                                    (dir_ / "errors.txt").string() + "\"";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(TranscodeToolTest, ExitStatusTellsSuccessArgumentErrorsAndFailedConversions) {
    const std::string in = "-y -i \"" + Clips().pal_mp4 + "\" ";
    EXPECT_EQ(Run(in + "-vcodec mpeg4 -s 96x72 -acodec libmp3lame " + Out("ok.avi")), 0);
    EXPECT_EQ(Probe((dir_ / "ok.avi").string()).Find(AVMEDIA_TYPE_VIDEO)->width, 96);
    EXPECT_EQ(Run(in + "-nosuchoption 1 " + Out("bad.avi")), 1);
    // An input that cannot be opened or an output that cannot be created
    // refuses the conversion, not the arguments.
    EXPECT_EQ(Run("-y -i \"" + (dir_ / "absent.mp4").string() + "\" " + Out("absent.avi")), 2);
    EXPECT_EQ(Run(in + "-vcodec mpeg4 " + Out("no-folder/out.avi")), 2);
    EXPECT_EQ(Run(in + "-vn 1 -acodec libmp3lame -ar 1000 " + Out("refused.mp3")), 2);
    EXPECT_EQ(Run(in + "-vn 1 -acodec copy -vol 512 " + Out("aborted.mka")), 2);
}

}  // namespace
}  // namespace vidmill::test
