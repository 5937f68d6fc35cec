#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vidmill {

// A task's log keeps the newest text up to this many bytes.
inline constexpr size_t kTaskLogLimit = 1024 * 1024;

// Appends text to a task's log; when the log grows beyond the limit, the oldest text
// goes, up to the start of a line so that no line is cut (a single longer line keeps
// its end).
void AppendToTaskLog(std::string& log, std::string_view text, size_t limit = kTaskLogLimit);

}  // namespace vidmill
