/*
 * Finds the SRT file in a video's folder that best fits the video's name. The folder's SRT files
 * are sorted, filtered by comparing name tokens and episode numbers, and the remaining ones are
 * ranked by episode and then by language suffix. Names are compared without their extensions,
 * while the full file names are kept in a parallel list for the result. The name helpers work on
 * the strings alone; only the last function touches the file system.
 */
#include "media/subtitles/SubtitleSearch.h"

#include "media/subtitles/SubtitleCodes.h"
#include "media/subtitles/UserLocale.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace vidmill {

namespace {

constexpr std::string_view kTokenSeparators = ".-_ ";
constexpr std::string_view kPlainSeparators = "._-";
constexpr std::string_view kBrackets = ")(][";

bool IsIn(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
// A space does not count here, although it separates tokens: the b in "Film.b" stands alone, the
// one in "Film b" does not.
bool IsWide(char c) { return IsIn(c, kPlainSeparators) || IsIn(c, kBrackets); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Runs of separators yield no empty tokens. Brackets are not separators, so "Film (3)" becomes
// "film" and "(3)".
std::vector<std::string> Tokens(std::string_view name) {
    std::vector<std::string> tokens;
    std::string current;
    for (const char c : name) {
        if (IsIn(c, kTokenSeparators)) {
            if (!current.empty()) {
                tokens.push_back(std::move(current));
                // A moved-from string has an unspecified value, so it is cleared before the next
                // token is collected.
                current.clear();
            }
        } else {
            current.push_back(LowerAscii(c));
        }
    }
    if (!current.empty()) {
        tokens.push_back(std::move(current));
    }
    return tokens;
}

// The run of digits ending at last, read as a decimal number (saturating).
int DigitRunValue(std::string_view name, size_t last) {
    size_t first = last;
    while (first > 0 && IsDigit(name[first - 1])) {
        --first;
    }
    int64_t value = 0;
    for (size_t i = first; i <= last; ++i) {
        // Capping at each step keeps value * 10 within 64 bits however long the run is.
        value = std::min<int64_t>(value * 10 + (name[i] - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(value);
}

// A letter a to f between separators or brackets (or at an end of the name).
bool LetterStandsAlone(std::string_view name, size_t i) {
    // Only lower-case letters qualify, since the name is not lower-cased first.
    if (name[i] < 'a' || name[i] > 'f') {
        return false;
    }
    const bool last = i + 1 == name.size();
    if (last) {
        return i == 0 || IsWide(name[i - 1]);
    }
    if (i == 0) {
        return IsWide(name[i + 1]);
    }
    return IsWide(name[i - 1]) && IsWide(name[i + 1]);
}

std::optional<size_t> LastLoneLetter(std::string_view name) {
    for (size_t i = name.size(); i-- > 0;) {
        if (LetterStandsAlone(name, i)) {
            return i;
        }
    }
    return std::nullopt;
}

// Two names without a number do not count as the same episode.
bool SameEpisode(const std::optional<int>& a, const std::optional<int>& b) { return a && b && *a == *b; }

bool HasSrtExtension(std::string_view fileName, std::string_view& stem) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const std::string_view extension = fileName.substr(dot + 1);
    if (extension.size() != 3 || LowerAscii(extension[0]) != 's' || LowerAscii(extension[1]) != 'r' ||
        LowerAscii(extension[2]) != 't') {
        return false;
    }
    stem = fileName.substr(0, dot);
    return true;
}

// Compares without regard to ASCII case first and by bytes on a tie, so "A.srt" comes before
// "a.srt". Different names therefore never compare equal, which keeps the sorted order definite.
bool NameOrder(const std::string& a, const std::string& b) {
    const auto lowerLess = [](char x, char y) { return LowerAscii(x) < LowerAscii(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess)) {
        return true;
    }
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess)) {
        return false;
    }
    return a < b;
}

}  // namespace

bool SubtitleNameMatches(std::string_view video, std::string_view candidate) {
    const std::optional<int> videoEpisode = EpisodeNumber(video);
    const std::optional<int> candidateEpisode = EpisodeNumber(candidate);
    // This check comes first because shared title words could otherwise outvote a differing
    // number: "Show.S01E02" and "Show.S01E03" have one of two tokens in common, which would be
    // enough below.
    if (videoEpisode && candidateEpisode && *videoEpisode != *candidateEpisode) {
        return false;
    }
    const std::vector<std::string> videoTokens = Tokens(video);
    const size_t n = videoTokens.size();
    if (n == 0) {
        return true;
    }
    if (n == 1) {
        return Tokens(WithoutLanguageSuffix(candidate)) == videoTokens;
    }
    const std::vector<std::string> candidateTokens = Tokens(candidate);
    // Each video token is looked up by itself, so a repeated one counts each time and the order of
    // tokens does not matter.
    const auto found = static_cast<size_t>(std::count_if(videoTokens.begin(), videoTokens.end(), [&](const std::string& token) {
        return std::find(candidateTokens.begin(), candidateTokens.end(), token) != candidateTokens.end();
    }));
    // Two video tokens need one hit, four need three, five need three and six need four.
    return n <= 4 ? found + 1 >= n : found + 2 >= n;
}

std::optional<int> EpisodeNumber(std::string_view name) {
    // Scans from the end, so the last number followed by a separator, a bracket or the end of the
    // name wins. In "Show.02.720p" the 720 is passed over because a p follows it, and the result
    // is 2.
    for (size_t i = name.size(); i-- > 0;) {
        if (!IsDigit(name[i])) {
            continue;
        }
        const bool last = i + 1 == name.size();
        if (last || IsIn(name[i + 1], kPlainSeparators)) {
            return DigitRunValue(name, i);
        }
        if (IsIn(name[i + 1], kBrackets)) {
            const int number = DigitRunValue(name, i);
            const std::optional<size_t> letter = LastLoneLetter(name);
            // A lone letter after a bracketed number takes precedence: "Film (3).b" gives 1, while
            // "Film.b(3)" gives 3.
            if (letter && *letter > i) {
                return name[*letter] - 'a';
            }
            return number;
        }
    }
    if (const std::optional<size_t> letter = LastLoneLetter(name)) {
        return name[*letter] - 'a';
    }
    return std::nullopt;
}

std::string_view LanguageSuffix(std::string_view name) {
    // The kind of separator decides before its position: "Film.x_en" is cut at the '.', giving
    // "x_en". WithoutLanguageSuffix must try the separators in the same order, or the two halves
    // would not belong together.
    for (const char separator : {'.', '_', '-'}) {
        if (const size_t pos = name.rfind(separator); pos != std::string_view::npos) {
            return name.substr(pos + 1);
        }
    }
    return {};
}

std::string_view WithoutLanguageSuffix(std::string_view name) {
    for (const char separator : {'.', '_', '-'}) {
        if (const size_t pos = name.rfind(separator); pos != std::string_view::npos) {
            return name.substr(0, pos);
        }
    }
    return name;
}

size_t ChooseSubtitle(std::string_view video, const std::vector<std::string>& candidates,
                      const std::vector<std::string>& languageTags) {
    const std::optional<int> episode = EpisodeNumber(video);
    std::vector<size_t> sameEpisode;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (SameEpisode(episode, EpisodeNumber(candidates[i]))) {
            sameEpisode.push_back(i);
        }
    }
    // The pool holds indexes into candidates, so the result is valid for the caller's list. When
    // the video has no episode number, or no candidate shares it, all candidates stay in play.
    std::vector<size_t> pool = sameEpisode;
    if (pool.empty()) {
        for (size_t i = 0; i < candidates.size(); ++i) {
            pool.push_back(i);
        }
    }
    // The first accepted suffix in candidate order wins; the order of languageTags is not used
    // here as a ranking.
    for (const size_t i : pool) {
        const std::string_view suffix = LanguageSuffix(candidates[i]);
        if (!suffix.empty() && MatchesLanguageTag(suffix, languageTags)) {
            return i;
        }
    }
    return pool.front();
}

int FindSubtitleBeside(const std::filesystem::path& sourcePath, const std::vector<std::string>& languageTags,
                       std::filesystem::path& found) {
    const std::string source = sourcePath.string();
    const size_t slash = source.rfind('/');
    if (slash == std::string::npos) {
        return kSubtitleNoFolder;
    }
    std::string folder = source.substr(0, slash);
    // Repeated slashes collapse into the one added below. For "/film.mkv" the folder is empty at
    // this point and becomes "/".
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    folder += '/';
    const std::string fileName = source.substr(slash + 1);
    // A file name without a dot is taken whole, because rfind then returns npos.
    const std::string video = fileName.substr(0, fileName.rfind('.'));

    std::vector<std::string> srtFiles;  // whole file names
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        return kSubtitleOpenFailed;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) {
            return kSubtitleOpenFailed;
        }
        std::error_code typeError;
        // An entry whose type cannot be read counts as not being a directory and is still judged
        // by its name.
        if (it->is_directory(typeError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        std::string_view stem;
        if (HasSrtExtension(name, stem)) {
            srtFiles.push_back(name);
        }
    }
    // An increment that fails turns the iterator into the end iterator and leaves the loop, so
    // this check tells a broken listing from a finished one.
    if (error) {
        return kSubtitleOpenFailed;
    }
    if (srtFiles.empty()) {
        return kSubtitleNotFound;
    }
    // Sorting before the filter matters because ChooseSubtitle settles ties by position.
    std::sort(srtFiles.begin(), srtFiles.end(), NameOrder);

    std::vector<std::string> candidates;  // names without extension
    std::vector<std::string> candidateFiles;
    for (const std::string& file : srtFiles) {
        const std::string stem = file.substr(0, file.rfind('.'));
        // Both lists grow together, so an index into candidates also names the file in
        // candidateFiles.
        if (SubtitleNameMatches(video, stem)) {
            candidates.push_back(stem);
            candidateFiles.push_back(file);
        }
    }
    if (candidates.empty()) {
        return kSubtitleNotFound;
    }
    // found is written only here, so it keeps the caller's value on failure. candidates is not
    // empty at this point, as ChooseSubtitle requires.
    found = std::filesystem::path(folder) / candidateFiles[ChooseSubtitle(video, candidates, languageTags)];
    return 0;
}

}  // namespace vidmill
