#pragma once

#include "catalogue/ConvertSetting.h"

#include <string>
#include <string_view>

namespace vidmill {

// "-<key> <value> " for every parameter with a key and a value, in profile order, then
// "-f <format>" when the format differs from the extension (ignoring case).
std::string ComposeOptions(const ConvertSetting& profile);

// Keeps the source's aspect ratio inside the requested frame size: "-s 0x0" is removed
// (the output keeps the source size); otherwise, with keepAspect positive and a source
// picture size known, the first "-s WxH" becomes a smaller size plus two even pad bands
// that fill W x H exactly. Anything that cannot be parsed is left unchanged.
std::string ApplyLetterbox(std::string options, int keepAspect, int sourceWidth, int sourceHeight);

// folder/base.extname, base being the source name up to its last point (a name without
// a point after its first character is taken whole).
std::string MakeOutputPath(std::string_view folder, std::string_view sourceName, std::string_view extname);

}  // namespace vidmill
