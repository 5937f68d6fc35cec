/*
 * Walks the text once, keeping two states: inside a token and inside quotes.
 */
#include "transcoder/SplitArguments.h"

namespace vidmill {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> args;
    bool in_token = false;
    bool in_quotes = false;
    for (char c : text) {
        if (in_quotes) {
            if (c == '"') {
                // The token stays open after the closing quote, so a"b c"d gives the one argument
                // ab cd.
                in_quotes = false;
            } else {
                args.back() += c;
            }
        } else if (IsSeparator(c)) {
            in_token = false;
        } else {
            // Opening the token before looking at the quote is what makes "" an argument.
            if (!in_token) {
                args.emplace_back();
                in_token = true;
            }
            if (c == '"') {
                in_quotes = true;
            } else {
                args.back() += c;
            }
        }
    }
    return args;
}

}  // namespace vidmill
