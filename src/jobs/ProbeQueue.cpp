#include "jobs/ProbeQueue.h"

#include "app/FileUtils.h"
#include "app/Thread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

namespace vidmill {

// Shared by the owner and the workers, and kept alive by a worker that outlives the queue.
// Every field is guarded by mutex; the probes also read cancelled without it.
struct ProbeQueue::State {
    std::mutex mutex;
    std::condition_variable wake;  // a worker waits here for work
    std::atomic<bool> cancelled{false};
    std::function<void()> notice;   // called under mutex, so that Cancel ends the calls
    std::deque<std::string> given;  // paths not yet expanded, in order
    bool expanding = false;         // a worker is expanding a given path
    std::vector<std::string> files;                    // the files, in order
    std::vector<std::optional<ProbedSource>> results;  // by file; empty until probed or once taken
    size_t started = 0;         // files handed to a worker
    size_t taken = 0;           // results taken by the owner
    std::vector<bool> waiting;  // by worker: on a file (probing or listing)

    void Notify() const {
        if (notice) {
            notice();
        }
    }
};

namespace {

// The files a given path stands for: itself, or every file under a folder.
std::vector<std::string> Expand(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        return {path};
    }
    std::vector<std::string> found;
    CollectFiles(path, found);
    return found;
}

}  // namespace

// One probing thread: takes the next file, else expands the next given path, else waits.
class ProbeQueue::Worker : public CThread {
public:
    Worker(std::shared_ptr<State> state, size_t slot) : state_(std::move(state)), slot_(slot) {}
    size_t Slot() const { return slot_; }

    // Does the work there is; waits for more while moreMayCome, else returns when none is left.
    static void Work(State& state, size_t slot, bool moreMayCome) {
        std::unique_lock lock(state.mutex);
        while (!state.cancelled) {
            if (state.started < state.files.size()) {
                const size_t index = state.started++;
                const std::string path = state.files[index];
                state.waiting[slot] = true;
                lock.unlock();
                ProbedSource source = ProbeSource(path, &state.cancelled);
                lock.lock();
                state.waiting[slot] = false;
                state.results[index] = std::move(source);
                // Results after the first one not taken wait for it.
                if (index == state.taken) {
                    state.Notify();
                }
            } else if (!state.given.empty() && !state.expanding) {
                // One path at a time, so that the files keep the order of the paths.
                const std::string path = std::move(state.given.front());
                state.given.pop_front();
                state.expanding = true;
                state.waiting[slot] = true;
                lock.unlock();
                std::vector<std::string> found = Expand(path);
                lock.lock();
                state.waiting[slot] = false;
                state.expanding = false;
                state.files.insert(state.files.end(), std::make_move_iterator(found.begin()),
                                   std::make_move_iterator(found.end()));
                state.results.resize(state.files.size());
                state.wake.notify_all();
                state.Notify();
            } else if (moreMayCome) {
                state.wake.wait(lock);
            } else {
                return;
            }
        }
    }

protected:
    void Run() override { Work(*state_, slot_, true); }

private:
    const std::shared_ptr<State> state_;
    const size_t slot_;
};

ProbeQueue::ProbeQueue(int threads, std::function<void()> notice) : state_(std::make_shared<State>()) {
    state_->notice = std::move(notice);
    const size_t count = static_cast<size_t>(std::max(threads, 1));
    state_->waiting.assign(count, false);
    for (size_t slot = 0; slot < count; ++slot) {
        auto* worker = new Worker(state_, slot);
        worker->SetThreadName("probe " + std::to_string(slot + 1));
        if (!worker->Start()) {
            delete worker;
            continue;
        }
        workers_.push_back(worker);
    }
}

ProbeQueue::~ProbeQueue() {
    Cancel();
    for (Worker* worker : workers_) {
        bool waiting = false;
        {
            std::lock_guard lock(state_->mutex);
            waiting = state_->waiting[worker->Slot()];
        }
        if (waiting) {
            worker->ReleaseWhenDone();
        } else {
            // A worker on no file starts no other once cancelled: it ends at once.
            worker->Wait(-1);
            delete worker;
        }
    }
}

void ProbeQueue::Add(const std::vector<std::string>& paths) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled) {
            return;
        }
        state_->given.insert(state_->given.end(), paths.begin(), paths.end());
    }
    state_->wake.notify_all();
    // Without a thread of its own (none could be started) the queue works on the caller's.
    if (workers_.empty()) {
        Worker::Work(*state_, 0, false);
    }
}

std::vector<ProbedSource> ProbeQueue::TakeReady(ProbeProgress* progress) {
    std::lock_guard lock(state_->mutex);
    State& state = *state_;
    std::vector<ProbedSource> ready;
    while (!state.cancelled && state.taken < state.results.size() && state.results[state.taken]) {
        ready.push_back(std::move(*state.results[state.taken]));
        state.results[state.taken].reset();
        ++state.taken;
    }
    if (progress != nullptr) {
        progress->files = static_cast<int>(state.files.size());
        progress->taken = static_cast<int>(state.taken);
        progress->next = state.taken < state.files.size() ? state.files[state.taken] : std::string();
        progress->finished = state.given.empty() && !state.expanding && state.taken == state.files.size();
    }
    return ready;
}

void ProbeQueue::Cancel() {
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
        state_->notice = nullptr;
        state_->given.clear();
    }
    state_->wake.notify_all();
}

}  // namespace vidmill
