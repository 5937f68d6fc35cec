/*
 * Checks how a list of conversion tasks is written to text, read back, and kept in a file. Sample
 * builds three filled tasks and their text, and most of the tests start from that text: they parse
 * it as it is, cut it, change it, or save it to disk. The format tests work in memory through
 * FormatTaskList and ParseTaskList, while the file tests give the program a temporary folder and
 * go through load, save, setting aside and the background writer. The endedNormally flag often
 * serves as a marker that tells which of several saved lists was loaded.
 */
#include "jobs/TaskListFile.h"

#include "app/ProgramFolder.h"
#include "jobs/TaskListFormat.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

// One parameter is a list with its choices and one is a number with its limits, so both shapes
// pass through the format. Two calls with the same name differ only by crf, which is what makes
// Sample's third profile distinct from its first two.
ConvertSetting Profile(const std::string& name, const std::string& crf) {
    ConvertSetting profile;
    profile.icon = "icons/mp4.png";
    profile.name = name;
    profile.desc = name + "_desc";
    profile.extname = "mp4";
    profile.format = "mp4";
    SubParameters size;
    size.name = "size";
    size.group = "video";
    size.key = "s";
    size.type = "list";
    size.displayList = {"Original", "640 x 360"};
    size.stepList = {"", "640x360"};
    size.value = "640x360";
    SubParameters quality;
    quality.name = "vb";
    quality.group = "video";
    quality.key = "crf";
    quality.type = "integer";
    quality.value = crf;
    quality.min = "0";
    quality.max = "51";
    profile.parameters = {size, quality};
    return profile;
}

// A task with every saved field away from its default, the texts full of bytes a line
// format must carry: another encoding, control characters, '%' and spaces.
VideoTask FullTask(const std::string& name, const ConvertSetting& profile) {
    VideoTask task;
    task.name = name;
    // The byte e9 stands alone here, which is not valid UTF-8, and the text "%41" must come back
    // as those three characters and not as "A". The percent sign, newline and tab also supply the
    // escapes %25, %0A and %09 that the damage test looks for.
    task.path = "/data/caf\xe9 %41 100%\n\t" + name;
    task.sourceSize = 123456789;
    // Too large and too fine for a double, which has 53 bits of precision: this odd number would
    // be rounded if it went through one on its way to the text or back.
    task.sourceModified = 1765760000123456789;
    task.state = kTaskCompleted;
    task.interrupted = true;
    task.outputFolder = "/out/\xc3\xa9t\xc3\xa9";
    task.job.outputPath = "/out/x (1).mp4";
    task.job.options = "-vcodec libx264 -crf 23 -t 600 ";
    task.outputFiles = {"/out/x (1) - 01.mp4", "/out/x (1) - 02.mp4"};
    task.keepAspect = 0;
    task.subtitleChoice = 2;
    task.subtitlePath = "/data/sub \x7f.srt";
    task.deinterlace = 1;
    // The two times are compared exactly after the round trip, so the text has to carry all the
    // digits of 12.3456789. The damage test searches for 7.25 as it stands here.
    task.shortfall = {ShortfallKind::kEndedEarly, 7.25, 12.3456789};
    task.profile = profile;
    MediaInfo& m = task.media;
    // Taken as microseconds this is 12.3 s, which is why the round trip expects the duration text
    // "00:00:12". The half checks that a fraction survives.
    m.duration = 12345678.5;
    m.fileSize = 123456789;
    m.formatName = "QuickTime / MOV";
    m.hasVideo = 1;
    m.videoCodec = "h264";
    m.frameRate = 29.97f;
    m.width = 1920;
    m.height = 1080;
    m.sampleAspectNum = 4;
    m.sampleAspectDen = 3;
    m.rotation = 90;
    m.mirrored = 1;
    m.pixelFormat = "yuv420p10le";
    m.bitDepth = 10;
    m.colorPrimaries = "bt2020";
    m.colorTransfer = "smpte2084";
    m.colorMatrix = "bt2020nc";
    m.colorRange = "tv";
    m.videoBitRate = 8000000;
    m.videoProfile = 2;
    m.videoLevel = 153;
    m.interlaced = 1;
    m.hasAudio = 1;
    m.audioCodec = "aac";
    m.sampleRate = 48000;
    m.bitsPerSample = 32;
    m.channels = 6;
    m.sampleFormat = "fltp";
    m.audioBitRate = 192000;
    m.hasSubtitle = 1;
    m.subtitleCodec = "mov_text";
    return task;
}

