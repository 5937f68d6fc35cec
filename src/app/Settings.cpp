#include "Settings.h"

#include "ProcessFlags.h"
#include "UserFolders.h"
#include "i18n/LangMgr.h"

#include <array>
#include <type_traits>
#include <variant>

namespace vidmill {

namespace {

template <typename Block>
using Field = std::variant<bool Block::*, int Block::*, std::string Block::*, IntRect Block::*>;

template <typename Block>
struct Key {
    const char* name;
    Field<Block> field;
};

const std::array<Key<AppSettings>, 17> kAppKeys{{
    {"showmenu", &AppSettings::showmenu},
    {"autoupdate", &AppSettings::autoupdate},
    {"istray", &AppSettings::istray},
    {"snap_path", &AppSettings::snap_path},
    {"background", &AppSettings::background},
    {"del_uncompleted", &AppSettings::del_uncompleted},
    {"action_completed", &AppSettings::action_completed},
    {"max_tasks", &AppSettings::max_tasks},
    {"voice_enable", &AppSettings::voice_enable},
    {"voice_volume", &AppSettings::voice_volume},
    {"skinstyle", &AppSettings::skinstyle},
    {"skincolor", &AppSettings::skincolor},
    {"language", &AppSettings::language},
    {"output_path", &AppSettings::output_path},
    {"param_sel", &AppSettings::param_sel},
    {"mainwndpos", &AppSettings::mainwndpos},
    {"mainwndstate", &AppSettings::mainwndstate},
}};

const std::array<Key<UpdateSettings>, 8> kUpdateKeys{{
    {"updatemethod", &UpdateSettings::updatemethod},
    {"curversion", &UpdateSettings::curversion},
    {"updatetype", &UpdateSettings::updatetype},
    {"lastupdate", &UpdateSettings::lastupdate},
    {"updatefile", &UpdateSettings::updatefile},
    {"updatever", &UpdateSettings::updatever},
    {"updateserver", &UpdateSettings::updateserver},
    {"updatekey", &UpdateSettings::updatekey},
}};

template <typename Block, size_t N>
void ReadSection(XmlDocument& doc, XmlNode section, const std::array<Key<Block>, N>& keys, Block& block,
                 std::string_view skip = {}) {
    for (const Key<Block>& key : keys) {
        if (key.name == skip) {
            continue;
        }
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(block.*member)>;
                if constexpr (std::is_same_v<T, bool>) {
                    doc.ReadChildBool(section, key.name, block.*member);
                } else if constexpr (std::is_same_v<T, int>) {
                    doc.ReadChildInt(section, key.name, block.*member);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    doc.ReadChildText(section, key.name, block.*member);
                } else {
                    doc.ReadChildRect(section, key.name, block.*member);
                }
            },
            key.field);
    }
}

template <typename Block, size_t N>
void WriteSection(XmlDocument& doc, XmlNode section, const std::array<Key<Block>, N>& keys, const Block& block) {
    for (const Key<Block>& key : keys) {
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(block.*member)>;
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

void ResetSettings(AppSettings& app, UpdateSettings& update) {
    app = AppSettings{};
    app.snap_path = DefaultVideoFolder();
    app.output_path = app.snap_path;
    app.language = LangMgr::DefaultLanguageName();
    update = UpdateSettings{};
}

void NormalizeSettings(AppSettings& app) {
    if (app.skinstyle != "normal" && app.skinstyle != "aroma" && app.skinstyle != "simple") {
        app.skinstyle = "normal";
    }
    if (app.language.empty()) {
        app.language = "English";
    }
    if (app.skincolor < 0 || app.skincolor > 8) {
        app.skincolor = 0;
    }
}

bool LoadSettings(const std::filesystem::path& file, AppSettings& app, UpdateSettings& update) {
    XmlDocument doc;
    if (!doc.Load(file, false)) {
        return false;
    }
    // A foreign top-level element is replaced by an empty one: nothing is read.
    const XmlNode root = doc.GetOrCreateNode({}, XmlDocument::kElement, "Marvane");
    if (!root) {
        return false;
    }
    if (const XmlNode basic = doc.SelectNode(root, "Basic")) {
        ReadSection(doc, basic, kAppKeys, app);
    }
    if (const XmlNode section = doc.SelectNode(root, "Update")) {
        // The running program's version is never taken from the file.
        ReadSection(doc, section, kUpdateKeys, update, "curversion");
    }
    NormalizeSettings(app);
    g_maxTasks.store(app.max_tasks);
    g_background.store(app.background);
    update.updatemethod = app.autoupdate ? 1 : 0;
    return true;
}

bool SaveSettings(const std::filesystem::path& file, const AppSettings& app, const UpdateSettings& update) {
    XmlDocument doc;
    if (!doc.Load(file, true)) {
        return false;
    }
    const XmlNode root = doc.GetOrCreateNode({}, XmlDocument::kElement, "Marvane");
    if (!root) {
        return false;
    }
    if (const XmlNode basic = doc.GetOrCreateNode(root, XmlDocument::kElement, "Basic")) {
        WriteSection(doc, basic, kAppKeys, app);
    }
    if (const XmlNode section = doc.GetOrCreateNode(root, XmlDocument::kElement, "Update")) {
        WriteSection(doc, section, kUpdateKeys, update);
    }
    return doc.Save();
}

}  // namespace vidmill
