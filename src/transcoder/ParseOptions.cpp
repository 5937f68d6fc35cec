/*
 * Turns a command line into values in an OptionStaging. ParseOptions walks the arguments, finds
 * the table row for each option and fetches its value; ApplyOption then stores it through the
 * row's member pointer or calls the row's handler. Numbers pass through ParseNumberInRange, which
 * handlers can also call, as they can ParseTimeValue. Errors detected here print their message
 * first and then leave through CommandLineError, so nothing after a failed option is applied.
 */
#include "transcoder/ParseOptions.h"

#include "i18n/NumberText.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/OptionTable.h"
#include "transcoder/TranscodeAbort.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vidmill {
namespace {

// Shared by the whole process and overwritten at the start of each parse, so a reference from
// CurrentProgramName shows the newer name afterwards.
std::string g_program_name;

// Releases the staging before throwing; the throw is also what keeps the noreturn promise should
// AbortStaging come back.
[[noreturn]] void CommandLineError(OptionStaging& staging) {
    AbortStaging(staging, kRefusedArguments);
    throw TranscodeAbort(kRefusedArguments);
}

// A double as float; values beyond the float range become infinite.
float ToFloat(double value) {
    // Tested before the cast because converting a double outside the float range is undefined:
    // 1e39 becomes infinity here.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -kMax) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// The first matching flag decides, so the order of the tests matters for a row with several. name
// lacks the leading dash, option_text keeps it for messages, and arg is empty for rows without
// kHasArg.
void ApplyOption(OptionStaging& staging, const OptionEntry& entry, const char* name, const std::string& option_text,
                 const std::string& arg) {
    const unsigned flags = entry.flags;
    if ((flags & kString) != 0) {
        staging.*entry.string_target = arg;
    } else if ((flags & kBool) != 0) {
        staging.*entry.int_target = 1;
    } else if ((flags & kInt) != 0) {
        // The int limits make the cast well defined; a fraction is cut off, so "2.7" stores 2.
        staging.*entry.int_target = static_cast<int>(ParseNumberInRange(
            staging, name, arg, NumberKind::kInt, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    } else if ((flags & kInt64) != 0) {
        // As a double the upper limit rounds up to 2^63, which no int64_t holds; the kInt64 test
        // in ParseNumberInRange refuses that value before this cast.
        staging.*entry.int64_target = static_cast<int64_t>(
            ParseNumberInRange(staging, name, arg, NumberKind::kInt64, -9223372036854775808.0, 9223372036854775807.0));
    } else if ((flags & kFloat) != 0) {
        const double value = ParseNumberInRange(staging, name, arg, NumberKind::kFloat,
                                                -std::numeric_limits<double>::infinity(),
                                                std::numeric_limits<double>::infinity());
        staging.*entry.float_target = ToFloat(value);
    } else if ((flags & kFuncWithName) != 0) {
        if (entry.named_handler(staging, name, arg) < 0) {
            PrintDiagnostic("%s: unrecognized option '%s'\n", g_program_name.c_str(), option_text.c_str());
            CommandLineError(staging);
        }
    } else if (entry.handler != nullptr) {
        entry.handler(staging, arg);
    }
}

}  // namespace

const std::string& CurrentProgramName() { return g_program_name; }

void ParseOptions(OptionStaging& staging, const std::vector<std::string>& args, BareArgumentHandler handler) {
    g_program_name = args.empty() ? std::string() : args[0];
    const std::span<const OptionEntry> table = OptionTable();
    // Options without a row of their own use the second-to-last row, so the table's last two rows
    // must keep their places.
    const OptionEntry& default_row = table[table.size() - 2];
    bool options_ended = false;
    size_t index = 1;
    while (index < args.size()) {
        const std::string& arg = args[index++];
        // Only the first "--" is swallowed; a later one is a bare argument like any other.
        if (!options_ended && arg == "--") {
            options_ended = true;
            continue;
        }
        // A lone "-" is too short to be an option and counts as bare.
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            if (handler != nullptr) {
                handler(staging, arg);
            }
            continue;
        }
        const std::string name = arg.substr(1);
        const OptionEntry* entry = &FindOption(name);
        if (entry->name == nullptr) {
            entry = &default_row;
        }
        std::string value;
        // The next argument is taken as it stands, even with a leading dash: "-ss -5" gives the
        // value "-5".
        if ((entry->flags & kHasArg) != 0) {
            if (index >= args.size()) {
                PrintDiagnostic("%s: missing argument for option '%s'\n", g_program_name.c_str(), arg.c_str());
                CommandLineError(staging);
            }
            value = args[index++];
        }
        ApplyOption(staging, *entry, name.c_str(), arg, value);
        // No row has the exit-after flag; a request is never ended from here.
    }
}

// The tests build on each other: trailing text such as "12x" fails on the used length, NaN is
// caught explicitly because it would slip through both range comparisons, and the kInt64 test
// rules out 2^63 before casting. There, 2.5 fails since it comes back from int64_t as 2.
double ParseNumberInRange(OptionStaging& staging, const char* context, const std::string& text, NumberKind kind,
                          double min, double max) {
    size_t used = 0;
    const double value = ParseDouble(text, &used);
    if (used != text.size() || std::isnan(value)) {
        PrintDiagnostic("Expected number for %s but found: %s\n", context, text.c_str());
    } else if (value < min || value > max) {
        PrintDiagnostic("The value for %s was %s which is not within %f - %f\n", context, text.c_str(), min, max);
    } else if (kind == NumberKind::kInt64 &&
               (value >= 9223372036854775808.0 || static_cast<double>(static_cast<int64_t>(value)) != value)) {
        PrintDiagnostic("Expected int64 for %s but found %s\n", context, text.c_str());
    } else {
        return value;
    }
    // Reached from each failed test; it does not return, so no result is needed.
    CommandLineError(staging);
}

int64_t ParseTimeValue(OptionStaging& staging, const char* context, const std::string& text, bool is_duration) {
    int64_t us = 0;
    // A duration of "1.5" gives 1500000.
    if (av_parse_time(&us, text.c_str(), is_duration ? 1 : 0) < 0) {
        PrintDiagnostic("Invalid %s specification for %s: %s\n", is_duration ? "duration" : "date", context,
                        text.c_str());
        CommandLineError(staging);
    }
    return us;
}

}  // namespace vidmill