// Here a is the task that was saved and b the one that was read. The checks are not symmetric, so
// the order of the arguments matters.
void ExpectSameTask(const VideoTask& a, const VideoTask& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.path, b.path);
    // FullTask sets no job.sourcePath, so this compares with the saved task's path: reading must
    // fill the job's source from it.
    EXPECT_EQ(b.job.sourcePath, a.path);
    EXPECT_EQ(a.sourceSize, b.sourceSize);
    EXPECT_EQ(a.sourceModified, b.sourceModified);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.interrupted, b.interrupted);
    EXPECT_EQ(a.outputFolder, b.outputFolder);
    EXPECT_EQ(a.job.outputPath, b.job.outputPath);
    EXPECT_EQ(a.job.options, b.job.options);
    EXPECT_EQ(a.outputFiles, b.outputFiles);
    EXPECT_EQ(a.keepAspect, b.keepAspect);
    EXPECT_EQ(a.subtitleChoice, b.subtitleChoice);
    EXPECT_EQ(a.subtitlePath, b.subtitlePath);
    EXPECT_EQ(a.deinterlace, b.deinterlace);
    EXPECT_EQ(a.shortfall.kind, b.shortfall.kind);
    EXPECT_EQ(a.shortfall.reached, b.shortfall.reached);
    EXPECT_EQ(a.shortfall.duration, b.shortfall.duration);
    EXPECT_EQ(a.profile.icon, b.profile.icon);
    EXPECT_EQ(a.profile.name, b.profile.name);
    EXPECT_EQ(a.profile.desc, b.profile.desc);
    EXPECT_EQ(a.profile.extname, b.profile.extname);
    EXPECT_EQ(a.profile.format, b.profile.format);
    // Stops this helper before the loop can index past the end of b's parameters. An ASSERT
    // returns only from the function it is in, so the calling test still goes on to its next task.
    ASSERT_EQ(a.profile.parameters.size(), b.profile.parameters.size());
    for (size_t i = 0; i < a.profile.parameters.size(); ++i) {
        const SubParameters& p = a.profile.parameters[i];
        const SubParameters& q = b.profile.parameters[i];
        // Ties all nine texts of a parameter into one comparison; a new field of SubParameters has
        // to be added on both sides or its loss goes unnoticed.
        EXPECT_EQ(std::tie(p.name, p.group, p.key, p.type, p.displayList, p.stepList, p.value, p.min, p.max),
                  std::tie(q.name, q.group, q.key, q.type, q.displayList, q.stepList, q.value, q.min, q.max));
    }
    const auto fieldsA = MediaInfoFields(a.media);
    const auto fieldsB = MediaInfoFields(b.media);
    ASSERT_EQ(fieldsA.size(), fieldsB.size());
    for (size_t i = 0; i < fieldsA.size(); ++i) {
        EXPECT_EQ(fieldsA[i].value, fieldsB[i].value) << fieldsA[i].key;
    }
    // Frame rate and duration are compared once more as plain numbers, so their exactness does not
    // depend on the form in which MediaInfoFields presents them.
    EXPECT_EQ(a.media.frameRate, b.media.frameRate);
    EXPECT_EQ(a.media.duration, b.media.duration);
}

// Three tasks, two sharing a profile and one with its own choices.
struct SampleList {
    std::vector<VideoTask> tasks;
    // What FormatTaskList makes of the tasks, marked as not ended normally and with the second
    // task unchecked.
    std::string text;
};

