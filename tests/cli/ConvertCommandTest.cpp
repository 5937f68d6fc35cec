#include "CliTestSupport.h"
#include "GenerateClip.h"
#include "MediaProbe.h"
#include "TempDir.h"
#include "media/ProbeMediaInfo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A newline at the very end gives no extra empty line, and a last line without one still counts.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The most tasks that ran at once, from the plain progress lines.
int MostAtOnce(const std::string& out) {
    // Follows the progress lines in the order they were printed: started, started, completed,
    // started counts 1, 2, 1, 2 and gives 2. Skipped and refused files print none of these phrases
    // and do not count.
    int running = 0;
    int most = 0;
    for (const std::string& line : Lines(out)) {
        if (Contains(line, ": started -> ")) {
            most = std::max(most, ++running);
        } else if (Contains(line, ": completed after ") || Contains(line, ": failed after ")) {
            --running;
        }
    }
    return most;
}

// Sets only length and frame size and leaves the rest of the spec at its defaults; tests that
// expect a width of 160 rely on the one given here.
ClipSpec Clip(double seconds, int width = 160, int height = 120) {
    ClipSpec spec;
    spec.seconds = seconds;
    spec.width = width;
    spec.height = height;
    return spec;
}

// A task limit in the settings file beyond what the program stores is not taken: the
// default limit applies and the file is repaired at exit.
TEST(ConvertCommand, AnImpossibleTaskLimitInTheSettingsGivesTheDefault) {
    const CliProgramFolder program;
    const TempDir sources;
    const TempDir output;
    // Twelve clips are far more than the default limit of 3, so a limit that was wrongly taken
    // from the file could show as more tasks at once.
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(GenerateClip(sources / ("clip" + std::to_string(i) + ".mp4"), Clip(0.4, 64, 48)));
    }
    // The number has eleven digits and does not fit into 32 bits.
    WriteFileBytes(program.dir() / "Vidmill.xml",
                   "<Marvane><Basic><max_tasks>99999999999</max_tasks></Basic></Marvane>");
    const CliResult result = RunCli(program, {"convert", "--profile", "prof_mp4_h264", "--output",
                                              output.path().string(), sources.path().string()});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // An upper bound only, because clips this short may end before three of them overlap.
    EXPECT_LE(MostAtOnce(result.out), 3) << result.out;
    EXPECT_TRUE(Contains(ReadFileBytes(program.dir() / "Vidmill.xml"), "<max_tasks>3</max_tasks>"));
}

// An H.264 source that fits the profile has its pictures copied by default and encoded
// with --no-copy; --copy copies them even when the settings say not to.
TEST(ConvertCommand, CopySwitchesOverrideTheSettings) {
    const CliProgramFolder program;
    const TempDir dir;
    ClipSpec spec = Clip(1.0);
    spec.video_codec = "libx264";
    spec.video_bit_rate = 60000;
    const std::string source = (dir / "fits.mkv").string();
    ASSERT_TRUE(GenerateClip(source, spec));
    const std::vector<uint64_t> packets = Probe(source).Find(AVMEDIA_TYPE_VIDEO)->packet_hashes;
    struct Case {
        const char* settings;  // copy_streams in the settings file
        std::vector<std::string> switches;
        bool copied;
    };
    const Case cases[] = {
        {"true", {}, true},
        {"true", {"--no-copy"}, false},
        {"false", {}, false},
        {"false", {"--copy"}, true},
    };
    for (const Case& c : cases) {
        WriteFileBytes(program.dir() / "Vidmill.xml",
                       std::string("<Marvane><Basic><copy_streams>") + c.settings +
                           "</copy_streams></Basic></Marvane>");
        const fs::path out = dir / "out";
        fs::remove_all(out);
        std::vector<std::string> args{"convert", "--profile", "prof_mp4_h264", "--output", out.string()};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        args.push_back(source);
        const CliResult result = RunCli(program, args);
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        const ProbeResult output = Probe((out / "fits.mp4").string());
        ASSERT_NE(output.Find(AVMEDIA_TYPE_VIDEO), nullptr);
        EXPECT_EQ(output.Find(AVMEDIA_TYPE_VIDEO)->packet_hashes == packets, c.copied) << c.settings;
        // The progress lines say what is copied; without copying they say nothing of it.
        EXPECT_EQ(Contains(result.out, "fits.mkv: Video stream: copied\n"), c.copied) << result.out;
        EXPECT_EQ(Contains(result.out, "fits.mkv: Audio stream: "), c.copied) << result.out;
    }
}

