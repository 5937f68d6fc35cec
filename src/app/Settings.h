#pragma once

#include "i18n/XmlDocument.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vidmill {

// General settings, section "Basic" of the settings file, in the order they are written.
struct AppSettings {
    bool showmenu = false;
    bool autoupdate = true;
    bool istray = true;
    std::string snap_path;
    bool background = false;
    bool del_uncompleted = true;
    bool deinterlace = true;  // deinterlace sources that say they are interlaced (the window's tasks)
    bool copy_streams = true;  // copy the streams that already fit the profile instead of encoding them
    int action_completed = 0;  // 0 nothing, 1 close the program, 2 power off
    int max_tasks = 3;
    bool voice_enable = true;  // true: the preview's sound is off
    int voice_volume = 80;
    std::string skinstyle = "simple";
    int skincolor = 4;
    std::string language;
    std::string output_path;
    std::string param_sel = "DivX Movie";
    IntRect mainwndpos{-1, -1, -1, -1};
    int mainwndstate = 0;
};

// Update bookkeeping, section "Update".
struct UpdateSettings {
    int updatemethod = 0;
    std::string curversion = "5.6.0.0";
    int updatetype = 0;
    int lastupdate = 0;
    std::string updatefile;
    std::string updatever;
    std::string updateserver = "https://vidmill.example.org/update/";
};

constexpr const char* kSettingsFileName = "Vidmill.xml";
constexpr const char* kProgramVersion = "5.6.0.0";

// The values of both blocks as a program loaded them: a save writes only the keys the
// program has changed since, so two programs on one file never undo each other.
struct LoadedSettings {
    AppSettings app;
    UpdateSettings update;
};

// What LoadSettings found.
enum class SettingsFileState {
    kLoaded,   // read (a foreign top-level element reads as no settings at all)
    kMissing,  // no file, or one holding nothing: the defaults stay
    kDamaged,  // a file that cannot be read: the defaults stay, the file is untouched
};

// Every value to its default (folders from the user's folders, the language from the
// locale).
void ResetSettings(AppSettings& app, UpdateSettings& update);
// Reads the settings file over the current values. Every value is checked against the
// values the program itself stores; one outside them is replaced by its default (the
// plain look for an unknown look, tint 0, "English" for an empty language) and logged
// with its key. Refreshes the process-wide copies and updatemethod. loaded, when given,
// receives the values as read and checked, before updatemethod is refreshed.
SettingsFileState LoadSettings(const std::filesystem::path& file, AppSettings& app, UpdateSettings& update,
                               LoadedSettings* loaded = nullptr);
// Writes both blocks into the file under its save lock, keeping elements it does not
// know. With loaded, the file is read again and only keys whose value differs from
// loaded are written, besides keys the file lacks or holds an unusable value for;
// loaded then becomes the saved values. False when the file is damaged (it is left
// alone) or cannot be written.
bool SaveSettings(const std::filesystem::path& file, const AppSettings& app, const UpdateSettings& update,
                  LoadedSettings* loaded = nullptr);
// Moves a damaged settings file aside (see SetDamagedFileAside); the name it was kept
// under, nullopt when it was not moved.
std::optional<std::filesystem::path> SetDamagedSettingsAside(const std::filesystem::path& file);

}  // namespace vidmill