SampleList Sample() {
    SampleList sample;
    sample.tasks.push_back(FullTask("a.mkv", Profile("prof_mp4_h264", "23")));
    sample.tasks.push_back(FullTask("b.mkv", Profile("prof_mp4_h264", "23")));
    sample.tasks.push_back(FullTask("c.mkv", Profile("prof_mp4_h264", "18")));
    // The second task keeps its texts and profile but loses its output files and media details, so
    // empty and default values sit between two filled tasks.
    sample.tasks[1].state = kTaskReady;
    sample.tasks[1].interrupted = false;
    sample.tasks[1].outputFiles.clear();
    sample.tasks[1].media = MediaInfo{};
    sample.tasks[2].state = kTaskFailed;
    std::vector<TaskListEntry> entries;
    for (size_t i = 0; i < sample.tasks.size(); ++i) {
        // The entries point into sample.tasks, so they are made only after the last push_back: a
        // later one could move the tasks and leave the pointers dangling.
        entries.push_back({&sample.tasks[i], i != 1});
    }
    sample.text = FormatTaskList(entries, false);
    return sample;
}

TEST(TaskListFormat, RoundTripKeepsEveryFieldAndWritesSharedProfilesOnce) {
    const SampleList sample = Sample();
    std::string why;
    const auto list = ParseTaskList(sample.text, &why);
    ASSERT_TRUE(list) << why;
    EXPECT_FALSE(list->endedNormally);
    ASSERT_EQ(list->tasks.size(), sample.tasks.size());
    for (size_t i = 0; i < sample.tasks.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameTask(sample.tasks[i], list->tasks[i].task);
        EXPECT_EQ(list->tasks[i].checked, i != 1);
    }
    EXPECT_EQ(list->tasks[0].task.durationText, "00:00:12");
    // Counts the lines that open a profile. The newlines on both sides of the pattern keep
    // "task.profile 0" from being counted. The first two tasks share crf 23 and the third has 18,
    // hence two.
    size_t profiles = 0;
    for (size_t at = sample.text.find("\nprofile \n"); at != std::string::npos;
         at = sample.text.find("\nprofile \n", at + 1)) {
        ++profiles;
    }
    EXPECT_EQ(profiles, 2u);

    // The other extreme: a task with nothing set, then a list with no tasks. An empty list must
    // still parse to a value, since no value means that the text was refused.
    const VideoTask empty;
    const auto ended = ParseTaskList(FormatTaskList({{&empty, false}}, true));
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->endedNormally);
    ASSERT_EQ(ended->tasks.size(), 1u);
    ExpectSameTask(empty, ended->tasks[0].task);
    EXPECT_TRUE(ParseTaskList(FormatTaskList({}, true)));
}

// A list written before a field existed reads with that field at its default.
TEST(TaskListFormat, TextOfTheFirstVersionReadsWithoutTheLaterFields) {
    std::string text = Sample().text;
    text.replace(0, text.find('\n'), "vidmill-task-list 1");
    // The space after each key ends it, so "task.shortfall " does not also match
    // "task.shortfall-reached ".
    for (const std::string key : {"task.shortfall ", "task.shortfall-reached ", "task.shortfall-duration ",
                                  "task.copy-streams ", "media.video-profile ", "media.video-level ",
                                  "media.interlaced "}) {
        for (size_t at = text.find("\n" + key); at != std::string::npos; at = text.find("\n" + key)) {
            // Removes the line from its first character through its newline and leaves the newline
            // before it, so the next line can still be found by its leading newline. Each pass
            // removes one match, which is what ends the loop.
            text.erase(at + 1, text.find('\n', at + 1) - at);
        }
    }
    std::string why;
    const auto list = ParseTaskList(text, &why);
    ASSERT_TRUE(list) << why;
    ASSERT_EQ(list->tasks.size(), 3u);
    // All three sample tasks were saved with kEndedEarly, so finding kNone shows that the value is
    // the default and was not read from the text.
    EXPECT_EQ(list->tasks[0].task.shortfall.kind, ShortfallKind::kNone);
    EXPECT_EQ(list->tasks[0].task.name, "a.mkv");
}

TEST(TaskListFormat, TextCutShortAtAnyByteIsRefused) {
    const std::string text = Sample().text;
    // Runs from the empty text to the one that lacks just its last byte, so a list is accepted
    // only when it is complete to the end.
    for (size_t size = 0; size < text.size(); ++size) {
        ASSERT_FALSE(ParseTaskList(std::string_view(text).substr(0, size))) << "cut at " << size;
    }
}

