#pragma once

#include "TempDir.h"
#include "core/VidmillCore.h"

#include <QString>
#include <memory>
#include <string>

class QWidget;

namespace vidmill::test {

// A program folder in a temporary folder with the built data (languages, profiles,
// pictures) linked in, and an engine core started on it.
class UiProgramFolder {
public:
    UiProgramFolder();
    ~UiProgramFolder();

    // Writes the settings file (the "Basic" elements given) and starts a fresh core.
    VidmillCore& StartCore(const std::string& basicSettings = {});
    VidmillCore& core() { return *core_; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::unique_ptr<VidmillCore> core_;
};

// The text of the warning that a window shows over itself (ShowWarning), closing the
// warning; empty when none is shown.
QString TakeWarning(QWidget* window);

// The built program folder (binaries and data).
std::string BuiltProgramFolder();

}  // namespace vidmill::test
