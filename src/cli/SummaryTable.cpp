#include "cli/SummaryTable.h"

#include "app/TextFormat.h"

#include <algorithm>
#include <array>

namespace vidmill::cli {
namespace {

constexpr size_t kColumns = 5;
using Cells = std::array<std::string, kColumns>;

const char* ResultColour(const std::string& result) {
    if (result == "completed") {
        return "32";
    }
    return result == "stopped" || result == "skipped" ? "33" : "31";
}

// The table's lines as cells: each task's first output on its own line, further
// outputs on lines of their own below it.
std::vector<Cells> Lines(const std::vector<SummaryRow>& rows) {
    std::vector<Cells> lines;
    lines.push_back({"Task", "Result", "Output", "Size", "Time"});
    for (const SummaryRow& row : rows) {
        const std::string first = row.outputs.empty() ? "-" : row.outputs.front();
        lines.push_back({row.task, row.result, first, row.bytes < 0 ? "-" : SizeText(row.bytes), row.time});
        for (size_t i = 1; i < row.outputs.size(); ++i) {
            lines.push_back({"", "", row.outputs[i], "", ""});
        }
    }
    return lines;
}

}  // namespace

std::string SizeText(std::int64_t bytes) {
    return bytes < 1024 ? std::to_string(std::max<std::int64_t>(bytes, 0)) + " B" : FormatFileSize(bytes);
}

void PrintSummary(std::FILE* out, const Terminal& terminal, const std::vector<SummaryRow>& rows) {
    std::vector<Cells> lines = Lines(rows);
    std::array<int, kColumns> widths{};
    for (const Cells& cells : lines) {
        for (size_t c = 0; c < kColumns; ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(cells[c]));
        }
    }
    if (terminal.interactive) {
        // Names give way first, the task's and the output's in turn, down to 12 columns.
        int total = 2 * static_cast<int>(kColumns - 1);
        for (const int width : widths) {
            total += width;
        }
        while (total >= terminal.width && (widths[0] > 12 || widths[2] > 12)) {
            int& wider = widths[0] >= widths[2] ? widths[0] : widths[2];
            --wider;
            --total;
        }
    }
    for (size_t line = 0; line < lines.size(); ++line) {
        const Cells& cells = lines[line];
        std::string text;
        for (size_t c = 0; c < kColumns; ++c) {
            std::string cell = FitWidth(cells[c], widths[c], terminal.unicode);
            // Sizes and times align right; the last column needs no padding after it.
            cell = c >= 3 ? PadLeft(cell, widths[c]) : c + 1 < kColumns ? PadRight(cell, widths[c]) : cell;
            if (c == 1 && line > 0 && !cells[c].empty()) {
                cell = Coloured(terminal, ResultColour(cells[c]), cell);
            } else if (line == 0) {
                cell = Coloured(terminal, "1", cell);
            }
            text += (c == 0 ? "" : "  ") + cell;
        }
        std::fprintf(out, "%s\n", text.c_str());
    }
}

}  // namespace vidmill::cli
