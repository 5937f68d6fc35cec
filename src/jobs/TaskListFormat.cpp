/*
 * Turns a task list into lines of text and back. A line is a key, a space and an escaped value; a
 * section line (profile, param or task) opens a record that the lines after it fill. Writing puts
 * the header first, then the profiles, then the tasks, which name their profile by index, and last
 * a line with the task count. Reading goes through the lines once and gives up at the first one
 * that breaks a rule, so the caller gets a whole list or none. Tables tie the text keys to the
 * fields they fill.
 */
#include "jobs/TaskListFormat.h"

#include "app/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <variant>

namespace vidmill {
namespace {

// The key of the first line; the value beside it is the format version.
constexpr std::string_view kMagic = "vidmill-task-list";
constexpr char kHex[] = "0123456789ABCDEF";
// How many of the last distinct profiles a task's profile is compared with before it
// is written as one more: tasks share a few profiles, and comparing with thousands
// would make a save slow.
constexpr size_t kProfileLookBack = 16;
// Microseconds; a longer duration (ten years) is no real source's and would not fit
// the list's time texts.
constexpr double kLongestDuration = 1e6 * 3600.0 * 24 * 365 * 10;

// Compares the same fields that AppendProfile writes for a parameter, so two tasks that share one
// written profile lose nothing. A field added there must be added here too.
bool SameParameter(const SubParameters& a, const SubParameters& b) {
    return a.name == b.name && a.group == b.group && a.key == b.key && a.type == b.type &&
           a.displayList == b.displayList && a.stepList == b.stepList && a.value == b.value && a.min == b.min &&
           a.max == b.max;
}

// With both end iterators given, std::equal also compares the lengths, so a profile with one more
// parameter counts as different.
bool SameProfile(const ConvertSetting& a, const ConvertSetting& b) {
    return a.icon == b.icon && a.name == b.name && a.desc == b.desc && a.extname == b.extname &&
           a.format == b.format && std::equal(a.parameters.begin(), a.parameters.end(), b.parameters.begin(),
                                              b.parameters.end(), SameParameter);
}

// The bytes that would break a line or an escape: the percent sign itself, control characters such
// as a newline, and 0x7F. Bytes from 0x80 up stay as they are, which keeps UTF-8 text whole; the
// parameter is unsigned because as negative chars they would fall below 0x20.
bool Escaped(unsigned char c) { return c == '%' || c < 0x20 || c == 0x7F; }

// An empty value still gets its space, which the parser needs to find the end of the key. Keys are
// written unescaped, so they must hold no space or newline. The value "50%" is written as "50%25".
void AppendLine(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += ' ';
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (Escaped(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    out += '\n';
}

// Takes capital letters only, as AppendLine writes no others; -1 stands for a character that is no
// digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The reverse of the escaping in AppendLine. It gives nullopt for a raw byte that should have been
// escaped and for an escape that is cut short or has a bad digit.
std::optional<std::string> Unescape(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        // The run of plain bytes up to the next escape goes in whole.
        size_t end = at;
        while (end < text.size() && !Escaped(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        value.append(text.data() + at, end - at);
        if (end == text.size()) {
            break;
        }
        // The run stopped at a raw control byte or at a percent sign, which needs two more bytes.
        // In "50%25" the sign is at 2 and 2 + 2 is still within the 5 bytes; in "50%2" it is not.
        if (text[end] != '%' || end + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = HexDigit(text[end + 1]);
        const int low = HexDigit(text[end + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The digits 2 and 5 give 2 * 16 + 5 = 37, the percent sign.
        value += static_cast<char>(high * 16 + low);
        at = end + 3;
    }
    return value;
}

// to_chars ignores the locale, and for a floating-point value it writes the shortest text that
// reads back as the same number, so repeated saving and loading does not shift a value.
template <typename Number>
std::string NumberText(Number value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The whole text must be one number: an empty text, "12x" and a number beyond the type's range all
// fail and leave value as it was.
template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
    Number read{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return false;
    }
    // from_chars also accepts "inf" and "nan". A nan compares false with both ends of a range, so
    // a check such as the one in ReadSeconds would let it pass.
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(read)) {
            return false;
        }
    }
    value = read;
    return true;
}

bool ReadFlag(std::string_view text, bool& value) {
    if (text != "0" && text != "1") {
        return false;
    }
    value = text == "1";
    return true;
}

// Keeps a state number from the file from reaching a task unless it is one of the named states.
bool KnownState(int state) {
    switch (state) {
    case kTaskReady:
    case kTaskRunning:
    case kTaskPaused:
    case kTaskStopped:
    case kTaskQueued:
    case kTaskCompleted:
    case kTaskFailed:
        return true;
    default:
        return false;
    }
}

// The probe result's fields by key.
using MediaMember = std::variant<std::string MediaInfo::*, int MediaInfo::*, float MediaInfo::*, double MediaInfo::*,
                                 std::int64_t MediaInfo::*>;
struct MediaKey {
    std::string_view key;
    MediaMember member;
};
// Serves both directions: AppendTask writes the entries in this order and the parser finds them by
// key, so a field added here is saved and loaded alike. A key that is not in the table fails the
// parse, so renaming or removing one makes the files that hold it unusable.
const MediaKey kMediaKeys[] = {
    {"media.duration", &MediaInfo::duration},
    {"media.file-size", &MediaInfo::fileSize},
    {"media.format", &MediaInfo::formatName},
    {"media.has-video", &MediaInfo::hasVideo},
    {"media.video-codec", &MediaInfo::videoCodec},
    {"media.frame-rate", &MediaInfo::frameRate},
    {"media.width", &MediaInfo::width},
    {"media.height", &MediaInfo::height},
    {"media.sample-aspect-num", &MediaInfo::sampleAspectNum},
    {"media.sample-aspect-den", &MediaInfo::sampleAspectDen},
    {"media.rotation", &MediaInfo::rotation},
    {"media.mirrored", &MediaInfo::mirrored},
    {"media.pixel-format", &MediaInfo::pixelFormat},
    {"media.bit-depth", &MediaInfo::bitDepth},
    {"media.color-primaries", &MediaInfo::colorPrimaries},
    {"media.color-transfer", &MediaInfo::colorTransfer},
    {"media.color-matrix", &MediaInfo::colorMatrix},
    {"media.color-range", &MediaInfo::colorRange},
    {"media.video-bit-rate", &MediaInfo::videoBitRate},
    {"media.video-profile", &MediaInfo::videoProfile},
    {"media.video-level", &MediaInfo::videoLevel},
    {"media.interlaced", &MediaInfo::interlaced},
    {"media.has-audio", &MediaInfo::hasAudio},
    {"media.audio-codec", &MediaInfo::audioCodec},
    {"media.sample-rate", &MediaInfo::sampleRate},
    {"media.bits-per-sample", &MediaInfo::bitsPerSample},
    {"media.channels", &MediaInfo::channels},
    {"media.sample-format", &MediaInfo::sampleFormat},
    {"media.audio-bit-rate", &MediaInfo::audioBitRate},
    {"media.has-subtitle", &MediaInfo::hasSubtitle},
    {"media.subtitle-codec", &MediaInfo::subtitleCodec},
};

// visit hands the lambda the member pointer in its own type, so text fields are returned as they
// are and the numeric ones go through NumberText.
std::string MediaValue(const MediaInfo& media, const MediaMember& member) {
    return std::visit(
        [&media](auto pointer) -> std::string {
            if constexpr (std::is_same_v<decltype(pointer), std::string MediaInfo::*>) {
                return media.*pointer;
            } else {
                return NumberText(media.*pointer);
            }
        },
        member);
}

// Text fields take any value; a numeric field returns false when the text is not a number of its
// type.
bool SetMediaValue(MediaInfo& media, const MediaMember& member, std::string&& value) {
    return std::visit(
        [&media, &value](auto pointer) -> bool {
            if constexpr (std::is_same_v<decltype(pointer), std::string MediaInfo::*>) {
                media.*pointer = std::move(value);
                return true;
            } else {
                return ReadNumber(value, media.*pointer);
            }
        },
        member);
}

// The task fields other than its profile and probe result, by key.
struct TaskKey {
    std::string_view key;
    // Stores the value and tells whether it is usable; false ends the whole parse, so a field
    // already changed by then does no harm.
    std::function<bool(SavedTask&, std::string&&)> read;
};

// Both ends are allowed: with -1 and 1, as for "task.deinterlace", the text "-1" passes and "2"
// fails.
bool ReadInt(std::string_view text, int& value, int low, int high) {
    int read = 0;
    if (!ReadNumber(text, read) || read < low || read > high) {
        return false;
    }
    value = read;
    return true;
}

// A time in seconds within the longest duration a task may have.
bool ReadSeconds(std::string_view text, double& value) {
    double read = 0.0;
    // The limit is kept in microseconds, so dividing by 1e6 makes it 315360000 seconds.
    if (!ReadNumber(text, read) || read < 0.0 || read > kLongestDuration / 1e6) {
        return false;
    }
    value = read;
    return true;
}

// Built at the first call and not changed afterwards, because TaskKeysByName keeps pointers into
// it. AppendTask names its keys by hand, so a key added there needs an entry here, or the program
// would refuse its own file; "task.profile" is the exception, as the parser handles it itself.
const std::vector<TaskKey>& TaskKeys() {
    static const std::vector<TaskKey> keys = {
        {"task.name", [](SavedTask& s, std::string&& v) { s.task.name = std::move(v); return true; }},
        {"task.path", [](SavedTask& s, std::string&& v) { s.task.path = std::move(v); return true; }},
        {"task.source-size", [](SavedTask& s, std::string&& v) { return ReadNumber(v, s.task.sourceSize); }},
        {"task.source-modified", [](SavedTask& s, std::string&& v) { return ReadNumber(v, s.task.sourceModified); }},
        {"task.state",
         [](SavedTask& s, std::string&& v) { return ReadNumber(v, s.task.state) && KnownState(s.task.state); }},
        {"task.checked", [](SavedTask& s, std::string&& v) { return ReadFlag(v, s.checked); }},
        {"task.interrupted", [](SavedTask& s, std::string&& v) { return ReadFlag(v, s.task.interrupted); }},
        {"task.output-folder", [](SavedTask& s, std::string&& v) { s.task.outputFolder = std::move(v); return true; }},
        {"task.output-path", [](SavedTask& s, std::string&& v) { s.task.job.outputPath = std::move(v); return true; }},
        {"task.output-options", [](SavedTask& s, std::string&& v) { s.task.job.options = std::move(v); return true; }},
        {"task.output",
         [](SavedTask& s, std::string&& v) {
             // A line adds one output. The size is tested after the push, so
             // kTaskListMaxParameters outputs pass and one more fails.
             s.task.outputFiles.push_back(std::move(v));
             return s.task.outputFiles.size() <= kTaskListMaxParameters;
         }},
        {"task.keep-aspect", [](SavedTask& s, std::string&& v) { return ReadInt(v, s.task.keepAspect, 0, 1); }},
        {"task.subtitle-choice", [](SavedTask& s, std::string&& v) { return ReadInt(v, s.task.subtitleChoice, 0, 2); }},
        {"task.subtitle-path", [](SavedTask& s, std::string&& v) { s.task.subtitlePath = std::move(v); return true; }},
        {"task.deinterlace", [](SavedTask& s, std::string&& v) { return ReadInt(v, s.task.deinterlace, -1, 1); }},
        {"task.copy-streams", [](SavedTask& s, std::string&& v) { return ReadFlag(v, s.task.copyStreams); }},
        {"task.shortfall",
         [](SavedTask& s, std::string&& v) {
             int kind = 0;
             // Checked while still an int, so the cast below cannot make a kind beyond kNothing.
             if (!ReadInt(v, kind, 0, static_cast<int>(ShortfallKind::kNothing))) {
                 return false;
             }
             s.task.shortfall.kind = static_cast<ShortfallKind>(kind);
             return true;
         }},
        {"task.shortfall-reached",
         [](SavedTask& s, std::string&& v) { return ReadSeconds(v, s.task.shortfall.reached); }},
        {"task.shortfall-duration",
         [](SavedTask& s, std::string&& v) { return ReadSeconds(v, s.task.shortfall.duration); }},
    };
    return keys;
}

// The keys of a table by name: a task list has some fifty lines a task.
template <typename Key>
std::unordered_map<std::string_view, const Key*> ByName(const Key* begin, const Key* end) {
    std::unordered_map<std::string_view, const Key*> names;
    for (const Key* key = begin; key != end; ++key) {
        // The map holds views and pointers into the table, so the table must outlive it; both
        // tables indexed here are static.
        names.emplace(key->key, key);
    }
    return names;
}

const std::unordered_map<std::string_view, const MediaKey*>& MediaKeysByName() {
    static const auto names = ByName(std::begin(kMediaKeys), std::end(kMediaKeys));
    return names;
}

const std::unordered_map<std::string_view, const TaskKey*>& TaskKeysByName() {
    static const auto names = ByName(TaskKeys().data(), TaskKeys().data() + TaskKeys().size());
    return names;
}

// Gives nullptr for an unknown key, which the parser treats as an unusable line.
template <typename Key>
const Key* Find(const std::unordered_map<std::string_view, const Key*>& names, std::string_view key) {
    const auto found = names.find(key);
    return found != names.end() ? found->second : nullptr;
}

// The section lines come before their fields, since the parser fills the record opened last. A
// list gets one line for each entry, in order, and an empty list gets none.
void AppendProfile(std::string& out, const ConvertSetting& profile) {
    AppendLine(out, "profile", "");
    AppendLine(out, "profile.icon", profile.icon);
    AppendLine(out, "profile.name", profile.name);
    AppendLine(out, "profile.desc", profile.desc);
    AppendLine(out, "profile.extname", profile.extname);
    AppendLine(out, "profile.format", profile.format);
    for (const SubParameters& parameter : profile.parameters) {
        AppendLine(out, "param", "");
        AppendLine(out, "param.name", parameter.name);
        AppendLine(out, "param.group", parameter.group);
        AppendLine(out, "param.key", parameter.key);
        AppendLine(out, "param.type", parameter.type);
        for (const std::string& text : parameter.displayList) {
            AppendLine(out, "param.display", text);
        }
        for (const std::string& step : parameter.stepList) {
            AppendLine(out, "param.step", step);
        }
        AppendLine(out, "param.value", parameter.value);
        AppendLine(out, "param.min", parameter.min);
        AppendLine(out, "param.max", parameter.max);
    }
}

// profile is the index of the task's profile among those written before the tasks. The job's
// source path and the duration text are left out, since ParseTaskList derives them from other
// fields.
void AppendTask(std::string& out, const TaskListEntry& entry, size_t profile) {
    const VideoTask& task = *entry.task;
    AppendLine(out, "task", "");
    AppendLine(out, "task.profile", NumberText(profile));
    AppendLine(out, "task.name", task.name);
    AppendLine(out, "task.path", task.path);
    AppendLine(out, "task.source-size", NumberText(task.sourceSize));
    AppendLine(out, "task.source-modified", NumberText(task.sourceModified));
    AppendLine(out, "task.state", NumberText(task.state));
    AppendLine(out, "task.checked", entry.checked ? "1" : "0");
    AppendLine(out, "task.interrupted", task.interrupted ? "1" : "0");
    AppendLine(out, "task.output-folder", task.outputFolder);
    AppendLine(out, "task.output-path", task.job.outputPath);
    AppendLine(out, "task.output-options", task.job.options);
    for (const std::string& output : task.outputFiles) {
        AppendLine(out, "task.output", output);
    }
    AppendLine(out, "task.keep-aspect", NumberText(task.keepAspect));
    AppendLine(out, "task.subtitle-choice", NumberText(task.subtitleChoice));
    AppendLine(out, "task.subtitle-path", task.subtitlePath);
    AppendLine(out, "task.deinterlace", NumberText(task.deinterlace));
    AppendLine(out, "task.copy-streams", task.copyStreams ? "1" : "0");
    AppendLine(out, "task.shortfall", NumberText(static_cast<int>(task.shortfall.kind)));
    AppendLine(out, "task.shortfall-reached", NumberText(task.shortfall.reached));
    AppendLine(out, "task.shortfall-duration", NumberText(task.shortfall.duration));
    for (const MediaKey& key : kMediaKeys) {
        AppendLine(out, key.key, MediaValue(task.media, key.member));
    }
}

// Reads the lines in order, each into the record the last section line opened.
class TaskListParser {
public:
    explicit TaskListParser(std::string* why) : why_(why) {}

    // at is the start of the next line and line counts those read, for the messages. The first
    // line must be the header, and nothing may follow the end line. The result is moved out of the
    // parser, so a parser serves for one text.
    std::optional<SavedTaskList> Parse(std::string_view text) {
        if (text.size() > kTaskListMaxBytes) {
            return Fail("larger than " + std::to_string(kTaskListMaxBytes >> 20) + " MiB");
        }
        // One allocation for the tasks instead of moving them as the list grows.
        size_t records = 0;
        // A task's section line has an empty value, so it reads "task " between two newlines.
        // Searching on from at + 1 lets neighbouring lines share a newline. The count stops at
        // kTaskListMaxTasks, which also bounds the memory reserved for a damaged text.
        for (size_t at = text.find("\ntask \n"); at != std::string_view::npos && records < kTaskListMaxTasks;
             at = text.find("\ntask \n", at + 1)) {
            ++records;
        }
        list_.tasks.reserve(records);
        size_t line = 0;
        size_t at = 0;
        bool ended = false;
        while (at < text.size()) {
            const size_t newline = text.find('\n', at);
            // AppendLine ends its lines with a newline, so a last line without one was cut off,
            // even if its key and value look complete.
            if (newline == std::string_view::npos) {
                return Fail("cut short in line " + std::to_string(line + 1));
            }
            if (ended) {
                return Fail("text after its end in line " + std::to_string(line + 1));
            }
            const std::string_view record = text.substr(at, newline - at);
            at = newline + 1;
            ++line;
            // The first space ends the key and later ones belong to the value: "task.name My film"
            // gives the name "My film".
            const size_t space = record.find(' ');
            if (space == std::string_view::npos) {
                return Fail("no value in line " + std::to_string(line));
            }
            std::optional<std::string> value = Unescape(record.substr(space + 1));
            if (!value) {
                return Fail("a bad character in line " + std::to_string(line));
            }
            const std::string_view key = record.substr(0, space);
            if (line == 1) {
                if (!ReadHeader(key, *value)) {
                    return std::nullopt;
                }
                continue;
            }
            if (key == "end") {
                size_t count = 0;
                // Besides the count, the last task must have its profile; those before it were
                // checked when the next task opened.
                if (!ReadNumber(*value, count) || count != list_.tasks.size() ||
                    (!list_.tasks.empty() && !taskHasProfile_)) {
                    return Fail("its end does not count " + std::to_string(list_.tasks.size()) + " tasks");
                }
                ended = true;
                continue;
            }
            if (!Read(key, std::move(*value))) {
                // Read may have left a more exact reason, such as too many tasks, and that one is
                // kept. This relies on the caller's string being empty at the start.
                if (why_ != nullptr && why_->empty()) {
                    *why_ = "an unusable line " + std::to_string(line) + " (" + std::string(key.substr(0, 40)) + ")";
                }
                return std::nullopt;
            }
        }
        // A text cut exactly at a line break shows no other sign of damage, so a missing end line
        // refuses the tasks read so far.
        if (!ended) {
            return Fail(line == 0 ? "empty" : "cut short after line " + std::to_string(line));
        }
        // A member is not moved on return by itself; without std::move every task would be copied.
        return std::move(list_);
    }

private:
    // Returns nullopt so that Parse can give a reason and leave in one statement; the functions
    // that return bool call it for the reason alone.
    std::nullopt_t Fail(const std::string& reason) {
        if (why_ != nullptr) {
            *why_ = reason;
        }
        return std::nullopt;
    }

    // Accepts versions 1 to kTaskListVersion. A higher one gets its own reason here instead of
    // failing later at some key this parser does not know.
    bool ReadHeader(std::string_view key, const std::string& value) {
        int version = 0;
        if (key != kMagic || !ReadNumber(value, version) || version < 1) {
            Fail("not a task list");
            return false;
        }
        if (version > kTaskListVersion) {
            Fail("written by a newer version (format " + std::to_string(version) + ")");
            return false;
        }
        return true;
    }

    // Takes one line after the header. A section key opens a record and resets the flag that goes
    // with it; a dotted key fills the record opened last and fails when there is none. What no
    // earlier test claims is looked up among the task fields.
    bool Read(std::string_view key, std::string&& value) {
        if (key == "ended") {
            return ReadFlag(value, list_.endedNormally);
        }
        if (key == "profile") {
            if (profiles_.size() >= kTaskListMaxTasks) {
                return false;
            }
            profiles_.emplace_back();
            // The new profile has no parameters yet. Were the flag left set, a "param." line would
            // make ReadParameter call back() on an empty vector.
            parameterOpen_ = false;
            return true;
        }
        if (key.starts_with("profile.")) {
            return !profiles_.empty() && ReadProfile(key, std::move(value));
        }
        if (key == "param") {
            // parameters_ runs on across the profiles, so the limit holds for the whole text and
            // not for one profile.
            if (profiles_.empty() || ++parameters_ > kTaskListMaxParameters) {
                return false;
            }
            profiles_.back().parameters.emplace_back();
            parameterOpen_ = true;
            return true;
        }
        if (key.starts_with("param.")) {
            return parameterOpen_ && ReadParameter(key, std::move(value));
        }
        if (key == "task") {
            if (list_.tasks.size() >= kTaskListMaxTasks) {
                Fail("more than " + std::to_string(kTaskListMaxTasks) + " tasks");
                return false;
            }
            // A task that never named its profile would be left with a default one, so the list is
            // refused as soon as the next task opens.
            if (!list_.tasks.empty() && !taskHasProfile_) {
                return false;
            }
            list_.tasks.emplace_back();
            taskHasProfile_ = false;
            return true;
        }
        if (list_.tasks.empty()) {
            return false;
        }
        SavedTask& saved = list_.tasks.back();
        if (key == "task.profile") {
            size_t index = 0;
            // A profile must stand before the tasks that name it: with three read so far, 0 to 2
            // pass and 3 fails.
            if (!ReadNumber(value, index) || index >= profiles_.size()) {
                return false;
            }
            // Copied, not moved, because later tasks may name the same profile.
            saved.task.profile = profiles_[index];
            taskHasProfile_ = true;
            return true;
        }
        if (key.starts_with("media.")) {
            const MediaKey* media = Find(MediaKeysByName(), key);
            // The duration's range is tested after every media line, whichever field it set, so
            // the duration needs no case of its own.
            return media != nullptr && SetMediaValue(saved.task.media, media->member, std::move(value)) &&
                   saved.task.media.duration >= 0.0 && saved.task.media.duration <= kLongestDuration;
        }
        const TaskKey* task = Find(TaskKeysByName(), key);
        return task != nullptr && task->read(saved, std::move(value));
    }

    // Read calls this only when a profile exists, so back() is valid. The fields are plain text
    // and take any value; only an unknown key fails.
    bool ReadProfile(std::string_view key, std::string&& value) {
        ConvertSetting& profile = profiles_.back();
        std::string* field = key == "profile.icon"      ? &profile.icon
                             : key == "profile.name"    ? &profile.name
                             : key == "profile.desc"    ? &profile.desc
                             : key == "profile.extname" ? &profile.extname
                             : key == "profile.format"  ? &profile.format
                                                        : nullptr;
        if (field == nullptr) {
            return false;
        }
        *field = std::move(value);
        return true;
    }

    // parameterOpen_ has been tested by Read, so both calls of back() are valid. A repeated
    // display or step line adds an entry, while a repeated line for a single field replaces the
    // earlier value.
    bool ReadParameter(std::string_view key, std::string&& value) {
        SubParameters& parameter = profiles_.back().parameters.back();
        if (key == "param.display" || key == "param.step") {
            auto& list = key == "param.display" ? parameter.displayList : parameter.stepList;
            list.push_back(std::move(value));
            return list.size() <= kTaskListMaxParameters;
        }
        std::string* field = key == "param.name"    ? &parameter.name
                             : key == "param.group" ? &parameter.group
                             : key == "param.key"   ? &parameter.key
                             : key == "param.type"  ? &parameter.type
                             : key == "param.value" ? &parameter.value
                             : key == "param.min"   ? &parameter.min
                             : key == "param.max"   ? &parameter.max
                                                    : nullptr;
        if (field == nullptr) {
            return false;
        }
        *field = std::move(value);
        return true;
    }

    // May be null; the reasons are then dropped.
    std::string* why_;
    SavedTaskList list_;
    std::vector<ConvertSetting> profiles_;
    size_t parameters_ = 0;
    // True once the newest profile has a parameter to fill.
    bool parameterOpen_ = false;
    // Tells about the newest task only, so it is read together with a test that there is one.
    bool taskHasProfile_ = false;
};

}  // namespace

// Works in two passes: the first gives each task the index of a profile, the second writes the
// text. The profiles are held as pointers into the tasks, which must therefore stay unchanged
// during the call.
std::string FormatTaskList(const std::vector<TaskListEntry>& entries, bool endedNormally) {
    // Every distinct profile once, before the tasks that name it by number.
    std::vector<const ConvertSetting*> profiles;
    std::vector<size_t> profileOf;
    profileOf.reserve(entries.size());
    for (const TaskListEntry& entry : entries) {
        // The current count stands for "not found" and is also the index the profile gets if it is
        // added below.
        size_t found = profiles.size();
        // With 20 profiles first is 4, so 19 down to 4 are compared. The test before the
        // subtraction keeps the unsigned result from wrapping when there are fewer than 16. A
        // match further back is missed and the profile is written twice, which costs space but
        // changes no task.
        const size_t first = profiles.size() > kProfileLookBack ? profiles.size() - kProfileLookBack : 0;
        for (size_t i = profiles.size(); i > first; --i) {
            if (SameProfile(*profiles[i - 1], entry.task->profile)) {
                found = i - 1;
                break;
            }
        }
        if (found == profiles.size()) {
            profiles.push_back(&entry.task->profile);
        }
        profileOf.push_back(found);
    }
    std::string out;
    // An estimate that saves reallocations: 10 tasks with 2 profiles reserve 12000 + 8000 + 64 =
    // 20064 bytes. A longer text still grows as needed.
    out.reserve(entries.size() * 1200 + profiles.size() * 4000 + 64);
    AppendLine(out, kMagic, NumberText(kTaskListVersion));
    AppendLine(out, "ended", endedNormally ? "1" : "0");
    for (const ConvertSetting* profile : profiles) {
        AppendProfile(out, *profile);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        AppendTask(out, entries[i], profileOf[i]);
    }
    // Lets the parser tell a whole list from one cut off between two lines.
    AppendLine(out, "end", NumberText(entries.size()));
    return out;
}

// After a successful parse it fills in the two fields that are not saved: the job's source path is
// the task's own path, and the duration text comes from the probed duration.
std::optional<SavedTaskList> ParseTaskList(std::string_view text, std::string* why) {
    TaskListParser parser(why);
    std::optional<SavedTaskList> list = parser.Parse(text);
    if (list) {
        for (SavedTask& saved : list->tasks) {
            saved.task.job.sourcePath = saved.task.path;
            // Microseconds become whole seconds with the fraction cut off: 90500000 gives 90. The
            // parser's limit on durations keeps the result at 315360000 or less, which fits an
            // int.
            saved.task.durationText = FormatDuration(static_cast<int>(saved.task.media.duration / 1000000.0));
        }
    }
    return list;
}

}  // namespace vidmill