// A folder of clips with awkward names, a file that is no media, and a broken one; two
// at a time, each encoded (--no-copy: the sources' MPEG-4 pictures would fit the
// profile) into one-second pieces; the pieces are checked with the probe.
TEST(ConvertCommand, ConvertsAFolderTwoAtATimeIntoPiecesAndSkipsWhatIsNoMedia) {
    const CliProgramFolder program;
    const TempDir sources;
    const TempDir output;
    fs::create_directories(sources / "more");
    ASSERT_TRUE(GenerateClip(sources / "clip one.mp4", Clip(2.5)));
    ASSERT_TRUE(GenerateClip(sources / "it's \xC3\xBCn\xC3\xAF \xE6\x97\xA5\xE6\x9C\xAC.mkv", Clip(1.5, 128, 96)));
    ASSERT_TRUE(GenerateClip(sources / "more" / "third.avi", Clip(1.5)));
    ASSERT_TRUE(GenerateClip(sources / "more" / "say \"hi\".mov", Clip(0.6)));
    WriteFileBytes(sources / "notes.txt.bin", std::string(3000, '\x11'));

    const CliResult result = RunCli(program, {"convert", "--no-copy", "--profile", "divx MOVIE", "--max-tasks", "2",
                                              "--set", "t=1", "--output", output.path().string(),
                                              sources.path().string()});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_LE(MostAtOnce(result.out), 2) << result.out;
    EXPECT_EQ(MostAtOnce(result.out), 2) << result.out;

    const struct {
        std::string base;
        int pieces;
        double seconds;
        int width;
        fs::path source;  // every one of its pictures is in a piece
    } expected[] = {
        {"clip one", 3, 2.5, 160, sources / "clip one.mp4"},
        {"it's \xC3\xBCn\xC3\xAF \xE6\x97\xA5\xE6\x9C\xAC", 2, 1.5, 128,
         sources / "it's \xC3\xBCn\xC3\xAF \xE6\x97\xA5\xE6\x9C\xAC.mkv"},
        {"third", 2, 1.5, 160, sources / "more" / "third.avi"},
        // An argument string cannot carry a double quote.
        {"say 'hi'", 1, 0.6, 160, sources / "more" / "say \"hi\".mov"},
    };
    for (const auto& e : expected) {
        double total = 0.0;
        int64_t frames = 0;
        for (int piece = 1; piece <= e.pieces; ++piece) {
            const std::string name = e.base + " - 0" + std::to_string(piece) + ".avi";
            SCOPED_TRACE(name);
            MediaInfo info;
            ASSERT_EQ(ProbeMediaInfo((output / name).string(), info), 0);
            EXPECT_EQ(info.videoCodec, "mpeg4");
            EXPECT_EQ(info.audioCodec, "mp3float");
            EXPECT_EQ(info.width, e.width);
            total += info.duration / 1e6;
            const ProbeResult probe = Probe((output / name).string());
            ASSERT_NE(probe.Find(AVMEDIA_TYPE_VIDEO), nullptr);
            frames += probe.Find(AVMEDIA_TYPE_VIDEO)->packets;
            EXPECT_TRUE(Contains(result.out, name)) << result.out;
        }
        // The source's pictures are its video span in 25ths of a second: an AVI source
        // keeps a picture its encoder skipped as an empty chunk, no packet, and the
        // pieces show the picture before for it. A source whose pictures lie between
        // the output's slots (its sound starts first) shows each picture in its nearest
        // slot, so a piece may open with one more copy of its first picture.
        const ProbeResult source = Probe(e.source.string());
        ASSERT_NE(source.Find(AVMEDIA_TYPE_VIDEO), nullptr) << e.source;
        const int64_t pictures = std::lround(source.Find(AVMEDIA_TYPE_VIDEO)->duration * 25);
        EXPECT_GE(frames, pictures) << e.base;
        EXPECT_LE(frames, pictures + e.pieces) << e.base;
        EXPECT_FALSE(fs::exists(output / (e.base + " - 0" + std::to_string(e.pieces + 1) + ".avi")));
        EXPECT_FALSE(fs::exists(output / (e.base + ".avi")));  // no empty placeholder
        EXPECT_NEAR(total, e.seconds, 0.1 * e.pieces) << e.base;  // each piece ends on whole sound frames
    }
    EXPECT_TRUE(Contains(result.out, "notes.txt.bin: skipped: ")) << result.out;
    EXPECT_TRUE(Contains(result.out, "4 completed, 1 skipped")) << result.out;
    EXPECT_TRUE(Contains(result.out, "more/third.avi")) << result.out;
    EXPECT_TRUE(fs::exists(program.dir() / "Vidmill.xml"));
}