TEST(TaskListFormat, DamagedOrForeignTextIsRefusedWithAReason) {
    const std::string good = Sample().text;
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // Changes the first occurrence only. If the pattern is missing, the check above names it
        // before replace throws std::out_of_range. The lambda returns a std::string by value, so
        // the reference that replace gives is copied before the local text goes away.
        return text.replace(at, from.size(), to);
    };
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        // 7919 is odd, so the sequence passes through all 256 byte values before it repeats: 13,
        // 252 and so on, each value 16 times in 4096 bytes. It is the same in every run, so a
        // failure can be repeated.
        garbage += static_cast<char>((i * 7919 + 13) % 256);
    }
    // Many rows spoil one place in a text that is otherwise valid, so the refusal can be put down
    // to that place. For example, the third task's profile index 1 becomes 7 although only
    // profiles 0 and 1 were written, and the closing count 3 becomes 2.
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"garbage", garbage, ""},
        {"zeros", std::string(1000, '\0'), ""},
        {"another file", "<?xml version=\"1.0\"?>\n<Marvane/>\n", "not a task list"},
        {"newer version", replaced("vidmill-task-list 2", "vidmill-task-list 3"), "newer version"},
        {"version zero", replaced("vidmill-task-list 2", "vidmill-task-list 0"), "not a task list"},
        {"unknown shortfall", replaced("task.shortfall 1", "task.shortfall 5"), "unusable line"},
        {"negative shortfall time", replaced("task.shortfall-reached 7.25", "task.shortfall-reached -1"),
         "unusable line"},
        {"unknown key", replaced("task.name ", "task.nickname "), "unusable line"},
        {"bad escape", replaced("%25", "%G5"), "bad character"},
        {"lower-case escape", replaced("%0A", "%0a"), "bad character"},
        {"raw control byte", replaced("%09", "\t"), "bad character"},
        {"unknown state", replaced("task.state 16", "task.state 3"), "unusable line"},
        {"number with junk", replaced("task.source-size 123456789", "task.source-size 12x"), "unusable line"},
        {"profile out of range", replaced("task.profile 1", "task.profile 7"), "unusable line"},
        {"key without value", replaced("task.name a.mkv", "task.name"), "no value"},
        {"count differs", replaced("\nend 3\n", "\nend 2\n"), "end does not count"},
        {"text after the end", good + "task \n", "after its end"},
        {"endless duration", replaced("media.duration 12345678.5", "media.duration 1e300"), "unusable line"},
        {"not a number", replaced("media.duration 12345678.5", "media.duration nan"), "unusable line"},
        {"field before a task", replaced("\ntask \ntask.profile 0\n", "\ntask.profile 0\ntask \ntask.profile 0\n"),
         "unusable line"},
        {"empty", "", "empty"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so that a reason left by the case before cannot satisfy the checks.
        std::string why;
        EXPECT_FALSE(ParseTaskList(c.text, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

TEST(TaskListFormat, AMillionEntriesAreRefusedAtTheLimit) {
    // The smallest entries that still refer to something: one profile without values, which every
    // task names by its index 0.
    std::string text = "vidmill-task-list 1\nended 0\nprofile \n";
    const std::string entry = "task \ntask.profile 0\n";
    // An entry has 21 bytes, so this is about 21 MB; the extra 64 hold the 37 bytes of the opening
    // lines and the 12 of the last one.
    text.reserve(entry.size() * 1000000 + 64);
    for (int i = 0; i < 1000000; ++i) {
        text += entry;
    }
    // The count agrees with the entries, so the refusal must come from the limit and not from a
    // wrong total.
    text += "end 1000000\n";
    std::string why;
    EXPECT_FALSE(ParseTaskList(text, &why));
    EXPECT_NE(why.find("more than 100000 tasks"), std::string::npos) << why;
}

class TaskListFileTest : public ::testing::Test {
protected:
    // Puts the program's folder in the fixture's own temporary one, where the tests then expect
    // both the task list and log.txt. GoogleTest makes a new fixture object for each test, so no
    // test sees another's files.
    void SetUp() override { SetProgramFolder(dir_.path()); }
    fs::path List() const { return dir_ / "Vidmill.tasks"; }
    TempDir dir_;
};

TEST_F(TaskListFileTest, SavedListLoadsAndAMissingOneIsEmpty) {
    EXPECT_EQ(TaskListPath(), List());
    EXPECT_TRUE(LoadTaskListFile(List()).tasks.empty());
    const SampleList sample = Sample();
    ASSERT_TRUE(SaveTaskListFile(List(), sample.text));
    EXPECT_EQ(LoadTaskListFile(List()).tasks.size(), 3u);
    // A save killed midway leaves its temporary; the list before it is whole, and the
    // next save takes the temporary over.
    WriteFileBytes(dir_ / "Vidmill.tasks.tmp", sample.text.substr(0, 100));
    EXPECT_EQ(LoadTaskListFile(List()).tasks.size(), 3u);
    // This list is marked as ended normally and the sample is not, so the flag read next shows
    // that the new list replaced the old one.
    ASSERT_TRUE(SaveTaskListFile(List(), FormatTaskList({}, true)));
    EXPECT_TRUE(LoadTaskListFile(List()).endedNormally);
    EXPECT_FALSE(fs::exists(dir_ / "Vidmill.tasks.tmp"));
}

TEST_F(TaskListFileTest, UnusableFileIsSetAsideWithALogLineAndTheListIsEmpty) {
    const std::string good = Sample().text;
    std::string newer = good;
    // The first 19 characters are the whole opening line without its newline, so only the version
    // changes and the rest stays valid.
    newer.replace(0, 19, "vidmill-task-list 9");
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"cut short", [&](const fs::path& file) { WriteFileBytes(file, good.substr(0, good.size() / 2)); }},
        {"newer version", [&](const fs::path& file) { WriteFileBytes(file, newer); }},
        {"too large",
         [](const fs::path& file) {
             WriteFileBytes(file, "vidmill-task-list 1\n");
             // One byte over the limit. Growing the file this way fills it with zeros, so the test
             // need not build a text of that size in memory.
             fs::resize_file(file, kTaskListMaxBytes + 1);
         }},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }},
    };
    // Counts the files set aside so far. The cases share one folder and depend on their order,
    // because each set-aside file stays there and the next one needs another name.
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(List());
        std::optional<fs::path> aside;
        EXPECT_TRUE(LoadTaskListFile(List(), &aside).tasks.empty());
        ++number;
        ASSERT_TRUE(aside);
        // The first is named Vidmill.tasks.damaged, and the following ones end in .damaged.2,
        // .damaged.3 and .damaged.4.
        EXPECT_EQ(*aside, fs::path(List().string() + ".damaged" + (number > 1 ? "." + std::to_string(number) : "")));
        // The list's own name must be free again; the next case creates its file or folder there.
        EXPECT_FALSE(fs::exists(List()));
        EXPECT_TRUE(fs::exists(*aside));
    }
    const std::string log = ReadLogText(dir_ / "log.txt");
    EXPECT_NE(log.find("newer version"), std::string::npos) << log;
    EXPECT_NE(log.find("empty list"), std::string::npos) << log;
}

TEST_F(TaskListFileTest, WriterSavesTheNewestTextOffTheCallingThread) {
    {
        TaskListWriter writer(List());
        for (int i = 0; i < 50; ++i) {
            // Only the last of the 50 texts is marked as ended normally, so the flag found after
            // Flush proves that the newest one reached the file, whatever became of those before
            // it.
            writer.Post(FormatTaskList({}, i == 49));
        }
        writer.Flush();
        EXPECT_TRUE(LoadTaskListFile(List()).endedNormally);
        // Posted without a Flush and with the flag turned back, so the check after the block can
        // tell this text from the one already saved. The block's end destroys the writer before
        // the file is read.
        writer.Post(FormatTaskList({}, false));
    }
    EXPECT_FALSE(LoadTaskListFile(List()).endedNormally);  // the destructor wrote what waited
}

}  // namespace
}  // namespace vidmill::test
