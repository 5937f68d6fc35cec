/*
 * Turns reports posted from another thread into calls made on the test thread. Posts append to a
 * locked queue and wake the waiter; the Run methods take events off one by one until the manager's
 * state or the byte count satisfies them. Questions are answered directly from public fields,
 * without the lock.
 */
#include "QueueUpdateHost.h"

#include "updates/UpdateManager.h"
#include "updates/UpdateState.h"

namespace vidmill::test {

void QueueUpdateHost::PostUpdateProgress(std::int64_t done, std::int64_t expected) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back({kMsgUpdateProgress, done, expected});
    }
    posted_.notify_all();
}

void QueueUpdateHost::PostUpdateFinished(int result, std::int64_t elapsedMs) {
    {
        std::lock_guard lock(mutex_);
        // The result travels as first; DeliverNext passes only that on, not the elapsed time.
        events_.push_back({kMsgUpdateFinished, result, elapsedMs});
    }
    posted_.notify_all();
}

bool QueueUpdateHost::OfferUpdate(const UpdateOffer&, const std::filesystem::path&) {
    ++offers;
    return acceptOffer;
}

bool QueueUpdateHost::AskOkCancel(const std::string& textKey) {
    asked.push_back(textKey);
    return acceptInstall;
}

void QueueUpdateHost::RequestClose() { ++closeRequests; }

bool QueueUpdateHost::DeliverNext(UpdateManager& manager, std::chrono::steady_clock::time_point deadline) {
    Event event{};
    {
        std::unique_lock lock(mutex_);
        // The predicate covers reports queued before the wait as well as spurious wakeups.
        if (!posted_.wait_until(lock, deadline, [this] { return !events_.empty(); })) {
            return false;
        }
        event = events_.front();
        events_.pop_front();
    }
    // Handled after the lock is released, so the manager may post again from inside this call
    // without a deadlock.
    if (event.message == kMsgUpdateProgress) {
        progress.emplace_back(event.first, event.second);
    } else {
        manager.OnDownloadFinished(static_cast<int>(event.first));
    }
    return true;
}

bool QueueUpdateHost::RunUntilSettled(UpdateManager& manager, std::chrono::seconds limit) {
    // One deadline covers the whole loop; a steady trickle of reports does not extend it.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (manager.state() == kUpdateChecking || manager.state() == kUpdateDownloading) {
        if (!DeliverNext(manager, deadline)) {
            return false;
        }
    }
    return true;
}

bool QueueUpdateHost::RunUntilProgress(UpdateManager& manager, std::int64_t done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Reports delivered by an earlier call count too, so this may return without waiting.
    while (progress.empty() || progress.back().first < done) {
        if (!DeliverNext(manager, deadline)) {
            return false;
        }
    }
    return true;
}

}  // namespace vidmill::test
