#include "Settings.h"

#include "DamagedFile.h"
#include "Log.h"
#include "ProcessFlags.h"
#include "SettingRules.h"
#include "UserFolders.h"
#include "i18n/LangMgr.h"
#include "i18n/SaveLock.h"

#include <array>
#include <type_traits>
#include <variant>

namespace vidmill {

namespace {

// The pointer type held by the variant also serves as the key's type: std::visit picks the
// matching reader and writer from it, so the tables need no separate type column.
template <typename Block>
using Field = std::variant<bool Block::*, int Block::*, std::string Block::*, IntRect Block::*>;

// An entry without a rule gets the default SettingRule, which admits every int and every text.
// Bools and rectangles do not consult the rule.
template <typename Block>
struct Key {
    const char* name;
    Field<Block> field;
    SettingRule rule{};
};

// The ranges are those of the options dialog, the player and the menus.
const std::array<Key<AppSettings>, 19> kAppKeys{{
    {"showmenu", &AppSettings::showmenu},
    {"autoupdate", &AppSettings::autoupdate},
    {"istray", &AppSettings::istray},
    {"snap_path", &AppSettings::snap_path, {.text = TextRule::kAbsolutePath}},
    {"background", &AppSettings::background},
    {"del_uncompleted", &AppSettings::del_uncompleted},
    {"deinterlace", &AppSettings::deinterlace},
    {"copy_streams", &AppSettings::copy_streams},
    {"action_completed", &AppSettings::action_completed, {.min = 0, .max = 2}},
    {"max_tasks", &AppSettings::max_tasks, {.min = 1, .max = 9}},
    {"voice_enable", &AppSettings::voice_enable},
    {"voice_volume", &AppSettings::voice_volume, {.min = 0, .max = 100}},
    {"skinstyle", &AppSettings::skinstyle, {.text = TextRule::kLook}},
    {"skincolor", &AppSettings::skincolor, {.min = 0, .max = 8}},
    {"language", &AppSettings::language, {.text = TextRule::kNotEmpty}},
    {"output_path", &AppSettings::output_path, {.text = TextRule::kAbsolutePath}},
    {"param_sel", &AppSettings::param_sel, {.text = TextRule::kNotEmpty}},
    {"mainwndpos", &AppSettings::mainwndpos},
    {"mainwndstate", &AppSettings::mainwndstate, {.min = 0, .max = 1}},
}};

// The table entry, the skip in ReadSection and the separate read in LoadSettings must all mean the
// same key, hence one constant.
constexpr const char* kVersionKey = "curversion";

// lastupdate holds the low 32 bits of a time, so every int is one; updatetype has no
// user and keeps any non-negative number.
const std::array<Key<UpdateSettings>, 7> kUpdateKeys{{
    {"updatemethod", &UpdateSettings::updatemethod, {.min = 0, .max = 2}},
    {kVersionKey, &UpdateSettings::curversion},
    {"updatetype", &UpdateSettings::updatetype, {.min = 0}},
    {"lastupdate", &UpdateSettings::lastupdate},
    {"updatefile", &UpdateSettings::updatefile, {.text = TextRule::kPackageName}},
    {"updatever", &UpdateSettings::updatever, {.text = TextRule::kVersion}},
    {"updateserver", &UpdateSettings::updateserver, {.text = TextRule::kWebAddress}},
}};

// Values put in place of ones outside their rule: the defaults, except the repairs the
// program has always made to the look, the tint and the language.
void FallbackValues(AppSettings& app, UpdateSettings& update) {
    // The reset has to come first: run after the assignments, it would put back "simple", 4 and
    // the locale's language.
    ResetSettings(app, update);
    app.skinstyle = "normal";
    app.skincolor = 0;
    app.language = "English";
}

// The branch is chosen at compile time from the member's type; the last one serves IntRect, the
// only other type a Field can point to.
template <typename T>
std::optional<T> ReadValue(std::string_view text, const SettingRule& rule) {
    if constexpr (std::is_same_v<T, bool>) {
        return ReadBoolSetting(text);
    } else if constexpr (std::is_same_v<T, int>) {
        return ReadIntSetting(text, rule);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadTextSetting(text, rule);
    } else {
        return ReadRectSetting(text);
    }
}

// A value for the log: a garbage value may be long.
std::string Quoted(std::string_view text) {
    // The limit counts bytes: a value of 81 bytes is logged as its first 80 followed by "...".
    constexpr size_t kShown = 80;
    return text.size() > kShown ? std::string(text.substr(0, kShown)) + "..." : std::string(text);
}

// A key missing from the section leaves the member of block as it was; fallback is used only for a
// key that is present with a value its rule refuses.
template <typename Block, size_t N>
void ReadSection(XmlDocument& doc, XmlNode section, const std::array<Key<Block>, N>& keys, Block& block,
                 const Block& fallback, std::string_view skip = {}) {
    for (const Key<Block>& key : keys) {
        std::string text;
        // Comparing with a string_view compares characters, not pointers. The default empty skip
        // matches no key in the tables.
        if (key.name == skip || !XmlDocument::GetNodeText(doc.SelectNode(section, key.name), text)) {
            continue;
        }
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(block.*member)>;
                if (std::optional<T> value = ReadValue<T>(text, key.rule)) {
                    block.*member = std::move(*value);
                } else {
                    block.*member = fallback.*member;
                    WriteLog("Settings: %s holds \"%s\", not a value the program stores; the default is used.\n",
                             key.name, Quoted(text).c_str());
                }
            },
            key.field);
    }
}

