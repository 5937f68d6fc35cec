/*
 * Fetches one URL into a file on its own thread, hashing the bytes as they are written. Run calls
 * Transfer, which sets up libcurl and blocks while the two static callbacks store data, report
 * progress and watch the abort flag. Data goes to a ".part" file that takes the target name after
 * a complete transfer, so the target does not appear half written. Stop may come from another
 * thread, hence the atomic flag; the counters are touched by the callbacks, which libcurl runs on
 * the transferring thread.
 */
#include "DownloadThread.h"

#include "DownloadPolicy.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <type_traits>

namespace vidmill {

// OnProgress is declared with std::int64_t but handed to libcurl through a variadic call that
// checks no types, so a mismatch must stop the build here.
static_assert(std::is_same_v<curl_off_t, std::int64_t>, "progress callbacks take curl_off_t");

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

constexpr long kMaxRedirects = 5;

// The global setup must not run twice at once; call_once makes other threads wait until the first
// has finished.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Plain http connections must end at a loopback address, also after a redirect or a
// name lookup.
int RequireLoopback(void*, char* primaryIp, char*, int, int) {
    // libcurl calls this once connected but before the request is sent, so a refused server sees
    // no request.
    return IsLoopbackAddress(primaryIp) ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

// Turns libcurl's code into the download's own result. A 404 or 410 counts as not found like an
// unknown host, while a 500 falls through to the general failure.
int MapFailure(CURL* curl, CURLcode code) {
    if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY) {
        return kDownloadNotFound;
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        return kDownloadStalled;
    }
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status == 404 || status == 410) {
            return kDownloadNotFound;
        }
    }
    return kDownloadFailed;
}

}  // namespace

DownloadThread::DownloadThread(std::string url, std::filesystem::path target, IDownloadObserver& observer,
                               std::int64_t maxBytes, const TransferLimits& limits)
    : url_(std::move(url)), target_(std::move(target)), observer_(observer), maxBytes_(maxBytes), limits_(limits) {
    InitCurlOnce();
    SetThreadName("update download");
}

// The transfer uses this object's members, so it has to end before they are destroyed.
DownloadThread::~DownloadThread() { Stop(); }

void DownloadThread::Stop() {
    // Raised before the wait, so the callbacks can cut a running transfer short.
    abort_.store(true);
    Wait(-1);
}

void DownloadThread::Run() {
    const auto start = std::chrono::steady_clock::now();
    const int result = Transfer();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Stored before the observer is told, so a result read from the callback is already the final
    // one.
    result_.store(result);
    observer_.OnDownloadComplete(result, elapsed.count());
}

size_t DownloadThread::WriteData(char* data, size_t size, size_t count, void* self) {
    auto* thread = static_cast<DownloadThread*>(self);
    if (thread->abort_.load()) {
        // Returning fewer bytes than were offered makes libcurl end the transfer with a write
        // error.
        return 0;
    }
    // Refused before it is written: the file never holds more than the limit.
    thread->received_ += static_cast<std::int64_t>(size * count);
    // With a limit of 1000 and 900 bytes received, a block of 200 makes 1100 and is dropped whole;
    // exactly 1000 still passes.
    if (thread->received_ > thread->maxBytes_) {
        thread->tooLarge_ = true;
        return 0;
    }
    // A full disk shortens the count, which ends the transfer; the digest covers what was accepted
    // for the file.
    const size_t written = std::fwrite(data, size, count, thread->out_) * size;
    thread->digest_.Update(data, written);
    return written;
}

int DownloadThread::OnProgress(void* self, std::int64_t total, std::int64_t now, std::int64_t, std::int64_t) {
    auto* thread = static_cast<DownloadThread*>(self);
    // libcurl also calls this while no data arrives, so a stop works on a silent connection; a
    // nonzero return aborts.
    if (thread->abort_.load()) {
        return 1;
    }
    // libcurl repeats calls with unchanged numbers, and these are not passed on.
    if (now != thread->lastDone_ || total != thread->lastExpected_) {
        thread->lastDone_ = now;
        thread->lastExpected_ = total;
        thread->observer_.OnDownloadProgress(now, total);
    }
    return 0;
}

int DownloadThread::Transfer() {
    const std::string scheme = AllowedDownloadScheme(url_);
    if (scheme.empty()) {
        return kDownloadFailed;
    }
    std::filesystem::path partial = target_;
    partial += ".part";
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(partial.c_str(), "wb"));
    char failure[CURL_ERROR_SIZE] = "";  // outlives the handle that writes it
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    if (headers) {
        headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));
    }
    if (!file || !curl || !headers) {
        return kDownloadFailed;
    }
    out_ = file.get();
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, scheme.c_str());
    // Redirects keep to the scheme that was approved, so an https download cannot be sent on to
    // plain http.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Vidmill");
    // Makes a status of 400 or more a failure, so an error page is not saved as the download and
    // MapFailure can read the status.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits_.seconds);
    // Below this rate for the given seconds the transfer times out, which MapFailure reports as
    // stalled. A slow but steady download has no total time limit.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits_.bytesPerSecond);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits_.seconds);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, failure);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &DownloadThread::WriteData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &DownloadThread::OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    if (scheme == "http") {
        // No proxy in between, so the address checked is the server's own.
        curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &RequireLoopback);
    }
    const CURLcode code = curl_easy_perform(handle);
    digests_ = digest_.Finish();
    // Closing flushes the last buffered bytes and can fail, so its result counts. release() keeps
    // the smart pointer from closing the file again.
    const bool written = std::fclose(file.release()) == 0;
    out_ = nullptr;
    int result = kDownloadOk;
    // Only the abort flag makes an abort; a connection refused by RequireLoopback also
    // ends in CURLE_ABORTED_BY_CALLBACK and is a failure.
    if (abort_.load()) {
        // Abort and size limit are tested before the code, because both also show up there as a
        // libcurl error.
        result = kDownloadAborted;
    } else if (tooLarge_) {
        result = kDownloadTooLarge;
    } else if (code != CURLE_OK) {
        failureText_ = failure[0] != '\0' ? failure : curl_easy_strerror(code);
        result = MapFailure(handle, code);
    } else if (!written) {
        result = kDownloadFailed;
    }
    std::error_code ec;
    if (result == kDownloadOk) {
        // The partial file lies beside the target, so this is a rename within one folder and
        // replaces an existing target in one step.
        std::filesystem::rename(partial, target_, ec);
        if (!ec) {
            return kDownloadOk;
        }
        result = kDownloadFailed;
    }
    // Reached after a failure, a refused size, an abort or a failed rename; the incomplete file is
    // not kept for resuming.
    std::filesystem::remove(partial, ec);
    return result;
}

}  // namespace vidmill
