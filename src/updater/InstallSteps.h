#pragma once

#include <functional>

namespace vidmill {

// The points an install passes, in order (kEntryWritten once per package entry). Tests
// stop the updater at each of them to see that the program folder stays whole.
enum class InstallStep { kLocked, kEntryWritten, kStaged, kSwapped, kStarted };

using InstallStepHook = std::function<void(InstallStep)>;

}  // namespace vidmill
