#pragma once

#include <QString>

namespace vidmill {

// Converts a folder of generated clips through the whole window as a new user would:
// the folder added, a profile picked in the chooser, frame size and quality changed,
// started from the button bar, the progress watched, the log window opened, and the
// end awaited. Saves a screenshot of each step into the folder; 0 when every clip
// converted.
int TryConversion(const QString& out);

}  // namespace vidmill
