#include "catalogue/Parameters.h"

#include "catalogue/QualityModel.h"
#include "i18n/AsciiCase.h"
#include "i18n/NumberText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace vidmill {

namespace {

// The first parameter with the key (const or not, as the profile is).
template <typename Profile>
auto FindByKey(Profile& profile, std::string_view key) -> decltype(&profile.parameters.front()) {
    for (auto& param : profile.parameters) {
        if (param.key == key) {
            return &param;
        }
    }
    return nullptr;
}

// The first parameter with the key, failing that the first whose name is the key. A
// constant-quality profile keeps its video-quality list under the name "vb" with the
// encoder's quality option as key ("crf", "qscale"), so choosing a video quality level
// by "vb" reaches that list too.
template <typename Profile>
auto FindByKeyOrName(Profile& profile, std::string_view key) -> decltype(&profile.parameters.front()) {
    if (auto* param = FindByKey(profile, key)) {
        return param;
    }
    for (auto& param : profile.parameters) {
        if (param.name == key) {
            return &param;
        }
    }
    return nullptr;
}

// The quality lists are chosen by level (position), whatever values they hold.
bool IsQualityList(const SubParameters& param) {
    return param.name == "vb" || param.name == "ab" || param.name == "target";
}

const SubParameters* FindByGroupName(const ConvertSetting& profile, std::string_view group, std::string_view name) {
    for (const SubParameters& param : profile.parameters) {
        if (param.group == group && param.name == name) {
            return &param;
        }
    }
    return nullptr;
}

}  // namespace

bool ParseSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) {
        return false;
    }
    width = ParseIntPrefix(text.substr(0, x));
    height = ParseIntPrefix(text.substr(x + 1));
    return width > 0 && height > 0;
}

void SetValueClamped(SubParameters& param, std::string_view text) {
    if (text.empty()) {
        param.value.clear();
        return;
    }
    char buffer[64];
    if (EqualsIgnoreCase(param.type, "integer")) {
        int value = ParseIntPrefix(text);
        if (!param.min.empty()) {
            value = std::max(value, ParseIntPrefix(param.min));
        }
        if (!param.max.empty()) {
            value = std::min(value, ParseIntPrefix(param.max));
        }
        std::snprintf(buffer, sizeof buffer, "%d", value);
        param.value = buffer;
    } else if (EqualsIgnoreCase(param.type, "float")) {
        float value = static_cast<float>(ParseDouble(text));
        if (!param.min.empty() && value < ParseDouble(param.min)) {
            value = static_cast<float>(ParseDouble(param.min));
        }
        if (!param.max.empty() && value > ParseDouble(param.max)) {
            value = static_cast<float>(ParseDouble(param.max));
        }
        param.value = FormatFixed(value);
    } else {
        param.value = text;
    }
}

bool SetParameterByKey(ConvertSetting& profile, std::string_view key, std::string_view text) {
    SubParameters* param = FindByKey(profile, key);
    if (param == nullptr) {
        return false;
    }
    SetValueClamped(*param, text);
    return true;
}

bool SetListParameterByIndex(ConvertSetting& profile, std::string_view key, int index) {
    SubParameters* param = FindByKeyOrName(profile, key);
    if (param == nullptr) {
        return false;
    }
    if (param->type == "list" && index >= 0 && static_cast<size_t>(index) < param->stepList.size()) {
        param->value = param->stepList[static_cast<size_t>(index)];
    }
    return true;
}

