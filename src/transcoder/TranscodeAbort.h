#pragma once

#include <exception>

namespace vidmill {

// Why a request was refused while its argument string was parsed: the
// arguments themselves (an option, a value or a name is wrong), or the
// conversion they ask for (an input cannot be opened or read, an output
// cannot be created, memory ran out). PrepareTranscode returns these.
inline constexpr int kRefusedArguments = -1;
inline constexpr int kRefusedFiles = -2;

// Raised by a fatal transcoder error after everything held has been released;
// caught where an argument string is parsed and in each encoder's worker.
// It never leaves the thread that raised it. During a parse its code is the
// kind of refusal; otherwise -1.
class TranscodeAbort : public std::exception {
public:
    explicit TranscodeAbort(int code = kRefusedArguments) : code_(code) {}
    int code() const { return code_; }
    const char* what() const noexcept override { return "transcode aborted"; }

private:
    int code_;
};

}  // namespace vidmill
