#pragma once

#include "catalogue/ConvertSetting.h"
#include "i18n/LangMgr.h"

#include <string>
#include <string_view>
#include <vector>

namespace vidmill::cli {

// Finds the profile whose key name (e.g. "prof_mp3") or display name in the current
// language equals the text without regard to case; false when none does.
bool FindProfileByName(const Catalogue& catalogue, const LangMgr& languages, std::string_view text,
                       ConvertSetting& out);

// "Display name (key name)" of the profiles whose names come close to the text (a
// few letters off, or holding it), best first; at most max entries.
std::vector<std::string> NearProfileNames(const Catalogue& catalogue, const LangMgr& languages, std::string_view text,
                                          size_t max = 5);

}  // namespace vidmill::cli
