/*
 * Finds profiles by what a user types, either exactly or by closeness. Both searches go through
 * the catalogue in order and compare the key name and the translated display name, after Folded
 * has removed differences of case. FindProfileByName takes the first equal name; NearProfileNames
 * scores the names with Distance, drops the far ones and sorts the rest.
 */
#include "cli/ProfileLookup.h"

#include "i18n/Utf8Text.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace vidmill::cli {
namespace {

// Works on whole characters, so letters outside ASCII can fold too. What towlower folds depends on
// the program's C locale.
std::u32string Folded(std::string_view text) {
    std::u32string folded = utf8::Decode(text);
    for (char32_t& c : folded) {
        c = static_cast<char32_t>(std::towlower(static_cast<std::wint_t>(c)));
    }
    return folded;
}

// Counts the insertions, deletions and replacements that turn a into b, with one row instead of a
// full table. After round i, row[j] is the distance between the first i letters of a and the first
// j of b. "mp3" and "mp4" are 1 apart.
size_t EditDistance(const std::u32string& a, const std::u32string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because it is the diagonal of the next column.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Only the letters and digits of a folded text.
std::u32string LettersAndDigits(const std::u32string& text) {
    std::u32string kept;
    for (const char32_t c : text) {
        if (std::iswalnum(static_cast<std::wint_t>(c)) != 0) {
            kept += c;
        }
    }
    return kept;
}

// How far a name is from the text: 0 when it holds the text (or every word of it),
// leaving out spaces and punctuation; else its edit distance.
size_t Distance(const std::u32string& name, const std::u32string& text) {
    const std::u32string bare_name = LettersAndDigits(name);
    // An empty text is not taken as held by a name; it gets the edit distance, which is the name's
    // length.
    bool every_word = !text.empty();
    size_t start = 0;
    while (every_word && start < text.size()) {
        size_t end = text.find(U' ', start);
        end = end == std::u32string::npos ? text.size() : end;
        const std::u32string word = LettersAndDigits(text.substr(start, end - start));
        // Words are looked up one by one, so their order is free: "audio mp3" is found in
        // "mp3audio", the bare form of "mp3 audio".
        every_word = word.empty() || bare_name.find(word) != std::u32string::npos;
        start = end + 1;
    }
    return every_word ? 0 : EditDistance(name, text);
}

}  // namespace

bool FindProfileByName(const Catalogue& catalogue, const LangMgr& languages, std::string_view text,
                       ConvertSetting& out) {
    const std::u32string wanted = Folded(text);
    for (const LeftShowItem& group : catalogue) {
        for (const ConvertSetting& profile : group.profiles) {
            // The first match in catalogue order wins, and out stays untouched when there is none.
            if (Folded(profile.name) == wanted || Folded(DisplayText(languages, profile.name)) == wanted) {
                out = profile;
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> NearProfileNames(const Catalogue& catalogue, const LangMgr& languages, std::string_view text,
                                          size_t max) {
    const std::u32string wanted = Folded(text);
    // A name is near when at most a third of the text's letters (at least two) differ.
    const size_t allowed = std::max<size_t>(2, wanted.size() / 3);
    std::vector<std::pair<size_t, std::string>> near;
    for (const LeftShowItem& group : catalogue) {
        for (const ConvertSetting& profile : group.profiles) {
            const std::string display = DisplayText(languages, profile.name);
            const size_t distance =
                std::min(Distance(Folded(profile.name), wanted), Distance(Folded(display), wanted));
            // A text of 9 letters allows a distance of 3, one of 3 letters allows 2.
            if (distance <= allowed) {
                near.emplace_back(distance, display == profile.name ? display : display + " (" + profile.name + ")");
            }
        }
    }
    // Stable, so names at the same distance keep their catalogue order.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (size_t i = 0; i < near.size() && i < max; ++i) {
        names.push_back(near[i].second);
    }
    return names;
}

}  // namespace vidmill::cli
