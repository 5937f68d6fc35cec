#include "StandInJournal.h"

#include "StandInControl.h"

#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vidmill::standin {
namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::set<std::string> failing;
    std::set<std::string> throwing;
    std::string text;  // what HelixStandInJournal handed out last
    std::atomic<bool> hold{false};
    std::atomic<bool> released{false};
    std::atomic<bool> holding{false};
    std::atomic<int> live{0};
};

State& TheState() {
    static State state;
    return state;
}

}  // namespace

void Record(const std::string& line) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.lines.push_back(line);
}

HxtResult Call(const std::string& call, const std::string& detail) {
    // Recorded first, so a call that then fails or throws is in the journal too. Record takes the
    // same mutex, so it must run before the lock below.
    Record(detail.empty() ? call : call + " " + detail);
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // The sets match the call name without its detail, and throwing goes before failing.
    if (state.throwing.count(call) != 0) {
        throw std::runtime_error("stand-in SDK: " + call + " throws");
    }
    return state.failing.count(call) != 0 ? kHxtFail : kHxtOk;
}

void CountObject(int change) { TheState().live += change; }

void HoldIfAsked(const std::atomic<bool>& cancelled) {
    State& state = TheState();
    if (!state.hold) {
        return;
    }
    state.holding = true;
    // Cancelling ends the wait as well, or a cancelled job could not finish.
    while (!state.released && !cancelled) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.holding = false;
}

}  // namespace vidmill::standin

using vidmill::standin::TheState;

extern "C" {

void HelixStandInReset() {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    state.lines.clear();
    state.failing.clear();
    state.throwing.clear();
    // The live count is kept, so objects left over from before still show. A thread already
    // waiting is not freed by this, since its loop does not look at hold.
    state.hold = false;
    state.released = false;
}

const char* HelixStandInJournal() {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    state.text.clear();
    for (const std::string& line : state.lines) {
        state.text += line;
        state.text += '\n';
    }
    return state.text.c_str();
}

void HelixStandInFailAt(const char* call) {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    state.failing.insert(call);
}

void HelixStandInThrowAt(const char* call) {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    state.throwing.insert(call);
}

void HelixStandInHoldFirstPass(int hold) {
    // Cleared first, so an earlier release cannot let the new hold pass at once.
    TheState().released = false;
    TheState().hold = hold != 0;
}

void HelixStandInReleaseHold() { TheState().released = true; }

int HelixStandInHolding() { return TheState().holding ? 1 : 0; }

int HelixStandInLiveObjects() { return TheState().live; }
}
