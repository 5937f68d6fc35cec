/*
 * Copies a folder's top-level entries one by one, each with its contents, into a freshly made
 * folder, and stops at the first error.
 */
#include "ProgramCopy.h"

#include "updates/InstallFolders.h"
#include "updates/UpdatePaths.h"

#include <system_error>

namespace vidmill {

bool CopyProgramFolder(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Naming from as the model gives the new folder its attributes. A folder that already exists
    // yields false without an error code, so the message then carries no reason.
    if (!fs::create_directory(to, from, ec)) {
        error = "cannot create " + to.string() + (ec ? ": " + ec.message() : "");
        return false;
    }
    // A failed open or step ends the loop with ec set; the check after it tells that from a normal
    // end.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (name == kUpdateFolderName || name == kUnconfirmedMark) {
            continue;
        }
        fs::copy(it->path(), to / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec) {
            error = "cannot copy " + it->path().string() + ": " + ec.message();
            return false;
        }
    }
    if (ec) {
        error = "cannot read " + from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace vidmill
