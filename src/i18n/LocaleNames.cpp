/*
 * Turns the user's POSIX locale into the name of a language file in two table lookups.
 * DefaultLanguageName picks an environment variable, LocaleIdFromPosix maps its language and
 * country to a numeric identifier, and LanguageNameForLocaleId maps that to a display name. The
 * names have to match those inside the language files apart from ASCII case, because
 * LangMgr::SelectLanguage compares them. Whatever the tables do not cover ends as "English".
 */
#include "LangMgr.h"

#include <array>
#include <cstdlib>

namespace vidmill {

namespace {

// One language and country pair. Both codes are compared exactly, so they must be written as POSIX
// locale names write them: lower-case language, upper-case country.
struct LocaleRow {
    std::string_view language;  // ISO 639 code
    std::string_view country;   // ISO 3166 code; empty for the language's default
    std::uint32_t id;
};

// POSIX language/country pairs of the languages the program ships or expects, with
// their locale identifiers. A language alone takes its row with an empty country.
constexpr std::array kLocaleRows{
    LocaleRow{"zh", "", 0x0804}, LocaleRow{"zh", "CN", 0x0804}, LocaleRow{"zh", "SG", 0x1004},
    LocaleRow{"zh", "HK", 0x0C04}, LocaleRow{"zh", "TW", 0x0404}, LocaleRow{"zh", "MO", 0x1404},
    LocaleRow{"fr", "", 0x040C}, LocaleRow{"fr", "FR", 0x040C}, LocaleRow{"fr", "BE", 0x080C},
    LocaleRow{"fr", "CA", 0x0C0C}, LocaleRow{"fr", "CH", 0x100C}, LocaleRow{"fr", "LU", 0x140C},
    LocaleRow{"fr", "MC", 0x180C},
    LocaleRow{"ja", "", 0x0411}, LocaleRow{"ja", "JP", 0x0411},
    LocaleRow{"de", "", 0x0407}, LocaleRow{"de", "DE", 0x0407}, LocaleRow{"de", "CH", 0x0807},
    LocaleRow{"de", "AT", 0x0C07}, LocaleRow{"de", "LU", 0x1007}, LocaleRow{"de", "LI", 0x1407},
    LocaleRow{"it", "", 0x0410}, LocaleRow{"it", "IT", 0x0410}, LocaleRow{"it", "CH", 0x0810},
    // Spain maps to the first Spanish identifier so Spanish users get Spanish texts.
    LocaleRow{"es", "", 0x040A}, LocaleRow{"es", "ES", 0x040A}, LocaleRow{"es", "MX", 0x080A},
    LocaleRow{"es", "GT", 0x100A}, LocaleRow{"es", "CR", 0x140A}, LocaleRow{"es", "PA", 0x180A},
    LocaleRow{"es", "DO", 0x1C0A}, LocaleRow{"es", "VE", 0x200A}, LocaleRow{"es", "CO", 0x240A},
    LocaleRow{"es", "PE", 0x280A}, LocaleRow{"es", "AR", 0x2C0A}, LocaleRow{"es", "EC", 0x300A},
    LocaleRow{"es", "CL", 0x340A}, LocaleRow{"es", "UY", 0x380A}, LocaleRow{"es", "PY", 0x3C0A},
    LocaleRow{"es", "BO", 0x400A}, LocaleRow{"es", "SV", 0x440A}, LocaleRow{"es", "HN", 0x480A},
    LocaleRow{"es", "NI", 0x4C0A}, LocaleRow{"es", "PR", 0x500A}, LocaleRow{"es", "US", 0x540A},
    LocaleRow{"ar", "", 0x0401}, LocaleRow{"ar", "SA", 0x0401}, LocaleRow{"ar", "IQ", 0x0801},
    LocaleRow{"ar", "EG", 0x0C01}, LocaleRow{"ar", "LY", 0x1001}, LocaleRow{"ar", "DZ", 0x1401},
    LocaleRow{"ar", "MA", 0x1801}, LocaleRow{"ar", "TN", 0x1C01}, LocaleRow{"ar", "OM", 0x2001},
    LocaleRow{"ar", "YE", 0x2401}, LocaleRow{"ar", "SY", 0x2801}, LocaleRow{"ar", "JO", 0x2C01},
    LocaleRow{"ar", "LB", 0x3001}, LocaleRow{"ar", "KW", 0x3401}, LocaleRow{"ar", "AE", 0x3801},
    LocaleRow{"ar", "BH", 0x3C01}, LocaleRow{"ar", "QA", 0x4001},
    LocaleRow{"pt", "", 0x0816}, LocaleRow{"pt", "BR", 0x0416}, LocaleRow{"pt", "PT", 0x0816},
    LocaleRow{"ko", "", 0x0412}, LocaleRow{"ko", "KR", 0x0412},
};

// Covers first, first + step and so on up to and including last. The step must not be 0, or the
// loop in LanguageNameForLocaleId would not advance; single identifiers use 1.
struct NameRow {
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t step;
    std::string_view name;
};

// Identifier ranges (first to last in steps) and the language names they select.
constexpr std::array kNameRows{
    NameRow{0x0804, 0x0804, 1, "简体中文"}, NameRow{0x1004, 0x1004, 1, "简体中文"},
    NameRow{0x0C04, 0x0C04, 1, "繁體中文"}, NameRow{0x0404, 0x0404, 1, "繁體中文"},
    NameRow{0x040C, 0x140C, 0x400, "Français"},
    NameRow{0x0411, 0x0411, 1, "日本語"},
    NameRow{0x0407, 0x0407, 1, "deutsch"}, NameRow{0x0C07, 0x0C07, 1, "deutsch"},
    NameRow{0x0807, 0x0807, 1, "deutsch"}, NameRow{0x1407, 0x1407, 1, "deutsch"},
    NameRow{0x1007, 0x1007, 1, "deutsch"},
    NameRow{0x0410, 0x0810, 0x400, "italiano"},
    NameRow{0x040A, 0x080A, 0x400, "español"}, NameRow{0x100A, 0x500A, 0x400, "español"},
    NameRow{0x0401, 0x4001, 0x400, "العربية"},
    NameRow{0x0416, 0x0816, 0x400, "português"},
    NameRow{0x0412, 0x0412, 1, "한국의"},
};

}  // namespace

// Cuts the charset and modifier off, splits the rest at the underscore and scans the table.
// "de_AT@euro" is cut to "de_AT", split into "de" and "AT", and gives 0x0C07.
std::uint32_t LocaleIdFromPosix(std::string_view locale) {
    // language[_COUNTRY][.charset][@modifier]
    const size_t cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos) {
        locale = locale.substr(0, cut);
    }
    const size_t underscore = locale.find('_');
    // Without an underscore the position is npos, and substr then takes the whole text as the
    // language.
    const std::string_view language = locale.substr(0, underscore);
    const std::string_view country = underscore == std::string_view::npos ? std::string_view{} : locale.substr(underscore + 1);
    // Returned as it stands when no row has the language, as for the locale "C".
    std::uint32_t fallback = 0x0409;
    for (const LocaleRow& row : kLocaleRows) {
        if (row.language != language) {
            continue;
        }
        // A locale without a country matches the row with the empty country here: "de" gives
        // 0x0407 at once.
        if (row.country == country) {
            return row.id;
        }
        if (row.country.empty()) {
            // Remembered while the scan goes on, because a row with the exact country may still
            // follow. "pt_AO" has no row of its own, so it ends with the 0x0816 of plain "pt".
            fallback = row.id;
        }
    }
    return fallback;
}

std::string LanguageNameForLocaleId(std::uint32_t id) {
    for (const NameRow& row : kNameRows) {
        // A step of 0x400 keeps the low ten bits, which hold the primary language in a Windows
        // locale identifier, and raises the sublanguage above them. The French row visits 0x040C,
        // 0x080C, 0x0C0C, 0x100C and 0x140C.
        for (std::uint32_t v = row.first; v <= row.last; v += row.step) {
            if (v == id) {
                return std::string(row.name);
            }
        }
    }
    return "English";
}

std::string LangMgr::DefaultLanguageName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset. The first one with a value decides alone: LC_ALL=C
        // gives "English" even when LANG names a German locale.
        if (value != nullptr && *value != '\0') {
            return LanguageNameForLocaleId(LocaleIdFromPosix(value));
        }
    }
    return "English";
}

}  // namespace vidmill
