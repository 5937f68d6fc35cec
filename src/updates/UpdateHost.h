#pragma once

#include "UpdateOffer.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vidmill {

// What the update procedure needs from the program around it. The window program
// implements it with posted events and modal dialogs; tests with a queue and canned
// answers.
class IUpdateHost {
public:
    virtual ~IUpdateHost() = default;

    // Called on the download thread: post kMsgUpdateProgress / kMsgUpdateFinished to
    // the main window. The handler of the latter calls UpdateManager::OnDownloadFinished.
    virtual void PostUpdateProgress(std::int64_t done, std::int64_t expected) = 0;
    virtual void PostUpdateFinished(int result, std::int64_t elapsedMs) = 0;

    // The rest runs on the user-interface thread.
    // Shows the offer of a found update modally (the description file holds its
    // release notes); true when the user wants it downloaded now.
    virtual bool OfferUpdate(const UpdateOffer& offer, const std::filesystem::path& descriptionFile) = 0;
    // Asks the question of a language key with OK and Cancel; true for OK.
    virtual bool AskOkCancel(const std::string& textKey) = 0;
    // Asks the main window to close (the updater waits for this process to end).
    virtual void RequestClose() = 0;
};

}  // namespace vidmill
