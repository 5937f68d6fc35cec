#pragma once

#include "catalogue/ConvertSetting.h"

#include <QStringList>
#include <cstdint>

namespace vidmill {

class LangMgr;

// What one drop-down list of the parameter panel shows for a profile.
struct ListFill {
    bool enabled = false;
    QStringList entries;
    int selected = -1;        // -1: nothing selected
    bool keepSelection = false;  // a mixed value: the list keeps what it showed
};

// The parameter of the panel's group and name; null when the profile lacks it.
const SubParameters* PanelParameter(const ConvertSetting& profile, const char* group, const char* name);

// The entries a list parameter shows: its display texts, or its values when it has
// none or when merging narrowed the values (then the texts no longer match them).
QStringList ShownSteps(const SubParameters& param);

// Frame size: the sizes ("0x0" as the text of "auto"), then "custom_frame_size...";
// a size not among them gets an entry of its own.
ListFill FrameSizeFill(const ConvertSetting& profile, const LangMgr& languages);
// Video quality: the five levels for "vb" (a value off the list gets an entry of its
// own), else the texts of "target".
ListFill VideoQualityFill(const ConvertSetting& profile, const LangMgr& languages);
ListFill AudioQualityFill(const ConvertSetting& profile, const LangMgr& languages);
// Splitting: "nosplit", the presets, the two custom entries, and the custom value
// when "t" or "fs" holds one.
ListFill SplitFill(const ConvertSetting& profile, const LangMgr& languages);

// The fixed entries of the split list before a custom value.
inline constexpr int kSplitCustomSize = 8;   // after "nosplit" and the seven presets
inline constexpr int kSplitCustomTime = 9;

// The five quality level keys, from the highest.
const char* const* QualityKeys();
inline constexpr int kQualityLevels = 5;

}  // namespace vidmill
