#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vidmill {

// True when an SRT file named candidate (without extension) belongs to the video
// named video (without extension). Two names that both carry episode numbers must
// carry the same one. Otherwise both are lower-cased and cut into tokens at
// ".-_ "; with n video tokens, at least n - 1 of them (n from 2 to 4) or n - 2
// (n of 5 or more) must occur among the candidate's. A video name of one token
// matches only a candidate that is that token once its language suffix is taken
// off ("holiday" takes "Holiday.en", never "concert"); a name of no tokens
// matches any candidate.
bool SubtitleNameMatches(std::string_view video, std::string_view candidate);

// The episode number a name carries towards its end ("Show.S01E02" is 2, "Film (3)"
// is 3, a lone letter a to f counts 0 to 5: "Film.b" is 1), or none.
std::optional<int> EpisodeNumber(std::string_view name);

// The language suffix of a name: after its last '.', else its last '_', else its
// last '-'; empty when it has none of them.
std::string_view LanguageSuffix(std::string_view name);

// The name without its language suffix and the separator before it; the whole
// name when it has no suffix.
std::string_view WithoutLanguageSuffix(std::string_view name);

// Picks one of the matching candidates (names without extension, in listing
// order): those with the video's episode number first, and among them, or else
// among all, the first whose suffix is a language tag, or else the first one.
// candidates must not be empty.
size_t ChooseSubtitle(std::string_view video, const std::vector<std::string>& candidates,
                      const std::vector<std::string>& languageTags);

// Looks beside sourcePath for the SRT file that belongs to it. On success found
// names the file and 0 is returned; otherwise kSubtitleNoFolder, kSubtitleOpenFailed
// or kSubtitleNotFound. The folder's entries are taken in name order, so the
// choice does not depend on the file system's listing order.
int FindSubtitleBeside(const std::filesystem::path& sourcePath, const std::vector<std::string>& languageTags,
                       std::filesystem::path& found);

}  // namespace vidmill
