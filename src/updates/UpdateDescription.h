#pragma once

#include "UpdateOffer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vidmill {

// The update server's description file, stored as "update.ini" in the update folder:
// section "UpdateInfo" with the versions, one section per package kind ("FullSetup",
// "Partial") with "URI", "MD5" and "Signature", and section "Describe" with the
// release notes per language.

// Reads the description against the running version. -1: no usable description (no
// LatestVersion); 0: the running version is the latest; 1: an update, described in offer.
int ReadUpdateDescription(const std::filesystem::path& file, const std::string& curversion, UpdateOffer& offer);

// Versions are compared as texts: true when a sorts before b by the first differing
// UTF-16 unit, a prefix sorting first.
bool VersionTextBefore(std::string_view a, std::string_view b);

// Release notes for a locale identifier: the "Describe" entry "0x%02x" of its low 8 bits,
// else "0x00"; at most 4096 characters, with the escapes \n made line breaks and \t
// four spaces.
std::string ReadUpdateDescribe(const std::filesystem::path& file, std::uint32_t localeId);

}  // namespace vidmill
