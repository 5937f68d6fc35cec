#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>

namespace vidmill {

// What the update dialog shows and can do: the state of the update procedure, the byte
// counts of the running download, a new check, and aborting the download.
class IUpdateStatus {
public:
    virtual ~IUpdateStatus() = default;

    virtual int State() const = 0;
    // Bytes done and bytes expected as the download last reported them; expected is 0
    // while unknown.
    virtual std::pair<qint64, qint64> Progress() const = 0;
    // Why the last check, download or install failed; empty when it did not.
    virtual QString Failure() const = 0;
    // Checks again, also after a check that ended.
    virtual void StartCheck() = 0;
    // Ends the running check or package download; the procedure counts it as aborted.
    virtual void AbortDownload() = 0;
};

}  // namespace vidmill