TEST(ConvertCommand, RefusedAndFailedFilesGiveStatusOneWithTheirReasons) {
    const CliProgramFolder program;
    const TempDir dir;
    ASSERT_TRUE(GenerateClip(dir / "good.mp4", Clip(1.0)));
    // Named like a video but holding only one repeated letter, so it is found out when it is
    // opened and not by its extension.
    WriteFileBytes(dir / "broken.mp4", std::string(4096, 'z'));
    const CliResult result =
        RunCli(program, {"convert", "--profile", "prof_mp3", "--output", (dir / "out").string(),
                         (dir / "good.mp4").string(), (dir / "broken.mp4").string(), (dir / "missing.mp4").string()});
    // One good conversion does not outweigh the two refused files. The good one must still be
    // finished, which the checks of good.mp3 below confirm.
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_TRUE(Contains(result.out, "broken.mp4: refused: Invalid data found when processing input")) << result.out;
    EXPECT_TRUE(Contains(result.out, "missing.mp4: refused: no such file or folder")) << result.out;
    EXPECT_TRUE(Contains(result.out, "1 completed, 2 refused")) << result.out;
    MediaInfo info;
    ASSERT_EQ(ProbeMediaInfo((dir / "out" / "good.mp3").string(), info), 0);
    // The clip has a picture, but an audio profile must leave it out of the output.
    EXPECT_EQ(info.hasVideo, 0);
    EXPECT_EQ(info.audioCodec, "mp3float");

    // A RealMedia job without the producer SDK fails with the reason from its log.
    const CliResult failed = RunCli(program, {"convert", "--profile", "prof_rmvb", "--output",
                                              (dir / "out").string(), (dir / "good.mp4").string()});
    // Here the source is accepted and the job itself goes wrong, so the file counts as failed and
    // not as refused; the status is 1 in both cases.
    EXPECT_EQ(failed.status, 1) << failed.out;
    EXPECT_TRUE(Contains(failed.out, "failed")) << failed.out;
    // The whole path is expected, which shows that the SDK is looked for inside the program folder
    // given to this run.
    EXPECT_TRUE(Contains(failed.out, "RealMedia needs the producer SDK: its folder \"" + program.path() +
                                         "/helixsdk/\" is missing"))
        << failed.out;
}