// Writes every key, or with loaded only those the program changed and those the file
// lacks or holds an unusable value for: another program's changes to the rest stay.
template <typename Block, size_t N>
void WriteSection(XmlDocument& doc, XmlNode section, const std::array<Key<Block>, N>& keys, const Block& block,
                  const Block* loaded) {
    for (const Key<Block>& key : keys) {
        // block is const here, so T must lose the const along with the reference; ReadValue would
        // otherwise match none of its scalar branches.
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(block.*member)>;
                std::string text;
                // A key is left alone only when all three tests hold. With max_tasks loaded as 3
                // and still 3, a file that now holds 5 keeps its 5, but one that holds 12 fails
                // the range 1 to 9 and gets 3 written.
                if (loaded != nullptr && block.*member == loaded->*member &&
                    XmlDocument::GetNodeText(doc.SelectNode(section, key.name), text) &&
                    ReadValue<T>(text, key.rule)) {
                    return;
                }
                if constexpr (std::is_same_v<T, bool>) {
                    doc.WriteChildBool(section, key.name, block.*member);
                } else if constexpr (std::is_same_v<T, int>) {
                    doc.WriteChildInt(section, key.name, block.*member);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    doc.WriteChildText(section, key.name, block.*member);
                } else {
                    doc.WriteChildRect(section, key.name, block.*member);
                }
            },
            key.field);
    }
}

}  // namespace

// Both folders start out the same, so DefaultVideoFolder is asked once. The struct defaults must
// be assigned before the folders and the language, which they would otherwise clear.
void ResetSettings(AppSettings& app, UpdateSettings& update) {
    app = AppSettings{};
    app.snap_path = DefaultVideoFolder();
    app.output_path = app.snap_path;
    app.language = LangMgr::DefaultLanguageName();
    update = UpdateSettings{};
}

