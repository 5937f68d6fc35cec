#pragma once

#include "jobs/ProbedSource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vidmill {

// How far a probe queue got, for a progress display.
struct ProbeProgress {
    int files = 0;          // files known so far (folders are expanded as the queue reaches them)
    int taken = 0;          // results taken
    std::string next;       // the file whose result comes next; empty while none is known
    bool finished = false;  // every path given was expanded and every result taken
};

// Probes files on worker threads of its own, so that a slow file (a network share, a
// huge file, a named pipe nobody writes to) holds up no caller; the folders among the
// paths given are expanded there too (recursively, as CollectFiles does). The owner
// takes the results in the order the files were given, whichever thread finished first.
// One owner thread calls the members; the notice runs on a worker thread (the owner's
// when no thread could be started) whenever something new can be taken, and never once
// the queue is cancelled.
class ProbeQueue {
public:
    // threads: how many files are probed at once (at least one).
    ProbeQueue(int threads, std::function<void()> notice);
    // Cancels, joins the threads that are idle and leaves those still probing to end on
    // their own: it never waits for a file.
    ~ProbeQueue();
    ProbeQueue(const ProbeQueue&) = delete;
    ProbeQueue& operator=(const ProbeQueue&) = delete;

    // Appends files or folders, after those given before.
    void Add(const std::vector<std::string>& paths);
    // The results ready in order from the first not yet taken; never waits.
    std::vector<ProbedSource> TakeReady(ProbeProgress* progress = nullptr);
    // Stops: nothing more is started or taken, no notice comes any more, a probe still
    // reading gives up at its next read and one waiting on its file is left to it (its
    // result is thrown away). Returns at once.
    void Cancel();

private:
    struct State;
    class Worker;
    std::shared_ptr<State> state_;
    std::vector<Worker*> workers_;
};

}  // namespace vidmill