// A source cut short converts with a warning in the table and the time it ended at;
// an empty WAV fails and leaves no output.
TEST(ConvertCommand, ASourceCutShortWarnsAndAnEmptyOneFails) {
    const CliProgramFolder program;
    const TempDir dir;
    ClipSpec spec = Clip(4.0);
    spec.audio_codec = "mp2";
    ASSERT_TRUE(GenerateClip(dir / "whole.mkv", spec));
    const std::string whole = ReadFileBytes(dir / "whole.mkv");
    WriteFileBytes(dir / "cut.mkv", whole.substr(0, whole.size() * 6 / 10));
    WriteFileBytes(dir / "empty.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xac\0\0"
                                                  "\x10\xb1\x02\0\x04\0\x10\0data\0\0\0\0",
                                                  44));
    const CliResult result = RunCli(program, {"convert", "--profile", "prof_mp3", "--output", (dir / "out").string(),
                                              (dir / "cut.mkv").string(), (dir / "empty.wav").string()});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_TRUE(Contains(result.out, "cut.mkv    warning  cut.mp3")) << result.out;
    EXPECT_TRUE(Contains(result.out, "cut.mkv: completed with a warning: The source ended early, at 00:00:02."))
        << result.out;
    EXPECT_TRUE(Contains(result.out, "Nothing was converted: the source gave no pictures and no sound")) << result.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "cut.mp3"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "empty.mp3"));
}

// Twenty tasks that each fail as soon as their job starts (an encoder that does not
// exist), one at a time: each job's end starts the next at once, so the batch takes
// moments where a poll per task would take twenty seconds; each keeps its reason.
TEST(ConvertCommand, TasksThatFailAtOnceEndTheBatchAtOnce) {
    const CliProgramFolder program;
    const TempDir dir;
    fs::create_directories(dir / "in");
    ASSERT_TRUE(GenerateClip(dir / "in" / "clip00.mp4", Clip(0.5)));
    for (int i = 1; i < 20; ++i) {
        // Adding 100 and dropping the first digit pads the number to two digits: 7 becomes "107"
        // and then "07". Copying one clip avoids encoding it twenty times.
        fs::copy_file(dir / "in" / "clip00.mp4", dir / "in" / ("clip" + std::to_string(100 + i).substr(1) + ".mp4"));
    }
    const auto start = std::chrono::steady_clock::now();
    // No profile is named, so the default one is used, with its video codec replaced by a name
    // that no encoder has. The sources are sound, and each file gets as far as starting its job.
    const CliResult result = RunCli(program, {"convert", "--max-tasks", "1", "--set", "vcodec=nosuchcodec",
                                              "--output", (dir / "out").string(), (dir / "in").string()});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_TRUE(Contains(result.out, "0 completed, 20 not completed")) << result.out;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "clip" + std::to_string(100 + i).substr(1) + ".mp4";
        // A reason for every single file, so no task was dropped when the one before it failed.
        EXPECT_TRUE(Contains(result.out, name + ": failed after ")) << name;
    }
    // Even when tasks end this quickly, the next may start only after the line that ends the one
    // before.
    EXPECT_EQ(MostAtOnce(result.out), 1);
    // Half of the twenty seconds that waiting one second per task would need, which leaves room
    // for a slow machine.
    EXPECT_LT(took, std::chrono::seconds(10)) << "a poll interval per task";
}

TEST(ConvertCommand, RealMediaConvertsWithTheProducerSdkInTheProgramFolder) {
    const CliProgramFolder program;
    const TempDir dir;
    ASSERT_TRUE(GenerateClip(dir / "clip.mp4", Clip(1.0)));
    // The stand-in SDK that the test tree builds, with the audience the profile asks for.
    const fs::path sdk = program.dir() / "helixsdk";
    // The layout matters: the library is expected under tools and the audience file under
    // audiences, both in the helixsdk folder whose absence made the same profile fail above.
    fs::create_directories(sdk / "tools");
    fs::create_directories(sdk / "audiences");
    fs::copy_file(VIDMILL_HELIX_STANDIN, sdk / "tools" / "libencsession.so");
    WriteFileBytes(sdk / "audiences" / "computer-750.rpad", "computer - 750\n");
    const CliResult result = RunCli(program, {"convert", "--profile", "prof_rmvb", "--output",
                                              (dir / "out").string(), (dir / "clip.mp4").string()});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(Contains(result.out, "1 completed")) << result.out;
    // The clip is 160x120, so the 640x480 that reaches the SDK comes from the job and not from the
    // source.
    EXPECT_TRUE(ReadFileBytes(dir / "out" / "clip.rmvb").starts_with("stand-in RealMedia 640x480 "));
}

