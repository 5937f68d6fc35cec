#pragma once

#include <filesystem>
#include <string>

namespace vidmill {

// Swaps two folders of one file system in a single step: at every moment each name
// holds one whole folder. False with a message in error when the file system cannot
// do it; nothing has moved then.
bool ExchangeFolders(const std::filesystem::path& a, const std::filesystem::path& b, std::string& error);

// Writes everything under the folder's file system to the disk, so that a swap after
// it never brings in a folder whose files are still only in memory.
void SyncFileSystem(const std::filesystem::path& folder);

}  // namespace vidmill
