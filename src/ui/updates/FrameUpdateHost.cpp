/*
 * Carries the update procedure's calls over to the main frame in two ways. Progress and the end of
 * a download are packed into events and posted. The offer and the questions run modal dialogs,
 * which hold their caller until the user has answered.
 */
#include "FrameUpdateHost.h"

#include "CUpdateTip.h"
#include "KeyText.h"
#include "app/FramePoster.h"
#include "frame/CMainFrame.h"
#include "frame/CommandIds.h"
#include "frame/FrameEvents.h"

#include <QMessageBox>

namespace vidmill {

FrameUpdateHost::FrameUpdateHost(const LangMgr& languages) : languages_(languages) {}

FrameUpdateHost::~FrameUpdateHost() = default;

void FrameUpdateHost::SetFrame(CMainFrame* frame) { frame_ = frame; }

// qintptr is as wide as a pointer, so byte counts from 2 GiB up fit only in a 64-bit build.
void FrameUpdateHost::PostUpdateProgress(std::int64_t done, std::int64_t expected) {
    PostFrameEvent(new FrameMessage(msg::kDownloadStep, static_cast<qintptr>(done), static_cast<qintptr>(expected)));
}

void FrameUpdateHost::PostUpdateFinished(int result, std::int64_t elapsedMs) {
    PostFrameEvent(new FrameMessage(msg::kDownloadDone, result, static_cast<qintptr>(elapsedMs)));
}

bool FrameUpdateHost::OfferUpdate(const UpdateOffer& offer, const std::filesystem::path& descriptionFile) {
    CUpdateTip tip(languages_, offer, descriptionFile, frame_);
    return tip.exec() == QDialog::Accepted;
}

// True only for OK; Escape or closing the box counts as Cancel.
bool FrameUpdateHost::AskOkCancel(const std::string& textKey) {
    QMessageBox box(QMessageBox::Question, KeyText(languages_, "product_name"),
                    KeyText(languages_, textKey.c_str()), QMessageBox::Ok | QMessageBox::Cancel, frame_);
    box.setObjectName(QStringLiteral("UpdateQuestion"));
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

void FrameUpdateHost::RequestClose() {
    // The frame is the context object of the queued call below, so it must exist here. If it is
    // destroyed before the call runs, Qt drops the call.
    if (frame_ == nullptr) {
        return;
    }
    // Queued like a posted close request: the question that led here has gone first.
    QMetaObject::invokeMethod(
        frame_.data(),
        [frame = frame_] {
            if (frame != nullptr) {
                frame->Commands().Execute(cmd::kExit);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace vidmill
