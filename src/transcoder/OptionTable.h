#pragma once

#include "transcoder/OptionEntry.h"

#include <span>
#include <string_view>

namespace vidmill {

// The option table: 101 rows in their fixed order, then the ending row
// (name null) whose handler is SetGenericOption, used for every name that
// is not in the table.
std::span<const OptionEntry> OptionTable();

// Exact, case-sensitive linear search; the ending row when nothing matches.
const OptionEntry& FindOption(std::string_view name);

}  // namespace vidmill
