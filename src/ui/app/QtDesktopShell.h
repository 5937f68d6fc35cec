#pragma once

#include "app/DesktopShell.h"

namespace vidmill {

// The desktop session's services for the engine: the file manager over D-Bus (else
// the folder opened as a whole), and powering off through logind (else systemctl,
// started without a shell).
class QtDesktopShell : public IDesktopShell {
public:
    bool OpenFolderAndSelect(const std::string& path) override;
    int ShutdownComputer() override;
};

}  // namespace vidmill
