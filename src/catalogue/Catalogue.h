#pragma once

#include "catalogue/ConvertSetting.h"

#include <filesystem>
#include <string_view>

namespace vidmill {

// Reads "menu.xml" in the profiles folder and appends the group of every profile file it
// lists, in listed order. Files that are missing or broken leave their group out.
// Always returns 0.
int LoadCatalogue(Catalogue& catalogue, const std::filesystem::path& folder);

// Appends the group of one profile file (even one without profiles). Returns 0; a file
// that cannot be read or has no "profiles" element adds nothing.
int LoadProfileFile(Catalogue& catalogue, const std::filesystem::path& file);

// First profile (groups in order, profiles in order) whose name equals the given one
// exactly; copied into out.
bool FindProfile(const Catalogue& catalogue, std::string_view name, ConvertSetting& out);
bool FindProfileIndex(const Catalogue& catalogue, std::string_view name, int& group, int& profile);
// Copies the profile at the indices; false for indices out of range.
bool GetProfile(const Catalogue& catalogue, int group, int profile, ConvertSetting& out);

// First parameter whose group and name both equal the given texts; copied into out.
bool FindParameter(const ConvertSetting& profile, std::string_view group, std::string_view name, SubParameters& out);

}  // namespace vidmill
