#pragma once

#include <string>
#include <vector>

namespace vidmill {

class IniFile;

// The last output folders, most recent first, kept in section "OutputDir" of the ini
// file under the keys "0" to "9".
namespace output_history {

inline constexpr int kStoredEntries = 10;
inline constexpr const char* kSection = "OutputDir";

// The stored folders up to the first empty value, each once, leaving out those that no
// longer name a folder and, with a log line, those that are not absolute.
std::vector<std::string> Load(const IniFile& ini);
// Writes the first ten entries (empty values for missing ones); false when the file
// cannot be written.
bool Save(IniFile& ini, const std::vector<std::string>& history);
// Puts the folder first, removing an equal entry further down.
void MoveToFront(std::vector<std::string>& history, const std::string& folder);

}  // namespace output_history

// Makes sure converted files can go to the folder: an existing folder is fine, a
// missing one is created with its missing parents. False when the path names a file,
// is not absolute, or cannot be created.
bool PrepareOutputFolder(const std::string& folder);

}  // namespace vidmill
