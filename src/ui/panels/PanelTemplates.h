#pragma once

#include "controls/DialogUnits.h"

namespace vidmill::panel {

// The panels' initial sizes. The frame keeps the parameter and player panels at their
// width and the main and player panels at their height.
inline constexpr QSize kButtonBarSize = DialogUnits(316, 25);
inline constexpr QSize kTaskListSize = DialogUnits(316, 93);
inline constexpr QSize kMainPanelSize = DialogUnits(316, 65);
inline constexpr QSize kParamPanelSize = DialogUnits(160, 201);
inline constexpr QSize kPlayerPanelSize = DialogUnits(160, 134);

}  // namespace vidmill::panel
