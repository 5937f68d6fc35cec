#pragma once

#include <chrono>

namespace vidmill::cli {

// Ctrl+C (SIGINT) and SIGTERM during a conversion run: blocked in every thread from
// construction on (threads started later inherit that), and waited for by the main
// thread between polls, so that a stop runs on the main thread like any other command.
// Any thread can cut a wait short with Wake (a job that ended).
class RunSignals {
public:
    RunSignals();
    ~RunSignals();
    RunSignals(const RunSignals&) = delete;
    RunSignals& operator=(const RunSignals&) = delete;

    // Waits up to the time for a signal: its number, or 0 when none came (the time
    // ran out or Wake was called).
    int Wait(std::chrono::milliseconds timeout);
    // Ends the current or the next wait at once. Any thread.
    void Wake();

private:
    int signals_ = -1;  // a signalfd for the stop signals
    int wake_ = -1;     // an eventfd
};

}  // namespace vidmill::cli
