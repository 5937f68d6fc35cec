/*
 * Turns the arguments of a convert command into a ConvertOptions, or stops at the first bad one
 * with the reason in error. ArgumentReader hands the arguments out in order, ParseConvertOptions
 * sorts them into inputs, plain switches and options with a value, and ApplyOption checks a value
 * and stores it. A repeated option overwrites its earlier value, while inputs and --set parameters
 * pile up in the order given. On false the options may be partly filled, so they are meant to be
 * used only after true.
 */
#include "cli/ConvertOptions.h"

#include "catalogue/FrameSizes.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vidmill::cli {
namespace {

// A whole number from min to max, the whole text.
std::optional<std::int64_t> WholeNumber(std::string_view text, std::int64_t min, std::int64_t max) {
    std::int64_t value = 0;
    // from_chars accepts no leading space or plus sign and reports empty text and overflow as
    // errors. Comparing end with the end of the text refuses leftovers, so "12k" fails although 12
    // was read.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

// "auto" for the source's size, "WxH" (1 to 65535 each) or a size name such as "hd720".
std::optional<std::string> FrameSize(const std::string& text) {
    if (text == "auto") {
        return "0x0";
    }
    int width = 0;
    int height = 0;
    if (AbbreviationToSize(text, width, height)) {
        return std::to_string(width) + "x" + std::to_string(height);
    }
    // The split is at the first x, so "640x480x2" leaves "480x2" as the height, which WholeNumber
    // refuses. The result is rebuilt from the numbers, so "0640X0480" comes out as "640x480".
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const auto w = WholeNumber(std::string_view(text).substr(0, x), 1, 65535);
    const auto h = WholeNumber(std::string_view(text).substr(x + 1), 1, 65535);
    if (!w || !h) {
        return std::nullopt;
    }
    return std::to_string(*w) + "x" + std::to_string(*h);
}

class ArgumentReader {
public:
    explicit ArgumentReader(std::span<char* const> args) : args_(args) {}

    bool Done() const { return next_ >= args_.size(); }
    // Call only while Done() is false, as the index is not checked here.
    std::string Take() { return args_[next_++]; }
    // The value of an option given as "--name=value" or "--name value".
    bool Value(const std::string& name, const std::string& inline_value, bool has_inline, std::string& value,
               std::string& error) {
        // A flag of its own tells "--output=" (an empty value) from "--output" (the value is the
        // next argument).
        if (has_inline) {
            value = inline_value;
            return true;
        }
        if (Done()) {
            error = name + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like, so a "--" right after --output is its
        // value and does not end the options.
        value = Take();
        return true;
    }

private:
    std::span<char* const> args_;
    size_t next_ = 0;
};

// A name without a branch here changes nothing and still returns true, so a name added to
// TakesValue needs its branch here too.
bool ApplyOption(const std::string& name, const std::string& value, ConvertOptions& options, std::string& error) {
    ConvertChoices& choices = options.choices;
    if (name == "--profile") {
        options.profile = value;
    } else if (name == "--output") {
        options.output = value;
    } else if (name == "--set") {
        // Only the first equals sign splits: "a=b=c" sets a to "b=c" and "vb=" sets an empty text,
        // but "=3" is refused.
        const size_t equals = value.find('=');
        if (equals == 0 || equals == std::string::npos) {
            error = "--set needs NAME=VALUE, not \"" + value + "\"";
            return false;
        }
        const std::string key = value.substr(0, equals);
        const std::string setting = value.substr(equals + 1);
        if (key == "deinterlace") {
            // A choice for every source with a picture rather than a profile's parameter.
            return ApplyOption("--deinterlace", setting, options, error);
        }
        choices.values.emplace_back(key, setting);
    } else if (name == "--deinterlace") {
        const std::optional<int> choice = DeinterlaceChoice(value);
        if (!choice) {
            error = "--deinterlace is one of auto, on, off; not \"" + value + "\"";
            return false;
        }
        choices.deinterlace = *choice;
    } else if (name == "--size") {
        choices.size = FrameSize(value);
        if (!choices.size) {
            error = "--size needs WxH (1 to 65535 each), a size name such as hd720, or auto; not \"" + value + "\"";
            return false;
        }
    } else if (name == "--quality") {
        choices.quality = QualityLevel(value);
        if (!choices.quality) {
            error = "--quality is one of highest, higher, normal, lower, lowest; not \"" + value + "\"";
            return false;
        }
    } else if (name == "--split-size" || name == "--split-time") {
        const auto number = WholeNumber(value, 1, 1000000);
        if (!number) {
            error = name + " needs a whole number above 0, not \"" + value + "\"";
            return false;
        }
        (name == "--split-size" ? choices.splitMegabytes : choices.splitMinutes) = number;
    } else if (name == "--subtitle") {
        // 0 is auto, 1 is none and 2 is a file, so a file that is itself called auto has to be
        // given as "./auto". The path is emptied for 0 and 1, so a later "--subtitle none" drops a
        // file named earlier.
        choices.subtitleChoice = value == "auto" ? 0 : value == "none" ? 1 : 2;
        choices.subtitlePath = choices.subtitleChoice == 2 ? value : "";
        // With an error_code is_regular_file does not throw; a path that cannot be examined counts
        // as no file.
        std::error_code ignored;
        if (choices.subtitleChoice == 2 && !std::filesystem::is_regular_file(value, ignored)) {
            error = "--subtitle: no subtitle file \"" + value + "\"";
            return false;
        }
    } else if (name == "--max-tasks") {
        const auto number = WholeNumber(value, 1, 64);
        if (!number) {
            error = "--max-tasks needs a whole number from 1 to 64, not \"" + value + "\"";
            return false;
        }
        // The range check makes the cast lossless, and refusing 0 leaves that value free to mean
        // the settings' max_tasks.
        options.maxTasks = static_cast<int>(*number);
    }
    return true;
}

// Switches such as --stretch are not listed, so "--stretch=1" ends as an unknown option.
bool TakesValue(const std::string& name) {
    for (const char* option : {"--profile", "--output", "--set", "--deinterlace", "--size", "--quality", "--split-size",
                               "--split-time", "--subtitle", "--max-tasks"}) {
        if (name == option) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseConvertOptions(std::span<char* const> args, ConvertOptions& options, std::string& error) {
    ArgumentReader reader(args);
    bool files_only = false;
    while (!reader.Done()) {
        const std::string arg = reader.Take();
        // A single dash does not make an option: "-a.wav" is an input.
        if (files_only || !arg.starts_with("--")) {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            files_only = true;
            continue;
        }
        if (arg == "--stretch") {
            options.choices.stretch = true;
            continue;
        }
        if (arg == "--copy" || arg == "--no-copy") {
            options.choices.copyStreams = arg == "--copy";
            continue;
        }
        if (arg == "--skip-existing") {
            options.skipExisting = true;
            continue;
        }
        // Cutting at the first equals sign turns "--set=vb=3" into the name --set and the value
        // "vb=3". Without one, substr with npos keeps the whole argument as the name.
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (!TakesValue(name)) {
            error = "unknown option " + name;
            return false;
        }
        std::string value;
        // Value has to come first, as it fills the value that ApplyOption reads; whichever of them
        // fails has already set error.
        if (!reader.Value(name, equals == std::string::npos ? "" : arg.substr(equals + 1), equals != std::string::npos,
                          value, error) ||
            !ApplyOption(name, value, options, error)) {
            return false;
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (options.choices.splitMegabytes && options.choices.splitMinutes) {
        error = "--split-size and --split-time cannot be used together";
        return false;
    }
    if (options.inputs.empty()) {
        error = "convert needs at least one file or folder";
        return false;
    }
    return true;
}

}  // namespace vidmill::cli
