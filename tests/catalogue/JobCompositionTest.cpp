/*
 * Checks how a job's output path, option text and subtitle mode come out of a profile and a
 * request. Each test fills a JobRequest, hands it to ComposeJob together with the small profile
 * from Mp4Profile, and compares the EncoderJob that comes back. ComposeJob also leaves an empty
 * partial file in the output folder, so calls that share a TempDir see each other's reservations,
 * and their order decides the numbers in the names. One test also calls ReserveOutputName
 * directly, to reach a name that ComposeJob would have shortened.
 */
#include "catalogue/JobComposition.h"
#include "catalogue/OutputNames.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vidmill {
namespace {

using test::TempDir;

ConvertSetting Mp4Profile() {
    ConvertSetting profile;
    profile.extname = "mp4";
    profile.format = "mp4";
    // The first element fixes the pair type, which lets the later ones be bare braces. The empty t
    // is a parameter without a value: no -t appears in the option texts expected below.
    for (auto [key, value] : {std::pair{"vcodec", "libx264"}, {"s", "320x240"}, {"vb", "768"}, {"t", ""}}) {
        SubParameters p;
        p.name = key;
        p.key = key;
        p.value = value;
        profile.parameters.push_back(p);
    }
    return profile;
}

TEST(JobCompositionTest, TwoTasksForTheSameNameGetNumberedOutputsReservedAtOnce) {
    TempDir dir;
    JobRequest request;
    request.outputFolder = dir.path().string();
    request.sourceName = "clip.avi";
    request.sourceWidth = 1920;
    request.sourceHeight = 1080;
    EncoderJob first;
    EncoderJob second;
    ASSERT_TRUE(ComposeJob(Mp4Profile(), request, first));
    ASSERT_TRUE(ComposeJob(Mp4Profile(), request, second));
    EXPECT_EQ(first.outputPath, (dir / "clip.mp4").string());
    EXPECT_EQ(second.outputPath, (dir / "clip (1).mp4").string());
    // Reserved by their partial names; nothing is under a final name before it is whole.
    EXPECT_FALSE(std::filesystem::exists(first.outputPath));
    EXPECT_EQ(std::filesystem::file_size(dir / ".clip (1).partial.mp4"), 0u);
    // The text is compared whole, spaces included. With the aspect kept, a width of 320 gives 320
    // * 1080 / 1920 = 180 lines, and the 240 - 180 = 60 lines left over become 30 above and 30
    // below.
    EXPECT_EQ(first.options, "-vcodec libx264  -s 320x180 -padtop 30 -padbottom 30  -vb 768 ");

    request.sourceName = "clip";  // no extension
    request.keepAspect = 0;
    EncoderJob third;
    ASSERT_TRUE(ComposeJob(Mp4Profile(), request, third));
    // Number 2, because the partial files of the first two jobs are still in the folder.
    EXPECT_EQ(third.outputPath, (dir / "clip (2).mp4").string());
    EXPECT_EQ(third.options, "-vcodec libx264 -s 320x240 -vb 768 ");
}

TEST(JobCompositionTest, ANameTooLongIsShortenedAndSaid) {
    TempDir dir;
    JobRequest request;
    request.outputFolder = dir.path().string();
    request.sourceName = std::string(248, 'n') + ".avi";  // 252 bytes
    EncoderJob job;
    std::string failure;
    std::string notice;
    ASSERT_TRUE(ComposeJob(Mp4Profile(), request, job, &failure, &notice)) << failure;
    // With .mp4 the name would still have 252 bytes; the stem is cut from 248 to 229, which leaves
    // 233.
    EXPECT_EQ(job.outputPath, (dir / (std::string(229, 'n') + ".mp4")).string());
    EXPECT_NE(notice.find("too long"), std::string::npos) << notice;

    request.sourceName = "short.avi";
    // Emptied here so that text from the first call cannot pass for a notice of the second.
    notice.clear();
    ASSERT_TRUE(ComposeJob(Mp4Profile(), request, job, &failure, &notice));
    EXPECT_TRUE(notice.empty()) << notice;
}

TEST(JobCompositionTest, SubtitleChoiceBecomesTheJobsMode) {
    TempDir dir;
    struct Case {
        int choice;
        int mode;
        const char* path;
    };
    const Case cases[] = {{0, EncoderJob::kSubtitleAuto, ""},
                          {1, EncoderJob::kSubtitleNone, ""},
                          {2, EncoderJob::kSubtitleFile, "/subs/film.srt"}};
    for (const Case& c : cases) {
        JobRequest request;
        request.outputFolder = dir.path().string();
        request.sourceName = "film.mkv";
        request.subtitleChoice = c.choice;
        request.subtitlePath = "/subs/film.srt";
        EncoderJob job;
        // An old path must not survive: the first two choices expect an empty path although the
        // request carries one.
        job.subtitlePath = "stale";
        job.sourcePath = "/in/film.mkv";  // set when the task was created: kept
        ASSERT_TRUE(ComposeJob(Mp4Profile(), request, job));
        EXPECT_EQ(job.subtitleMode, c.mode);
        EXPECT_EQ(job.subtitlePath, c.path);
        EXPECT_EQ(job.sourcePath, "/in/film.mkv");
    }
}

// An output folder that went away is made again; one that cannot be made, or a name
// that cannot be created, gives no output and says why.
TEST(JobCompositionTest, MissingFolderIsMadeAndUnwritableFolderGivesNoOutput) {
    TempDir dir;
    JobRequest request;
    request.outputFolder = (dir / "missing" / "deeper").string();
    request.sourceName = "clip.avi";
    EncoderJob job;
    ASSERT_TRUE(ComposeJob(Mp4Profile(), request, job));
    EXPECT_EQ(job.outputPath, request.outputFolder + "/clip.mp4");
    EXPECT_TRUE(std::filesystem::is_regular_file(request.outputFolder + "/.clip.partial.mp4"));

    std::filesystem::create_directories(dir / "a-file-holder");
    // A regular file in the middle of the path makes the folder impossible to create, whatever
    // rights the user has.
    std::ofstream(dir / "a-file-holder" / "a-file") << "not a folder";
    request.outputFolder = (dir / "a-file-holder" / "a-file" / "deeper").string();
    std::string failure;
    EXPECT_FALSE(ComposeJob(Mp4Profile(), request, job, &failure));
    // The job still held the path from the successful call above, so a failed call has to clear
    // it.
    EXPECT_TRUE(job.outputPath.empty());
    EXPECT_EQ(failure, "Cannot create the output file '" + request.outputFolder + "/clip.mp4': Not a directory");

    // A name longer than the file system allows ends the search too; a job's own
    // name is shortened before it comes to that.
    std::error_code error;
    EXPECT_TRUE(ReserveOutputName((dir / (std::string(300, 'n') + ".mp4")).string(), false, &error).empty());
    EXPECT_EQ(error, std::errc::filename_too_long) << error.message();
    request.outputFolder = dir.path().string();
    request.sourceName = std::string(300, 'n') + ".avi";
    EXPECT_TRUE(ComposeJob(Mp4Profile(), request, job, &failure)) << failure;
    EXPECT_EQ(job.outputPath, (dir / (std::string(229, 'n') + ".mp4")).string());
}

}  // namespace
}  // namespace vidmill
