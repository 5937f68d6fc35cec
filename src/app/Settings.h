#pragma once

#include "i18n/XmlDocument.h"

#include <filesystem>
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
    // Base64 of the raw Ed25519 public key that every update package must be signed
    // with; the default is the project's release key.
    std::string updatekey = "rWIUbcDHEVGRr5zKUSn/snq1SapVbwQ9/F9Y5qJrlJ0=";
};

constexpr const char* kSettingsFileName = "Vidmill.xml";
constexpr const char* kProgramVersion = "5.6.0.0";

// Every value to its default (folders from the user's folders, the language from the
// locale).
void ResetSettings(AppSettings& app, UpdateSettings& update);
// Repairs out-of-range values after loading.
void NormalizeSettings(AppSettings& app);
// Reads the settings file over the current values; false when it cannot be read at
// all. Refreshes the process-wide copies and updatemethod.
bool LoadSettings(const std::filesystem::path& file, AppSettings& app, UpdateSettings& update);
// Writes both blocks into the file, keeping elements it does not know; false when the
// file cannot be loaded or written.
bool SaveSettings(const std::filesystem::path& file, const AppSettings& app, const UpdateSettings& update);

}  // namespace vidmill
