#pragma once

#include <string>
#include <vector>

namespace vidmill {

// Splits an argument string: tokens are separated by spaces, tabs, carriage
// returns and line feeds; double quotes make a literal run (white space
// included) that joins the characters next to it; there is no escape
// character; "" alone is an empty argument; an open quote runs to the end.
// The first token is the program name.
std::vector<std::string> SplitArguments(const std::string& text);

}  // namespace vidmill
