// help-to-man: writes a program's manual page from its --help, so the page lists what
// the program itself says it takes.
// Usage: help-to-man PROGRAM NAME VERSION SUMMARY EXTRA.roff OUT.1
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Makes text literal for roff: "--help" becomes "\-\-help", so the dashes print as minus signs
// that can be copied and searched for.
std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // A dot or apostrophe at the start of a line would be read as a request; the zero-width \& in
    // front prevents that, so ".5" becomes "\&.5".
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

size_t Indent(const std::string& line) {
    const size_t first = line.find_first_not_of(' ');
    // A line of spaces counts as indented by its full length, so the substr in Body yields empty
    // text instead of throwing on npos.
    return first == std::string::npos ? line.size() : first;
}

std::string Upper(std::string text) {
    for (char& c : text) {
        // Changes ASCII letters only, whatever the locale.
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return text;
}

bool ReadHelp(const std::string& program, std::vector<std::string>& lines) {
    // The quotes keep a path with spaces as one shell word. Only standard output is captured, and
    // pclose runs when the pointer goes out of scope.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("'" + program + "' --help").c_str(), "r"), pclose);
    if (!pipe) {
        return false;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
        text.append(buffer, n);
    }
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    // The program's exit status is not looked at; this prefix is the test of usable help, and main
    // relies on it when it cuts the first 7 characters.
    return !lines.empty() && lines[0].starts_with("usage: ");
}

// The help's lines as roff: "name:" lines start sections, "-x  text" lines are tagged
// paragraphs (with the more deeply indented lines under them), the command lines of a
// "commands:" section are subsections, and example command lines stay as they are.
std::string Body(const std::vector<std::string>& lines, const std::string& name) {
    std::ostringstream out;
    out << ".SH DESCRIPTION\n";
    bool inCommands = false;
    bool inExamples = false;
    // Indent of the option whose paragraph is open; npos means none is.
    size_t optionIndent = std::string::npos;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t indent = Indent(line);
        const std::string text = line.substr(indent);
        // Examples end at the first line that is not a command line, even a blank one. The block
        // is closed before that line is handled, so the line still gets its own markup below.
        if (inExamples && !text.starts_with(name + " ")) {
            out << ".fi\n.RE\n";
            inExamples = false;
        }
        if (text.empty()) {
            out << ".PP\n";
            optionIndent = std::string::npos;
        } else if (indent == 0 && text.back() == ':' && text.find(' ') == std::string::npos) {
            out << ".SH " << Upper(text.substr(0, text.size() - 1)) << "\n";
            inCommands = text == "commands:";
            optionIndent = std::string::npos;
        } else if (text.starts_with("-")) {
            // Two spaces separate an option from its text, so "--parallel N  jobs at once" gives
            // the tag "--parallel N" and the text "jobs at once". Without a gap the whole line is
            // the tag, and deeper lines below supply the text.
            const size_t gap = text.find("  ");
            const size_t what = gap == std::string::npos ? gap : text.find_first_not_of(' ', gap);
            out << ".TP\n.B " << Escape(text.substr(0, gap)) << "\n";
            if (what != std::string::npos) {
                out << Escape(text.substr(what)) << "\n";
            }
            optionIndent = indent;
        } else if (inCommands && indent == 2) {
            out << ".SS " << Escape(text) << "\n";
            optionIndent = std::string::npos;
        } else if (text.back() == ':' && text.find(' ') == std::string::npos) {
            // Only indented headings get here, since those at the margin became sections above.
            out << ".PP\n" << Escape(text) << "\n";
            if (text == "examples:") {
                out << ".RS\n.nf\n";
                inExamples = true;
            }
            optionIndent = std::string::npos;
        } else if (optionIndent != std::string::npos && indent > optionIndent) {
            out << Escape(text) << "\n";
        } else {
            if (optionIndent != std::string::npos) {
                // Text no deeper than the option ends its paragraph; without the break roff would
                // run it into the option's description.
                out << ".PP\n";
                optionIndent = std::string::npos;
            }
            out << Escape(text) << "\n";
        }
    }
    // Help that finishes inside its examples still has the no-fill block open, which would spill
    // into the extra text.
    if (inExamples) {
        out << ".fi\n.RE\n";
    }
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fputs("usage: help-to-man PROGRAM NAME VERSION SUMMARY EXTRA.roff OUT.1\n", stderr);
        return 2;
    }
    const std::string name = argv[2];
    std::vector<std::string> lines;
    if (!ReadHelp(argv[1], lines)) {
        std::fprintf(stderr, "help-to-man: %s --help gave no usage\n", argv[1]);
        return 1;
    }
    std::ifstream extra(argv[5]);
    std::ostringstream extraText;
    // Inserting an empty or unopened file's buffer sets the fail bit on the receiving stream.
    // Collecting the text here keeps that away from out, whose state decides the exit status.
    extraText << extra.rdbuf();
    std::ofstream out(argv[6], std::ios::trunc);
    out << ".TH " << Upper(name) << " 1 \"\" \"Vidmill " << argv[3] << "\" \"User Commands\"\n"
        << ".SH NAME\n"
        << Escape(name) << " \\- " << Escape(argv[4]) << "\n"
        << ".SH SYNOPSIS\n"
        << Escape(lines[0].substr(7)) << "\n"
        << Body(lines, name) << extraText.str();
    return out ? 0 : 1;
}
