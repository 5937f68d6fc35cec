#pragma once

#include "catalogue/ConvertSetting.h"

namespace vidmill {

// Where a profile chosen in the main panel goes besides becoming the profile of new
// tasks: the frame hands it to the task list for the selected tasks.
class IProfileTarget {
public:
    virtual ~IProfileTarget() = default;
    // Gives every selected task a copy of the profile; nothing when no row is selected.
    virtual void ApplyProfileToSelection(const ConvertSetting& profile) = 0;
};

}  // namespace vidmill
