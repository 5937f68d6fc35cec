#pragma once

#include <string>

namespace vidmill {

enum class UserFolder { Videos, Documents, Pictures };

// The user's folder of that kind from the XDG user directories ($XDG_VIDEOS_DIR etc.,
// then user-dirs.dirs under $XDG_CONFIG_HOME or ~/.config); empty when it is not
// configured or does not exist.
std::string XdgUserFolder(UserFolder kind);

// The default folder for converted files and snapshots: the videos folder, else the
// documents folder, else the home folder, else the program folder.
std::string DefaultVideoFolder();

// The default folder for player snapshots: the pictures folder, else the home folder,
// else the program folder.
std::string DefaultPictureFolder();

}  // namespace vidmill
