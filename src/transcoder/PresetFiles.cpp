/*
 * Finds a preset file by name and applies its key=value lines to the staging area as if they had
 * been given as options. The lookup tries fixed folders first and the name as a path last. Codec
 * keys go to the codec handlers and other keys to the generic option setter. A missing file, a
 * malformed line or a rejected option aborts the parse.
 */
#include "transcoder/GenericOptions.h"
#include "transcoder/OptionHandlers.h"
#include "transcoder/Presets.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

// Preset files for -apre, -vpre and -spre.
namespace vidmill {
namespace {

constexpr size_t kMaxLine = 999;

const std::string& ForcedCodecName(const OptionStaging& s, AVMediaType type) {
    return type == AVMEDIA_TYPE_AUDIO   ? s.audio_codec_name
           : type == AVMEDIA_TYPE_VIDEO ? s.video_codec_name
                                        : s.subtitle_codec_name;
}

// The cast is needed because isalpha is undefined for negative char values. A name such as "hq" is
// not a path and is looked up in the base folders only.
bool IsPath(const std::string& preset) {
    return preset.rfind("./", 0) == 0 || preset.rfind("/", 0) == 0 ||
           (preset.size() >= 2 && std::isalpha(static_cast<unsigned char>(preset[0])) != 0 && preset[1] == ':');
}

// The first readable file among the base folders and both name patterns,
// then the preset name itself when it is a path.
std::optional<std::string> FindPresetFile(const OptionStaging& s, AVMediaType type, const std::string& preset) {
    const char* home = std::getenv("HOME");
    const std::string codec_name = ForcedCodecName(s, type);
    std::vector<std::string> bases;
    if (home != nullptr) {
        bases.push_back(std::string(home) + "/.ffmpeg");
    }
    bases.emplace_back("/usr/local/share/ffmpeg");
    for (const std::string& base : bases) {
        // With HOME=/home/u, codec "libx264" and preset "hq", the order is
        // /home/u/.ffmpeg/hq.ffpreset, /home/u/.ffmpeg/libx264-hq.ffpreset, then the same two
        // names in the shared folder.
        std::vector<std::string> names{base + "/" + preset + ".ffpreset"};
        if (!codec_name.empty()) {
            names.push_back(base + "/" + codec_name + "-" + preset + ".ffpreset");
        }
        for (const std::string& name : names) {
            if (std::ifstream(name).is_open()) {
                return name;
            }
        }
    }
    if (IsPath(preset) && std::ifstream(preset).is_open()) {
        return preset;
    }
    return std::nullopt;
}

}  // namespace

void ApplyPresetFile(OptionStaging& s, AVMediaType type, const std::string& preset) {
    std::optional<std::string> filename;
    // With files disallowed nothing is searched, and every preset is reported as not found.
    if (s.allow_files) {
        filename = FindPresetFile(s, type, preset);
    }
    if (!filename) {
        AbortWithMessage(s, "File for preset '" + preset + "' not found\n");
    }
    std::ifstream in(*filename);
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends keep the '\r' after getline; left in place it would become
        // part of the value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;  // blank lines are skipped like the white space between lines
        }
        // Only a '#' in the first column starts a comment.
        if (line[0] == '#') {
            continue;
        }
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". Blanks around either
        // part are kept.
        const size_t eq = line.find('=');
        // Key and value must both be non-empty; 999 characters still pass, 1000 do not.
        if (line.size() > kMaxLine || eq == std::string::npos || eq == 0 || eq + 1 == line.size()) {
            AbortWithMessage(s, *filename + ": Invalid syntax: '" + line + "'\n");
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        // The codec keys work whatever the type, which only steers the file lookup. Lines take
        // effect one by one, so those before a bad line have already been applied when the abort
        // comes.
        if (key == "acodec") {
            handlers::AudioCodec(s, value);
        } else if (key == "vcodec") {
            handlers::VideoCodec(s, value);
        } else if (key == "scodec") {
            handlers::SubtitleCodec(s, value);
        } else if (SetGenericOption(s, key.c_str(), value) < 0) {
            AbortWithMessage(s, *filename + ": Invalid option or argument: '" + line + "', parsed as '" + key +
                                    "' = '" + value + "'\n");
        }
    }
}

}  // namespace vidmill
