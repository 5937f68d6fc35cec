#pragma once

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
    virtual void StartCheck() = 0;
    // Ends the package download; the procedure then counts it as aborted.
    virtual void AbortDownload() = 0;
};

}  // namespace vidmill
