#pragma once

#include "cli/TerminalText.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vidmill::cli {

// One file of a conversion run as the closing table shows it.
struct SummaryRow {
    std::string task;
    std::string result;  // "completed", "failed", "stopped", "refused" or "skipped"
    std::vector<std::string> outputs;  // file names in the output folder
    std::int64_t bytes = -1;           // all outputs together; -1 for none
    std::string time = "-";            // how long the conversion took
};

// "512 B", "1.50 KB", "4.66 GB".
std::string SizeText(std::int64_t bytes);

// The table of every row: task, result, output files (one a line), size, time. On a
// terminal the results are coloured and the table is fitted to its width.
void PrintSummary(std::FILE* out, const Terminal& terminal, const std::vector<SummaryRow>& rows);

}  // namespace vidmill::cli