SettingsFileState LoadSettings(const std::filesystem::path& file, AppSettings& app, UpdateSettings& update,
                               LoadedSettings* loaded) {
    // Filled before the file is read, so that the early returns below also leave a usable
    // snapshot: the values the caller passed in.
    if (loaded != nullptr) {
        *loaded = {app, update};
    }
    XmlDocument doc;
    // The damaged, missing and empty cases return before the process-wide copies are stored, so
    // g_maxTasks and g_background keep what they held.
    switch (doc.Read(file)) {
    case XmlDocument::ReadResult::kRead: break;
    case XmlDocument::ReadResult::kDamaged: return SettingsFileState::kDamaged;
    case XmlDocument::ReadResult::kMissing:
    case XmlDocument::ReadResult::kEmpty: return SettingsFileState::kMissing;
    }
    // A foreign top-level element is replaced by an empty one: nothing is read.
    const XmlNode root = doc.GetOrCreateNode({}, XmlDocument::kElement, "Marvane");
    // The replacement values need blocks of their own, since app and update still hold the
    // caller's values, which stay for keys the file lacks.
    AppSettings fallbackApp;
    UpdateSettings fallbackUpdate;
    FallbackValues(fallbackApp, fallbackUpdate);
    if (const XmlNode basic = doc.SelectNode(root, "Basic")) {
        ReadSection(doc, basic, kAppKeys, app, fallbackApp);
    }
    const XmlNode section = doc.SelectNode(root, "Update");
    if (section) {
        // The running program's version is never taken from the file.
        ReadSection(doc, section, kUpdateKeys, update, fallbackUpdate, kVersionKey);
    }
    if (loaded != nullptr) {
        *loaded = {app, update};
        // The file's version differs from the running program's after an update, and
        // the save then writes the running one.
        doc.ReadChildText(section, kVersionKey, loaded->update.curversion);
    }
    // Stored after the checks, so a max_tasks taken from the file arrives here only within 1 to 9.
    g_maxTasks.store(app.max_tasks);
    g_background.store(app.background);
    // updatemethod follows autoupdate, whatever the file said: a file with 2 and autoupdate true
    // ends as 1. The snapshot was taken earlier and still holds 2, so the next save with it sees a
    // difference and writes 1.
    update.updatemethod = app.autoupdate ? 1 : 0;
    return SettingsFileState::kLoaded;
}

bool SaveSettings(const std::filesystem::path& file, const AppSettings& app, const UpdateSettings& update,
                  LoadedSettings* loaded) {
    // The lock is taken before the read and held until the function returns, which makes read,
    // merge and write one step for everyone who takes it. Locking only around the write could drop
    // a change saved in between.
    SaveLock lock(file);
    if (!lock.held()) {
        return false;
    }
    XmlDocument doc;
    // Only a damaged file stops the save. With a missing or empty one the nodes are created below
    // and every key is written, because the file lacks them all.
    if (doc.Read(file) == XmlDocument::ReadResult::kDamaged) {
        WriteLog("Settings: %s cannot be read; the settings are not saved over it.\n", file.c_str());
        return false;
    }
    const XmlNode root = doc.GetOrCreateNode({}, XmlDocument::kElement, "Marvane");
    if (!root) {
        return false;
    }
    if (const XmlNode basic = doc.GetOrCreateNode(root, XmlDocument::kElement, "Basic")) {
        WriteSection(doc, basic, kAppKeys, app, loaded != nullptr ? &loaded->app : nullptr);
    }
    if (const XmlNode section = doc.GetOrCreateNode(root, XmlDocument::kElement, "Update")) {
        WriteSection(doc, section, kUpdateKeys, update, loaded != nullptr ? &loaded->update : nullptr);
    }
    if (!doc.Save(lock)) {
        return false;
    }
    // Renewed only after a successful save; after a failure the old snapshot still shows the
    // unsaved changes, and the next call writes them.
    if (loaded != nullptr) {
        *loaded = {app, update};
    }
    return true;
}

// The callback asks the same question as LoadSettings, so a missing or empty file does not count
// as damaged.
std::optional<std::filesystem::path> SetDamagedSettingsAside(const std::filesystem::path& file) {
    return SetDamagedFileAside(file, [](const std::filesystem::path& path) {
        XmlDocument doc;
        return doc.Read(path) == XmlDocument::ReadResult::kDamaged;
    });
}

}  // namespace vidmill