TEST(ConvertCommand, UsageErrorsGiveStatusTwoAndSayWhatIsWrong) {
    const CliProgramFolder program;
    const TempDir dir;
    // A real clip, so that a refusal can only come from the argument under test and not from the
    // file.
    ASSERT_TRUE(GenerateClip(dir / "a.mp4", Clip(0.5)));
    const std::string file = (dir / "a.mp4").string();
    // Each row holds the arguments that follow the program folder and a part of the message they
    // must produce. An empty list is an error too and prints the usage text.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"convert"}, "convert needs at least one file or folder"},
        {{"convert", "--bogus", file}, "unknown option --bogus"},
        {{"convert", "--quality", "best", file}, "--quality is one of highest"},
        {{"convert", "--split-size", "10", "--split-time", "2", file}, "cannot be used together"},
        {{"convert", "--split-size", "0", file}, "--split-size needs a whole number above 0"},
        {{"convert", "--size", "640", file}, "--size needs WxH"},
        {{"convert", "--max-tasks", "0", file}, "--max-tasks needs a whole number"},
        {{"convert", "--set", "novalue", file}, "--set needs NAME=VALUE"},
        {{"convert", "--subtitle", (dir / "none.srt").string(), file}, "no subtitle file"},
        {{"convert", "--profile", "mp3 audo", file}, "MP3 Audio (prof_mp3)"},
        {{"convert", "--profile", "prof_mp3", "--size", "320x240", file}, "has no frame size to choose"},
        {{"convert", "--set", "zoom=2", file}, "no parameter \"zoom\" (it has: vcodec, vtag, s, vb (qscale), pix_fmt"},
        {{"frobnicate"}, "unknown command \"frobnicate\" (vidmill-cli --help lists them)"},
        {{}, "usage: vidmill-cli"},
        {{"profiles", "extra"}, "profiles takes no arguments"},
    };
    for (const auto& c : cases) {
        const CliResult result = RunCli(program, c.args);
        EXPECT_EQ(result.status, 2) << c.message << "\n" << result.out << result.err;
        // The message must be on the error stream; the normal output is printed only to help when
        // a row fails.
        EXPECT_TRUE(Contains(result.err, c.message)) << c.message << "\n" << result.err;
    }
    // A conversion that had started in spite of the error could have left this file beside its
    // source.
    EXPECT_FALSE(fs::exists(dir / "a.avi"));
}

