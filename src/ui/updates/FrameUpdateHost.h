#pragma once

#include "updates/UpdateHost.h"

#include <QPointer>

namespace vidmill {

class CMainFrame;
class LangMgr;

// The window program's side of the update procedure: the download thread's reports
// become events 0x2402 and 0x2401 posted to the main frame; the offer, the questions
// and the close request are windows and commands of the main frame. Before the frame
// exists (a package waiting at start-up) the questions are windows of their own.
class FrameUpdateHost : public IUpdateHost {
public:
    explicit FrameUpdateHost(const LangMgr& languages);
    ~FrameUpdateHost() override;

    // The main frame, owner of the windows and receiver of the close request.
    void SetFrame(CMainFrame* frame);

    void PostUpdateProgress(std::int64_t done, std::int64_t expected) override;
    void PostUpdateFinished(int result, std::int64_t elapsedMs) override;
    bool OfferUpdate(const UpdateOffer& offer, const std::filesystem::path& descriptionFile) override;
    bool AskOkCancel(const std::string& textKey) override;
    void RequestClose() override;

private:
    const LangMgr& languages_;
    QPointer<CMainFrame> frame_;  // user-interface thread only
};

}  // namespace vidmill
