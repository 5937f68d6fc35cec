#pragma once

#include <cstdio>

namespace vidmill::cli {

// While it exists, what the libraries and the transcoder print on standard error goes
// nowhere (each job's lines reach its task's log instead), and the tool's own messages
// go to the original standard error through stream().
class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

    std::FILE* stream() const { return stream_ != nullptr ? stream_ : stderr; }

private:
    int saved_ = -1;
    std::FILE* stream_ = nullptr;
};

}  // namespace vidmill::cli
