/*
 * Turns the choices of a run into edits of a profile's parameters, and the words for deinterlacing
 * and quality into numbers. ApplyChoices works in a set order, frame size, quality, split, then
 * named values, so a named value replaces what an earlier step wrote to the same parameter. It
 * stops at the first choice the profile cannot take; edits made before that stay in the profile,
 * so it should not be used after a false.
 */
#include "cli/ConvertChoices.h"

#include "catalogue/Catalogue.h"
#include "catalogue/Parameters.h"

#include <array>

namespace vidmill::cli {
namespace {

// The position is the level: "normal" gives 2, the index of the list entry that ApplyChoices then
// selects.
constexpr std::array<const char*, 5> kQualityNames{"highest", "higher", "normal", "lower", "lowest"};

bool HasKey(const ConvertSetting& profile, const std::string& key) {
    for (const SubParameters& param : profile.parameters) {
        if (param.key == key) {
            return true;
        }
    }
    return false;
}

// The parameters a --set can name: "name" when the key is the same, "name (key)"
// otherwise.
std::string NamesOf(const ConvertSetting& profile) {
    std::string names;
    for (const SubParameters& param : profile.parameters) {
        // Parameters without a key are left out because SettableParameter never matches them.
        if (!param.key.empty()) {
            names += (names.empty() ? "" : ", ") + param.name + (param.name == param.key ? "" : " (" + param.key + ")");
        }
    }
    return names.empty() ? "none" : names;
}

// The parameter a --set names: the first with that transcoder key, else the first with
// that name (the video-quality list is named "vb" whatever its key: crf, qscale).
SubParameters* SettableParameter(ConvertSetting& profile, const std::string& name) {
    // The whole list is searched by key before names are tried, so a key match further down wins
    // over an earlier name match.
    for (SubParameters& param : profile.parameters) {
        if (!param.key.empty() && param.key == name) {
            return &param;
        }
    }
    for (SubParameters& param : profile.parameters) {
        if (!param.key.empty() && param.name == name) {
            return &param;
        }
    }
    return nullptr;
}

bool ApplySplit(const ConvertChoices& choices, ConvertSetting& profile, std::string& error) {
    if (!choices.splitMegabytes && !choices.splitMinutes) {
        return true;
    }
    // With both limits given, the size wins and the minutes are ignored.
    const char* needed = choices.splitMegabytes ? "fs" : "t";
    if (!HasKey(profile, needed)) {
        error = std::string("the profile cannot split ") + (choices.splitMegabytes ? "by size" : "by time");
        return false;
    }
    if (choices.splitMegabytes) {
        // A profile without the other limit has nothing to empty, so the result is not checked.
        SetParameterByKey(profile, "t", "");
        // 700 megabytes are written as 734003200.
        SetParameterByKey(profile, "fs", std::to_string(*choices.splitMegabytes * 1048576));
    } else {
        SetParameterByKey(profile, "fs", "");
        SetParameterByKey(profile, "t", std::to_string(*choices.splitMinutes * 60));
    }
    return true;
}

}  // namespace

std::optional<int> DeinterlaceChoice(const std::string& text) {
    if (text == "auto") {
        return -1;
    }
    if (text == "off" || text == "0") {
        return 0;
    }
    if (text == "on" || text == "1") {
        return 1;
    }
    return std::nullopt;
}

std::optional<int> QualityLevel(const std::string& name) {
    for (size_t i = 0; i < kQualityNames.size(); ++i) {
        if (name == kQualityNames[i]) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

bool ApplyChoices(const ConvertChoices& choices, ConvertSetting& profile, std::string& error) {
    if (choices.size) {
        SubParameters size;
        if (!FindParameter(profile, "video", "s", size)) {
            error = "the profile has no frame size to choose";
            return false;
        }
        SetParameterByKey(profile, "s", *choices.size);
    }
    if (choices.quality) {
        const bool video = HasKey(profile, "vb");
        const bool audio = HasKey(profile, "ab");
        if (!video && !audio) {
            error = "the profile has no quality levels to choose";
            return false;
        }
        // Either list may be missing or too short for the level; it is then left alone, and the
        // other one still takes it.
        SetListParameterByIndex(profile, "vb", *choices.quality);
        SetListParameterByIndex(profile, "ab", *choices.quality);
    }
    if (!ApplySplit(choices, profile, error)) {
        return false;
    }
    // Values go in as listed, so the last one for a repeated name stays.
    for (const auto& [name, value] : choices.values) {
        SubParameters* param = SettableParameter(profile, name);
        if (param == nullptr) {
            error = "the profile has no parameter \"" + name + "\" (it has: " + NamesOf(profile) + ")";
            return false;
        }
        SetValueClamped(*param, value);
    }
    return true;
}

}  // namespace vidmill::cli
