#pragma once

#include "transcoder/OptionStaging.h"

#include <string>

namespace vidmill {

// -target: vcd, svcd, dvd and dv/dv50 presets with an optional "pal-",
// "ntsc-" or "film-" prefix; without one the norm is detected.
void ApplyTargetPreset(OptionStaging& staging, const std::string& target);

// -apre/-vpre/-spre: finds and applies a ".ffpreset" file. type is the
// option's media side, which picks the forced codec name of the second
// file name pattern.
void ApplyPresetFile(OptionStaging& staging, AVMediaType type, const std::string& preset);

}  // namespace vidmill
