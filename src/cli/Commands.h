#pragma once

#include "cli/ConvertOptions.h"
#include "core/VidmillCore.h"

#include <span>

// The commands of vidmill-cli. Each returns the process's exit status: 0 success,
// 1 failure, 2 usage error.
namespace vidmill::cli {

inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

int RunInfo(VidmillCore& core);
// names_only: each profile's key name, then its display name when that differs, one a
// line (for completion scripts); otherwise the grouped table.
int RunProfiles(VidmillCore& core, bool names_only);
// probe [--json] FILE...
int RunProbe(std::span<char* const> args);
// thumbnail FILE OUT.bmp
int RunThumbnail(std::span<char* const> args);
int RunConvert(VidmillCore& core, const ConvertOptions& options);

}  // namespace vidmill::cli