// Ctrl+C stops the running job, removes its unfinished output (every piece of a split
// job) and ends with 128 + 2.
TEST(ConvertCommand, AnInterruptStopsTheRunAndRemovesUnfinishedOutput) {
    const CliProgramFolder program;
    const TempDir dir;
    ASSERT_TRUE(GenerateClip(dir / "long.mp4", Clip(30.0)));
    // Conversions that yield on every pass are slow enough to be caught running.
    WriteFileBytes(program.dir() / "Vidmill.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Marvane><Basic><background>true</background>"
                   "<del_uncompleted>true</del_uncompleted></Basic></Marvane>\n");
    // The first case has one output. In the second the 30 seconds would be cut at 20, so the
    // outputs of a split job have to be cleared away as well.
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"whole", {}},
        {"split", {"--set", "t=20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes to a folder of its own, so leftovers of the first cannot be taken for
        // those of the second.
        const fs::path out = dir / c.name;
        std::vector<std::string> args{"convert", "--output", out.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back((dir / "long.mp4").string());
        bool sent = false;
        const CliResult result = RunCli(program, args, [&](const std::string& text, int pid) {
            // The callback gets the whole output so far each time, so the "started" line is seen
            // again on every later call; the flag keeps the signal to one.
            if (!sent && Contains(text, ": started -> ")) {
                kill(pid, SIGINT);
                sent = true;
            }
        });
        EXPECT_TRUE(sent);
        // The number, 130, would be the same if the signal had simply ended the process. The
        // "stopped" line and the empty folder show that the tool handled it.
        EXPECT_EQ(result.status, 128 + SIGINT) << result.out << result.err;
        EXPECT_TRUE(Contains(result.out, "long.mp4: stopped")) << result.out;
        // is_empty throws for a folder that does not exist, so the output folder itself must still
        // be there.
        EXPECT_TRUE(fs::is_empty(out)) << result.out;
    }
}

// A batch killed outright (SIGKILL) mid-conversion: every file under a final output
// name is a whole conversion of its source, and a second run of the same command
// completes beside the first run's files without touching them.
TEST(ConvertCommand, AKilledBatchLeavesOnlyWholeOutputsAndTheNextRunLeavesThemAlone) {
    const CliProgramFolder program;
    const TempDir dir;
    fs::create_directories(dir / "in");
    // The four clips are made alike, so the picture count of a.mp4 serves as the measure for the
    // outputs of all of them.
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) {
        ASSERT_TRUE(GenerateClip(dir / "in" / name, Clip(4.0)));
    }
    const int64_t sourceFrames = Probe((dir / "in" / "a.mp4").string()).Find(AVMEDIA_TYPE_VIDEO)->packets;
    // With two tasks at a time, another conversion is likely to be under way when the first one
    // completes and the kill arrives.
    WriteFileBytes(program.dir() / "Vidmill.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Marvane><Basic><background>true</background>"
                   "<max_tasks>2</max_tasks></Basic></Marvane>\n");
    // Kept in one place because the second run has to repeat the first exactly, with the same
    // output folder.
    const std::vector<std::string> args{"convert", "--output", (dir / "out").string(), (dir / "in").string()};
    // Final names and what they hold, hidden partial files apart.
    const auto wholeOutputs = [&] {
        // Checks each finished file while collecting it, and returns the bytes by name so that the
        // state after the kill can be compared with the state after the second run.
        std::map<std::string, std::string> outputs;
        for (const auto& entry : fs::directory_iterator(dir / "out")) {
            const std::string name = entry.path().filename().string();
            // A leading dot marks a partial file, which a killed run may leave behind; it is
            // neither checked nor counted.
            if (!name.starts_with('.')) {
                outputs[name] = ReadFileBytes(entry.path());
                const ProbeResult probe = Probe(entry.path().string());
                EXPECT_TRUE(probe.opened) << name;
                const StreamInfo* video = probe.Find(AVMEDIA_TYPE_VIDEO);
                // Opening is not enough, since a shortened file might open too: the picture count
                // must equal the source's and the length must be within 0.05 s of 4 s.
                EXPECT_TRUE(video != nullptr && video->packets == sourceFrames) << name;
                EXPECT_TRUE(video != nullptr && std::abs(video->duration - 4.0) < 0.05) << name;
            }
        }
        return outputs;
    };

    bool killed = false;
    const CliResult first = RunCli(program, args, [&](const std::string& text, int pid) {
        // Waits for the first completed file, so that at least one final name exists when the kill
        // comes.
        if (!killed && Contains(text, ": completed after ")) {
            kill(pid, SIGKILL);
            killed = true;
        }
    });
    ASSERT_TRUE(killed);
    // SIGKILL cannot be caught, so the tool has no chance to clean up, and ExitStatus forms the
    // 137 from 128 + 9.
    ASSERT_EQ(first.status, 128 + SIGKILL) << first.out;
    const std::map<std::string, std::string> before = wholeOutputs();
    EXPECT_GE(before.size(), 1u);
    // With all four files finished the kill would have come too late to interrupt anything.
    EXPECT_LT(before.size(), 4u);

    const CliResult second = RunCli(program, args);
    EXPECT_EQ(second.status, 0) << second.out << second.err;
    const std::map<std::string, std::string> after = wholeOutputs();
    // The second run converts all four sources again and gives new names where the old ones are
    // taken: with one file left from the first run there must be five afterwards.
    EXPECT_EQ(after.size(), before.size() + 4);
    for (const auto& [name, bytes] : before) {
        // An ASSERT, because at() would throw for a name that is gone.
        ASSERT_TRUE(after.contains(name)) << name;
        // Compared inside EXPECT_TRUE so that a difference prints the name and not the bytes of
        // two videos.
        EXPECT_TRUE(after.at(name) == bytes) << name;
    }
}

