/*
 * Keeps one installed shell in an atomic pointer and forwards requests to it.
 */
#include "DesktopShell.h"

#include <atomic>

namespace vidmill {

namespace {
std::atomic<IDesktopShell*> g_shell{nullptr};
}

void SetDesktopShell(IDesktopShell* shell) { g_shell.store(shell); }

bool OpenFolderAndSelect(const std::string& path) {
    // Loaded once, so the null test and the call see the same pointer.
    IDesktopShell* shell = g_shell.load();
    return shell != nullptr && shell->OpenFolderAndSelect(path);
}

int ShutdownComputer() {
    IDesktopShell* shell = g_shell.load();
    return shell != nullptr ? shell->ShutdownComputer() : -1;
}

}  // namespace vidmill
