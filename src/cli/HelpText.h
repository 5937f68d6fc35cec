#pragma once

#include <string>
#include <string_view>

// The help texts of vidmill-cli: one per command, and the whole (every command).
namespace vidmill::cli {

// "usage: ..." with every command and its options.
std::string ProgramHelp();

// The help of one command ("convert", "probe", ...); empty for an unknown command.
std::string CommandHelp(std::string_view command);

// True when the arguments of a command ask for its help (--help or -h before any "--").
bool AsksForHelp(int argc, char* const* argv);

}  // namespace vidmill::cli