// What an earlier run left complete under a final name is skipped; what it left
// unfinished (a partial file, a split output short of its last piece) is converted.
// The pictures are encoded (--no-copy), so that the pieces are whole seconds long.
TEST(ConvertCommand, SkipExistingSkipsCompleteOutputsAndConvertsTheRest) {
    const CliProgramFolder program;
    const TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    const struct {
        const char* source;
        std::vector<std::string> split;  // "--set t=1": pieces of one second
        std::vector<std::string> left;   // what the earlier run left in the output folder
        bool skipped;
        std::vector<std::string> outputs;  // of the run with --skip-existing
    } cases[] = {
        {"whole.mp4", {}, {"whole.avi"}, true, {"whole.avi"}},
        {"cut.mp4", {}, {".cut.partial.avi"}, false, {"cut (1).avi"}},
        {"none.mp4", {}, {}, false, {"none.avi"}},
        {"pieces.mp4", {"t=1"}, {"pieces - 01.avi", "pieces - 02.avi", "pieces - 03.avi"}, true,
         {"pieces - 01.avi", "pieces - 02.avi", "pieces - 03.avi"}},
        {"short.mp4", {"t=1"}, {"short - 01.avi", "short - 02.avi"}, false,
         {"short (1) - 01.avi", "short (1) - 02.avi", "short (1) - 03.avi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_TRUE(GenerateClip(dir / "in" / c.source, Clip(2.5, 64, 48)));
        std::vector<std::string> args{"convert", "--profile", "DivX Movie", "--no-copy", "--output",
                                      (dir / "out").string()};
        if (!c.split.empty()) {
            args.insert(args.end(), {"--set", c.split.front()});
        }
        // The earlier run, whose outputs are then cut back to what the case leaves.
        const fs::path earlier = dir / "earlier";
        fs::create_directories(earlier);
        std::vector<std::string> first = args;
        first[5] = earlier.string();
        first.push_back((dir / "in" / c.source).string());
        ASSERT_EQ(RunCli(program, first).status, 0);
        for (const std::string& name : c.left) {
            const std::string from = name.starts_with('.') ? name.substr(1, name.find(".partial") - 1) + ".avi" : name;
            fs::copy_file(earlier / from, dir / "out" / name);
        }
        fs::remove_all(earlier);

        args.push_back("--skip-existing");
        args.push_back((dir / "in" / c.source).string());
        const CliResult run = RunCli(program, args);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(Contains(run.out, std::string(c.source) + ": skipped: already converted"), c.skipped) << run.out;
        EXPECT_TRUE(Contains(run.out, c.skipped ? "0 completed, 1 skipped" : "1 completed")) << run.out;
        for (const std::string& name : c.outputs) {
            EXPECT_TRUE(Contains(run.out, name)) << name << "\n" << run.out;
            EXPECT_TRUE(Probe((dir / "out" / name).string()).opened) << name;
        }
    }
    // Without the option a complete output is converted again beside it.
    const CliResult again = RunCli(program, {"convert", "--profile", "DivX Movie", "--output", (dir / "out").string(),
                                             (dir / "in" / "whole.mp4").string()});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(Contains(again.out, "whole (1).avi")) << again.out;
}

TEST(ProbeCommand, PrintsEveryFieldOrJsonAndFailsForWhatCannotBeProbed) {
    const CliProgramFolder program;
    const TempDir dir;
    // The quotes stay as they are in the plain output and must be escaped in the JSON output.
    const std::string clip = (dir / "a \"b\".mp4").string();
    ASSERT_TRUE(GenerateClip(clip, Clip(1.0)));
    const CliResult text = RunCli(program, {"probe", clip});
    EXPECT_EQ(text.status, 0) << text.err;
    // Only the first digit of the duration is checked, as a clip of one second need not measure
    // exactly one.
    EXPECT_TRUE(Contains(text.out, "file: " + clip + "\nduration: 1")) << text.out;
    EXPECT_TRUE(Contains(text.out, "\nvideoCodec: mpeg4\n")) << text.out;
    EXPECT_TRUE(Contains(text.out, "\nwidth: 160\nheight: 120\n")) << text.out;
    // A field without a value keeps its line, with nothing after the colon and the space.
    EXPECT_TRUE(Contains(text.out, "\nsubtitleCodec: \n")) << text.out;

    // One source that can be probed and one that cannot: the status is 1, yet the array holds an
    // entry for each, the second with an error in place of the fields.
    const CliResult json = RunCli(program, {"probe", "--json", clip, (dir / "missing").string()});
    EXPECT_EQ(json.status, 1);
    // The expected name is spelled with its backslashes, since it is compared with JSON text and
    // not used as a path.
    EXPECT_TRUE(Contains(json.out, "\"file\": \"" + (dir / "a \\\"b\\\".mp4").string() + "\"")) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"width\": 160, \"height\": 120")) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"error\": \"No such file or directory\"}")) << json.out;
    // The output must be one complete array even though an entry failed.
    EXPECT_TRUE(json.out.starts_with("[\n  {") && json.out.ends_with("}\n]\n")) << json.out;
}

