#pragma once

#include "updates/UpdateHost.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vidmill {
class UpdateManager;
}

namespace vidmill::test {

// Stands in for the main window: posted reports wait in a queue until the test thread
// delivers them to the manager, as the window's event loop would; questions get the
// canned answers below and are recorded.
class QueueUpdateHost : public IUpdateHost {
public:
    bool acceptOffer = false;    // the offer window's answer
    bool acceptInstall = false;  // the answer to "update_ok" and "update_full"

    int offers = 0;
    std::vector<std::string> asked;  // language keys of the questions, in order
    int closeRequests = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;  // delivered reports

    void PostUpdateProgress(std::int64_t done, std::int64_t expected) override;
    void PostUpdateFinished(int result, std::int64_t elapsedMs) override;
    bool OfferUpdate(const UpdateOffer& offer, const std::filesystem::path& descriptionFile) override;
    bool AskOkCancel(const std::string& textKey) override;
    void RequestClose() override;

    // Delivers reports until the manager waits for no download any more; false when it
    // still does after the limit.
    bool RunUntilSettled(UpdateManager& manager, std::chrono::seconds limit = std::chrono::seconds(30));
    // Delivers reports until one tells of at least `done` bytes.
    bool RunUntilProgress(UpdateManager& manager, std::int64_t done,
                          std::chrono::seconds limit = std::chrono::seconds(30));

private:
    struct Event {
        int message;
        std::int64_t first;
        std::int64_t second;
    };
    bool DeliverNext(UpdateManager& manager, std::chrono::steady_clock::time_point deadline);

    std::mutex mutex_;  // guards events_ (download thread and test thread)
    std::condition_variable posted_;
    std::deque<Event> events_;
};

}  // namespace vidmill::test
