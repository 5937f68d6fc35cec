#pragma once

#include "StreamDigest.h"
#include "app/Thread.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vidmill {

// How a download ended.
enum DownloadResult : int {
    kDownloadOk = 0,
    kDownloadFailed = 1,
    kDownloadNotFound = 2,  // no such host, or the server has no such file
    kDownloadAborted = 3,
    kDownloadTooLarge = 4,  // more bytes came than the download may have
    kDownloadStalled = 5,   // the transfer went slower than TransferLimits allow
};

// When a transfer counts as stalled: slower than bytesPerSecond for seconds on end
// (also while connecting or waiting for the first byte).
struct TransferLimits {
    long seconds = 30;
    long bytesPerSecond = 64;
};

// Told about a download's progress and end; both run on the download thread.
class IDownloadObserver {
public:
    virtual ~IDownloadObserver() = default;
    // expected is 0 while the size is not known.
    virtual void OnDownloadProgress(std::int64_t done, std::int64_t expected) = 0;
    virtual void OnDownloadComplete(int result, std::int64_t elapsedMs) = 0;
};

// Downloads one URL into one file on a thread of its own. The file appears under its
// name only when the transfer succeeded. Caches are bypassed, certificates checked,
// redirects followed within the URL's scheme, and plain http is refused unless every
// connection goes to a loopback address. A download is refused once more than maxBytes
// arrive (whatever length the server announced), and ended when it stalls.
class DownloadThread : public CThread {
public:
    DownloadThread(std::string url, std::filesystem::path target, IDownloadObserver& observer, std::int64_t maxBytes,
                   const TransferLimits& limits);
    ~DownloadThread() override;

    // Sets the abort flag and waits for the thread to end; the transfer stops at its
    // next progress report and the thread reports kDownloadAborted.
    void Stop();

    // The size and digests of the bytes received, computed as they arrive; read them
    // once the thread has reported its end.
    const PackageDigests& digests() const { return digests_; }
    // How the download ended (a DownloadResult), -1 until the thread reports its end.
    int result() const { return result_.load(); }
    // Why a failed download failed, in the network library's words; read it once the
    // thread has reported its end.
    const std::string& failureText() const { return failureText_; }

protected:
    void Run() override;

private:
    int Transfer();
    static size_t WriteData(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, std::int64_t total, std::int64_t now, std::int64_t, std::int64_t);

    const std::string url_;
    const std::filesystem::path target_;
    IDownloadObserver& observer_;
    const std::int64_t maxBytes_;
    const TransferLimits limits_;
    std::atomic<int> result_{-1};
    std::atomic<bool> abort_{false};  // set by the owner's thread, read by the transfer
    std::FILE* out_ = nullptr;        // download thread only
    std::int64_t lastDone_ = -1;      // download thread only
    std::int64_t lastExpected_ = -1;  // download thread only
    std::int64_t received_ = 0;       // download thread only
    bool tooLarge_ = false;           // download thread only
    StreamDigest digest_;             // download thread only
    PackageDigests digests_;          // written by the download thread before it reports its end
    std::string failureText_;         // likewise
};

}  // namespace vidmill
