#pragma once

#include "TempDir.h"

#include <optional>
#include <string>

namespace vidmill::test {

// A locale such as "de_DE.UTF-8" compiled with localedef from the system's
// locale sources into a temporary folder, which LOCPATH names while the object
// lives, so that a test runs under that locale whatever locales the machine
// has installed. Its numbers, dates, messages, names and addresses are the
// locale's own; its character classes and collation are those of "POSIX"
// (quick to compile). ok() is false when the sources or localedef are missing
// (scripts/install-deps.sh installs them with the "locales" package).
class TestLocale {
public:
    explicit TestLocale(const std::string& name);
    ~TestLocale();
    TestLocale(const TestLocale&) = delete;
    TestLocale& operator=(const TestLocale&) = delete;

    bool ok() const { return ok_; }

private:
    TempDir folder_;
    std::optional<std::string> old_locpath_;
    bool ok_ = false;
};

// The process's locale (all categories) set to name while the object lives,
// as a program that follows its user's locale has it.
class ScopedProcessLocale {
public:
    explicit ScopedProcessLocale(const std::string& name);
    ~ScopedProcessLocale();
    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

    bool ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = false;
};

}  // namespace vidmill::test