int IndexOfValue(const std::vector<std::string>& list, std::string_view text) {
    const auto found = std::find(list.begin(), list.end(), text);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

void ReconcileProfiles(ConvertSetting& shown, const ConvertSetting& other) {
    std::vector<SubParameters>& params = shown.parameters;
    for (auto it = params.begin(); it != params.end();) {
        const SubParameters* match = FindByKey(other, it->key);
        if (match == nullptr && IsQualityList(*it)) {
            match = FindByKeyOrName(other, it->name);  // a bit-rate list and a quality list
        }
        if (match == nullptr) {
            it = params.erase(it);  // the panel cannot change what not every task has
            continue;
        }
        SubParameters& s = *it;
        if (IsQualityList(s)) {
            // Quality levels are compared by position: the same level keeps its value.
            const int mine = IndexOfValue(s.stepList, s.value);
            if (mine == -1 || mine != IndexOfValue(match->stepList, match->value)) {
                s.value.clear();
            }
        } else {
            if (s.type == "list") {
                std::vector<std::string> common;
                for (const std::string& step : s.stepList) {
                    if (IndexOfValue(match->stepList, step) != -1) {
                        common.push_back(step);
                    }
                }
                s.stepList = std::move(common);
            }
            if (s.value != match->value) {
                s.value.clear();
            }
        }
        ++it;
    }
}

std::int64_t EstimateOutputSize(const ConvertSetting& profile, std::int64_t durationMicroseconds, int sourceWidth,
                                int sourceHeight, double frameRate, const CopiedRates& copied) {
    const double seconds = static_cast<double>(durationMicroseconds) / 1000000.0;
    // The picture that will be encoded: the requested frame size, else the source's.
    int width = sourceWidth;
    int height = sourceHeight;
    if (const SubParameters* size = FindByGroupName(profile, "video", "s")) {
        int w = 0;
        int h = 0;
        if (ParseSize(size->value, w, h)) {
            width = w;
            height = h;
        }
    }
    const SubParameters* vn = FindByKey(profile, "vn");
    const bool videoOff = vn != nullptr && ParseIntPrefix(vn->value) != 0;
    const bool hasPicture = !videoOff && width > 0 && height > 0;
    std::int64_t video = 0;
    std::int64_t audio = 0;
    const SubParameters* vb = FindByGroupName(profile, "video", "vb");
    if (vb != nullptr && vb->key == "vb") {
        video = static_cast<std::int64_t>(ParseIntPrefix(vb->value)) * 1000;
    } else if (vb != nullptr && hasPicture) {
        // A quality level instead of a bit rate: the encoder's bits-per-pixel model,
        // else the rough estimate below.
        const SubParameters* vcodec = FindByKey(profile, "vcodec");
        const std::optional<double> rate =
            ConstantQualityBitRate(vcodec != nullptr ? vcodec->value : "", vb->key,
                                   ParseIntPrefix(vb->value), width, height, frameRate);
        video = rate ? static_cast<std::int64_t>(*rate) : static_cast<std::int64_t>(width) * height * 3;
    } else if (const SubParameters* target = FindByGroupName(profile, "normal", "target")) {
        audio = 224000;
        video = 1150000;
        if (target->value.find("-svcd", 1) != std::string::npos) {
            video = 2040000;
        } else if (target->value.find("-dvd", 1) != std::string::npos) {
            video = 6000000;
            audio = 448000;
        }
    } else if (hasPicture) {
        // No bit rate in the profile: 3 bits per pixel and second, about 0.12 bits per
        // pixel at 25 frames per second, typical of the MPEG-4 and H.264 profiles. A
        // profile that disables video ("vn" non-zero) or a source without a picture
        // contributes no video.
        video = static_cast<std::int64_t>(width) * height * 3;
    }
    if (const SubParameters* ab = FindByGroupName(profile, "audio", "ab")) {
        audio = static_cast<std::int64_t>(ParseIntPrefix(ab->value)) * 1000;
    }
    video = copied.video > 0 ? copied.video : video;
    audio = copied.audio > 0 ? copied.audio : audio;
    const std::int64_t total = video + audio + 100;
    // The factor is the single-precision 1.1 (1.100000023841858), as the column has always shown.
    const double factor = static_cast<double>(1.1f);
    return static_cast<std::int64_t>(static_cast<double>(total) * seconds * factor * 0.125) + 204800;
}

}  // namespace vidmill
