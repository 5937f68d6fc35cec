#pragma once

#include <string>

namespace vidmill {

// Services of the desktop session that the engine asks for but cannot provide itself.
// The window layer installs the real one; tests install fakes.
class IDesktopShell {
public:
    virtual ~IDesktopShell() = default;
    // Opens a file manager window on the file's folder with the file selected.
    virtual bool OpenFolderAndSelect(const std::string& path) = 0;
    // Powers the computer off: 0 on success, negative on failure.
    virtual int ShutdownComputer() = 0;
};

// Installs the shell (nullptr removes it). The caller keeps ownership.
void SetDesktopShell(IDesktopShell* shell);

// Forward to the installed shell; without one they fail (false, -1).
bool OpenFolderAndSelect(const std::string& path);
int ShutdownComputer();

}  // namespace vidmill
