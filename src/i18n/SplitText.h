#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vidmill {

// Splits a list-valued text at every occurrence of the separator (an empty separator
// means ","). Empty pieces between separators are kept only when keepEmpty is set; an
// empty rest after the last separator is never kept. Pieces are appended to out.
void SplitText(std::string_view text, std::string_view separator, bool keepEmpty, std::vector<std::string>& out);

}  // namespace vidmill
