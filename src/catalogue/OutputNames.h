#pragma once

#include <string>
#include <string_view>
#include <system_error>

// The names of a job's files in its output folder: the output itself, the numbered
// pieces of a split job, and the partial file each is written under until complete.
namespace vidmill {

// True when the option text limits each output by time ("-t ") or size ("-fs "), so
// that the job writes a series of numbered pieces. "-threads 2" does not split.
bool IsSplitJob(std::string_view options);

// "<output up to its extension> - NN.<extension>": the piece number with at least two
// digits. Empty when the output's file name has no extension.
std::string PieceOutputName(const std::string& output, int piece);

// The longest file name a file system takes, in bytes.
inline constexpr size_t kLongestFileName = 255;

// The output path with its name's stem cut (at a character boundary) so that every
// name the job makes from it fits in kLongestFileName bytes: the partial name, a
// piece number up to four digits and a " (NNN)" that keeps it unique. The folder and
// the extension are kept; a name that fits is returned as it is.
std::string FitOutputName(const std::string& output);

// The hidden name an output is written under until it is complete:
// "<folder>/.<name>.partial.<extension>" (the extension kept, so that the container
// is still chosen by it). File managers and folder scans pass over it, and no
// conversion leaves a file of that pattern under a final name.
std::string PartialOutputName(const std::string& output);

// Creates an empty work file for the output, "<folder>/.<name>.XXXXXX<extension>" with
// a name made unique at creation, in the output's folder (so that what is made from it
// stays on one file system); its path, or empty with *error.
std::string CreateWorkFile(const std::string& output, const std::string& extension,
                           std::error_code* error = nullptr);

// Reserves the first free name among wanted, "base (1).ext", "base (2).ext"... for a
// job's output and returns it; empty (with *error) when a name cannot be checked or
// created. A name is free when neither it nor its partial name exists, and for a split
// job also no numbered piece of it (complete or partial) of any number; a partial file
// that a killed run left (held in use by no job, untouched for some seconds) is
// deleted and does not count. The partial name of the chosen output is created empty
// at once, so that the name stays taken while nothing exists under the final name yet.
std::string ReserveOutputName(const std::string& wanted, bool split, std::error_code* error = nullptr);

}  // namespace vidmill
