/*
 * Works out what the parameter panel's lists show for a profile, without touching any widget. Each
 * fill function looks up its parameter, adds the fixed entries in a set order and derives the
 * selected index from the current value. An index into a parameter's step list doubles as an index
 * into the entries, so entries that are not steps come after the steps. A value that matches no
 * step is appended as a custom entry and selected, except for "target".
 */
#include "ParamLists.h"

#include "catalogue/Parameters.h"
#include "catalogue/SplitPresets.h"
#include "controls/LangText.h"

namespace vidmill {

namespace {

// The order matters: an index found in a parameter's step list selects the level at the same place
// here.
constexpr const char* kQualityKeys[kQualityLevels] = {"highest", "higher", "normal", "lower", "lowest"};
constexpr std::int64_t kMebibyte = 1048576;
constexpr std::int64_t kGibibyte = 1073741824;

QString Ellipsis(const LangMgr& languages, const char* key) { return LangText(languages, key) + QStringLiteral("..."); }

// A split amount as a task uses it: whole numbers plain, parts to three decimals
// ("0.5" rather than a "0" that would read as no split).
QString AmountText(double amount) {
    QString text = QString::number(amount, 'f', 3);
    // The decimals are always there at first, so the loop stops at the point: 30 goes from
    // "30.000" to "30." and then "30", and 0.5 becomes "0.5".
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

QString CustomEntry(const LangMgr& languages, const char* key, const QString& value) {
    return LangText(languages, key) + QStringLiteral(" - (") + value + QLatin1Char(')');
}

ListFill QualityLevels(const SubParameters& param, const char* customKey, const LangMgr& languages) {
    ListFill fill;
    fill.enabled = true;
    for (const char* key : kQualityKeys) {
        fill.entries << LangText(languages, key);
    }
    // An empty value stands for a mixed one, so nothing is selected and the list is told to keep
    // what it showed.
    if (param.value.empty()) {
        fill.keepSelection = true;
        return fill;
    }
    // The second value of the step list selects entry 1, "higher". A value not in the list takes
    // the entry appended after the five levels, index 5.
    fill.selected = IndexOfValue(param.stepList, param.value);
    if (fill.selected < 0) {
        // Bit rates are kbit/s here: the custom entry shows the value as it stands.
        fill.entries << CustomEntry(languages, customKey, QString::number(std::atoi(param.value.c_str())));
        fill.selected = static_cast<int>(fill.entries.size()) - 1;
    }
    return fill;
}

}  // namespace

const char* const* QualityKeys() { return kQualityKeys; }

// The pointer leads into the profile's own parameters, so it is valid only while the profile lives
// and that list is unchanged.
const SubParameters* PanelParameter(const ConvertSetting& profile, const char* group, const char* name) {
    for (const SubParameters& param : profile.parameters) {
        if (param.group == group && param.name == name) {
            return &param;
        }
    }
    return nullptr;
}

QStringList ShownSteps(const SubParameters& param) {
    // Texts are used only when they pair up one to one with the values, so an index into the step
    // list fits the result either way.
    const bool texts = !param.displayList.empty() && param.displayList.size() == param.stepList.size();
    QStringList entries;
    for (const std::string& entry : texts ? param.displayList : param.stepList) {
        entries << QString::fromStdString(entry);
    }
    return entries;
}

ListFill FrameSizeFill(const ConvertSetting& profile, const LangMgr& languages) {
    ListFill fill;
    const SubParameters* size = PanelParameter(profile, "video", "s");
    if (size == nullptr) {
        return fill;
    }
    fill.enabled = true;
    for (const QString& entry : ShownSteps(*size)) {
        fill.entries << (entry == QLatin1String("0x0") ? LangText(languages, "auto") : entry);
    }
    // Placed after the sizes so that their indexes still match the step list. With three sizes
    // this is entry 3, and a custom size becomes entry 4.
    fill.entries << Ellipsis(languages, "custom_frame_size");
    if (size->value.empty()) {
        return fill;
    }
    fill.selected = IndexOfValue(size->stepList, size->value);
    if (fill.selected < 0) {
        fill.entries << CustomEntry(languages, "custom_frame_size", QString::fromStdString(size->value));
        fill.selected = static_cast<int>(fill.entries.size()) - 1;
    }
    return fill;
}

ListFill VideoQualityFill(const ConvertSetting& profile, const LangMgr& languages) {
    // "vb" wins when a profile has both parameters.
    if (const SubParameters* vb = PanelParameter(profile, "video", "vb")) {
        return QualityLevels(*vb, "custom_video_quality", languages);
    }
    ListFill fill;
    if (const SubParameters* target = PanelParameter(profile, "normal", "target")) {
        fill.enabled = true;
        fill.entries = ShownSteps(*target);
        // No custom entry is added here, unlike for "vb".
        fill.selected = IndexOfValue(target->stepList, target->value);
    }
    return fill;
}

ListFill AudioQualityFill(const ConvertSetting& profile, const LangMgr& languages) {
    const SubParameters* ab = PanelParameter(profile, "audio", "ab");
    // Without the parameter the list is disabled and empty.
    return ab == nullptr ? ListFill{} : QualityLevels(*ab, "custom_audio_quality", languages);
}

ListFill SplitFill(const ConvertSetting& profile, const LangMgr& languages) {
    ListFill fill;
    const SubParameters* time = PanelParameter(profile, "normal", "t");
    const SubParameters* size = PanelParameter(profile, "normal", "fs");
    // The entries are filled in even when the profile can't split, so a disabled list still shows
    // "nosplit".
    fill.enabled = time != nullptr || size != nullptr;
    fill.entries << LangText(languages, "nosplit");
    for (const SplitPreset& preset : SplitPresets()) {
        fill.entries << QString::fromLatin1(preset.label);
    }
    fill.entries << Ellipsis(languages, "custom_size") << Ellipsis(languages, "custom_time");
    fill.selected = 0;
    // The time is looked at first; when it holds a value, the size is not considered.
    if (time != nullptr && !time->value.empty()) {
        // The parameter is in seconds and the list shows minutes: 90 becomes "1.5".
        const double minutes = static_cast<double>(std::atoll(time->value.c_str())) / 60.0;
        fill.entries << QStringLiteral("%1 - %2 %3")
                            .arg(LangText(languages, "custom_time"))
                            .arg(AmountText(minutes))
                            .arg(LangText(languages, "customsplit_time_size"));
        fill.selected = static_cast<int>(fill.entries.size()) - 1;
        return fill;
    }
    if (size == nullptr || size->value.empty()) {
        return fill;
    }
    const std::int64_t bytes = std::atoll(size->value.c_str());
    // Zero bytes means no split, which entry 0 already shows.
    if (bytes == 0) {
        return fill;
    }
    const auto presets = SplitPresets();
    for (size_t i = 0; i < presets.size(); ++i) {
        if (presets[i].bytes == bytes) {
            // Entry 0 is "nosplit", so the presets start at 1. Only an exact byte count matches.
            fill.selected = static_cast<int>(i) + 1;
            return fill;
        }
    }
    const QString custom = LangText(languages, "custom_size");
    // A size typed in megabytes shows as typed; other sizes above 1 GiB in gigabytes.
    const bool megabytes = bytes <= kGibibyte || bytes % kMebibyte == 0;
    fill.entries << (megabytes
                         ? QStringLiteral("%1 - %2 MB").arg(custom).arg(AmountText(static_cast<double>(bytes) / kMebibyte))
                         : QStringLiteral("%1 - %2 GB").arg(custom).arg(static_cast<double>(bytes) / kGibibyte, 0, 'f', 1));
    fill.selected = static_cast<int>(fill.entries.size()) - 1;
    return fill;
}

}  // namespace vidmill
