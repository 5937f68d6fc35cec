#pragma once

#include <string>
#include <vector>

namespace vidmill {

// One parameter of a profile: becomes the transcoder option "-<key> <value>" when both
// are non-empty. Plain value type; copies are deep.
struct SubParameters {
    std::string name;   // identifier within its group
    std::string group;  // parameter-panel group: "video", "audio", "normal", ...
    std::string key;    // transcoder option without its dash; empty for none
    std::string type;   // "integer", "float", "list", or anything else for a fixed text
    std::vector<std::string> displayList;  // texts shown for the step values (may be empty)
    std::vector<std::string> stepList;     // values of a list parameter
    std::string value;  // current value; the file's "def" at load
    std::string min;    // bound of an integer or float parameter; empty for none
    std::string max;
};

// One output profile. Its name is both its identifier (stored in param_sel) and the
// language key of its display text.
struct ConvertSetting {
    std::string icon;     // picture, relative to the program folder
    std::string name;
    std::string desc;     // language key of the description
    std::string extname;  // output extension without the point; also selects the encoder
    std::string format;   // container for the transcoder when it differs from extname
    std::vector<SubParameters> parameters;
};

// One group of profiles as the chooser shows it.
struct LeftShowItem {
    std::string icon;
    std::string name;  // language key
    std::string desc;  // language key
    std::vector<ConvertSetting> profiles;
};

// The whole catalogue, groups in the order of the index file.
using Catalogue = std::vector<LeftShowItem>;

}  // namespace vidmill
