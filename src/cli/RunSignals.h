#pragma once

#include <chrono>

namespace vidmill::cli {

// Ctrl+C (SIGINT) and SIGTERM during a conversion run: blocked in every thread from
// construction on (threads started later inherit that), and waited for by the main
// thread between polls, so that a stop runs on the main thread like any other command.
class RunSignals {
public:
    RunSignals();
    ~RunSignals();
    RunSignals(const RunSignals&) = delete;
    RunSignals& operator=(const RunSignals&) = delete;

    // Waits up to the time for a signal: its number, or 0 when none came.
    int Wait(std::chrono::milliseconds timeout);
};

}  // namespace vidmill::cli
