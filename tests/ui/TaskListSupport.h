#pragma once

#include "UiTestSupport.h"
#include "frame/CMainFrame.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace vidmill::test {

// A main frame on a fresh program folder with short generated clips beside it, and
// the frame's real task manager behind its task list.
class TaskListFixture {
public:
    explicit TaskListFixture(const std::string& basicSettings = {});
    ~TaskListFixture();

    // Writes one-second clips with these file names into the folder "clips" (or the
    // given sub-folder) and returns their paths in the same order.
    QStringList MakeClips(const std::vector<std::string>& names, const std::string& folder = "clips");
    // The folder converted files go to.
    QString OutputFolder() const;

    VidmillCore& core() { return folder_.core(); }
    CMainFrame& frame() { return *frame_; }
    const UiProgramFolder& folder() const { return folder_; }

private:
    UiProgramFolder folder_;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace vidmill::test