TEST(ThumbnailAndProfilesCommands, WriteTheFirstPictureAndListTheProfiles) {
    const CliProgramFolder program;
    const TempDir dir;
    ASSERT_TRUE(GenerateClip(dir / "a.mp4", Clip(1.0, 98, 64)));
    const CliResult thumbnail = RunCli(program, {"thumbnail", (dir / "a.mp4").string(), (dir / "a.bmp").string()});
    EXPECT_EQ(thumbnail.status, 0) << thumbnail.err;
    // A BMP header of 54 bytes, then 3 bytes per pixel: 54 + 100 * 64 * 3 = 19254. The clip is 98
    // wide, so the picture is widened to 100. Padding rows to a multiple of four bytes would only
    // turn 294 into 296, not into 300.
    EXPECT_EQ(fs::file_size(dir / "a.bmp"), 54u + 100u * 64u * 3u);
    // Without a target the command line is wrong, status 2; with a source that does not exist the
    // command is right but fails, status 1.
    EXPECT_EQ(RunCli(program, {"thumbnail", (dir / "a.mp4").string()}).status, 2);
    EXPECT_EQ(RunCli(program, {"thumbnail", (dir / "none.mp4").string(), (dir / "b.bmp").string()}).status, 1);

    const CliResult profiles = RunCli(program, {"profiles"});
    EXPECT_EQ(profiles.status, 0);
    bool mp3 = false;
    for (const std::string& line : Lines(profiles.out)) {
        std::istringstream words(line);
        std::vector<std::string> parts;
        // Splitting at white space makes the check independent of how the columns are padded; the
        // display name "MP3 Audio" becomes two words.
        for (std::string word; words >> word;) {
            parts.push_back(word);
        }
        // The whole line has to match, so an additional column would fail the test. Once found,
        // the result stays true for the remaining lines.
        mp3 = mp3 || parts == std::vector<std::string>{"MP3", "Audio", "prof_mp3", ".mp3"};
    }
    EXPECT_TRUE(mp3) << profiles.out;
}

}  // namespace
}  // namespace vidmill::test
