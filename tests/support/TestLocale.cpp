#include "TestLocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vidmill::test {

namespace {

// Every category of the locale source, except the character classes and the
// collation, which come from "POSIX": compiling those two for all of Unicode
// takes most of localedef's time, and no test depends on them.
std::string ReducedSource(const std::string& source) {
    std::string text;
    for (const char* category : {"LC_IDENTIFICATION", "LC_CTYPE", "LC_COLLATE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME",
                                 "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
                                 "LC_MEASUREMENT"}) {
        const std::string from =
            std::string(category) == "LC_CTYPE" || std::string(category) == "LC_COLLATE" ? "POSIX" : source;
        text += std::string(category) + "\ncopy \"" + from + "\"\nEND " + category + "\n";
    }
    return text;
}

}  // namespace

TestLocale::TestLocale(const std::string& name) {
    // "de_DE.UTF-8": the source "de_DE" in the character map "UTF-8".
    const size_t dot = name.find('.');
    const std::string source = name.substr(0, dot);
    const std::string charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
    const std::filesystem::path definition = folder_ / "definition";
    const std::filesystem::path target = folder_ / name;
    const bool known = std::filesystem::exists(std::filesystem::path("/usr/share/i18n/locales") / source);
    if (known) {
        std::ofstream(definition) << ReducedSource(source);
        // -c: locale sources that draw warnings are still compiled.
        const std::string command = "localedef -c -i '" + definition.string() + "' -f '" + charmap + "' '" +
                                    target.string() + "' >/dev/null 2>&1";
        static_cast<void>(std::system(command.c_str()));
    }
    ok_ = std::filesystem::exists(target / "LC_NUMERIC");
    if (const char* old = std::getenv("LOCPATH")) {
        old_locpath_ = old;
    }
    setenv("LOCPATH", folder_.path().c_str(), 1);
}

TestLocale::~TestLocale() {
    if (old_locpath_) {
        setenv("LOCPATH", old_locpath_->c_str(), 1);
    } else {
        unsetenv("LOCPATH");
    }
}

ScopedProcessLocale::ScopedProcessLocale(const std::string& name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    previous_ = current != nullptr ? current : "C";
    ok_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
}

ScopedProcessLocale::~ScopedProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

}  // namespace vidmill::test
