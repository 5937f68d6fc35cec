#pragma once

#include "UpdateOffer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vidmill {

// The update server's description file, stored as "update.ini" in the update folder:
// section "UpdateInfo" with the versions and "Expires", one section per package kind
// ("FullSetup", "Partial") with "URI", "Size", "SHA256" and "MD5", and section
// "Describe" with the release notes per language. The release key signs the file as a
// whole (see SignedDescription.h).

// What reading a description gave.
enum DescriptionResult : int {
    kDescriptionRefused = -2,  // malformed: no well-formed version, or no package binding
    kDescriptionUnusable = -1,  // no LatestVersion
    kDescriptionNoUpdate = 0,   // the running version is the latest
    kDescriptionUpdate = 1,     // an update, described in the offer
};

// Reads the description against the running version. Texts are read up to 1024
// characters. An update needs a well-formed LatestVersion and a package with its URI,
// a positive Size and a SHA-256 digest; otherwise reason says what is missing.
int ReadUpdateDescription(const std::filesystem::path& file, const std::string& curversion, UpdateOffer& offer,
                          std::string& reason);

// A well-formed version text: one to four numbers of at most nine digits, separated by
// single dots ("5.7.0.0").
bool IsVersionText(std::string_view text);

// Versions are compared as texts: true when a sorts before b by the first differing
// UTF-16 unit, a prefix sorting first.
bool VersionTextBefore(std::string_view a, std::string_view b);

// Release notes for a locale identifier: the "Describe" entry "0x%02x" of its low 8 bits,
// else "0x00"; at most 4096 characters, with the escapes \n made line breaks and \t
// four spaces.
std::string ReadUpdateDescribe(const std::filesystem::path& file, std::uint32_t localeId);

}  // namespace vidmill
