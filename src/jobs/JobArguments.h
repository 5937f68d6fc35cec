#pragma once

#include <string>
#include <string_view>

// The argument strings an encoder hands to the transcoder, and the names of the
// pieces of a split job.
namespace vidmill {

// True when the option text limits each output by time ("-t ") or size ("-fs "), so
// that the job writes a series of numbered pieces. "-threads 2" does not split.
bool IsSplitJob(std::string_view options);

// "<output up to its extension> - NN.<extension>": the piece number with at least two
// digits. Empty when the output's file name has no extension.
std::string PieceOutputName(const std::string& output, int piece);

// "vidmill -y -i "<source>" <options> "<output>"", with "-threads <n>" before "-i" when
// codecThreads is above 0 (so that it reaches the decoders too). Empty when a path
// holds a double quote, which an argument string cannot carry (it would end the
// quoted path and let the rest of the name act as options).
std::string BuildArgumentString(const std::string& source, const std::string& options, const std::string& output,
                                int codecThreads = 0);

}  // namespace vidmill
