#pragma once

namespace vidmill::cmd {

// Command ids shared by menu items, accelerators, tool buttons and their handlers.
constexpr int kAddFile = 32772;
constexpr int kAddDir = 32773;
constexpr int kDelete = 32774;
constexpr int kStart = 32775;
constexpr int kStop = 32776;
constexpr int kOptions = 32777;
constexpr int kPause = 32780;
constexpr int kEmpty = 32795;
constexpr int kCheckAll = 32796;
constexpr int kUncheckAll = 32797;
constexpr int kSupport = 32800;
constexpr int kUpdate = 32801;
constexpr int kShowMenu = 32803;
constexpr int kProperty = 32807;
constexpr int kTrayOpen = 32810;
constexpr int kPlayOutput = 32867;
constexpr int kSkinNormal = 32872;
constexpr int kSkinAroma = 32873;
constexpr int kSkinSimple = 32874;
constexpr int kItemStart = 32909;
constexpr int kItemPause = 32910;
constexpr int kItemStop = 32911;
constexpr int kDestFile = 32914;
constexpr int kTrayBackground = 32916;
constexpr int kAbout = 57664;
constexpr int kExit = 57665;
constexpr int kHelpTopic = 57667;
constexpr int kContextHelp = 57669;
constexpr int kHelp = 57670;
constexpr int kHelpIndex = 57671;

// The language submenu: the first eleven languages of the list can be chosen.
constexpr int kLanguageFirst = 32820;
constexpr int kLanguageLast = 32830;
// The ids a longer language list may take before the next command's id.
constexpr int kLanguageIdsEnd = kPlayOutput;

// Colour tints 0 to 8; there is no command 32890.
constexpr int kColorCommands[9] = {32884, 32885, 32886, 32887, 32888, 32889, 32891, 32892, 32893};

}  // namespace vidmill::cmd
