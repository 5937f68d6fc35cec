#pragma once

#include <exception>

namespace vidmill {

// Raised by a fatal transcoder error after everything held has been released;
// caught where an argument string is parsed and in each encoder's worker.
// It never leaves the thread that raised it.
class TranscodeAbort : public std::exception {
public:
    explicit TranscodeAbort(int code = -1) : code_(code) {}
    int code() const { return code_; }
    const char* what() const noexcept override { return "transcode aborted"; }

private:
    int code_;
};

}  // namespace vidmill
