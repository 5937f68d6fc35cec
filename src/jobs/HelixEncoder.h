#pragma once

#include "app/Thread.h"
#include "jobs/Encoder.h"
#include "jobs/HelixJobSetup.h"
#include "jobs/HelixLibrary.h"
#include "jobs/HxtPtr.h"
#include "media/FFMpegReader.h"
#include "media/subtitles/SubtitleRenderer.h"
#include "transcoder/HelixSettings.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace vidmill {

class CSampleEventSink;

// Makes RealMedia files with the producer SDK, loaded for each job from
// "helixsdk/tools/" of the program folder. The option text is only parsed for settings;
// the SDK's input plug-in reads the source through this object's reader operations
// (decoded BGRA pictures at the settings' size and rate, with the job's subtitles burnt
// in, and sound) and the SDK encodes, reporting progress by events. A Helix job cannot
// be paused: Pause and Resume do nothing. Its state stays 0 while it runs and ends as
// 4 (completed), 5 (ended without completing: refused, failed or cancelled) or -1 (an
// exception in the SDK); its progress says 100.01 or -1 then.
class CHelixEncoder : public FFMpegReader, public CEncoder, public CThread {
public:
    CHelixEncoder() = default;
    // Cancels and waits for a worker that still runs.
    ~CHelixEncoder() override;

    // Copies the job, parses its option text and starts the worker: 0, or -1 when no
    // thread can be made.
    int Start(const EncoderJob& job) override;
    // Cancels the encoding and waits for the worker; state 6.
    void Stop() override;
    // A picture read, as the input plug-in calls for it, gets the job's subtitles.
    int ReadVideo(int stream, uint8_t* buffer, int size, int64_t* start, int64_t* end) override;

protected:
    void Run() override;

private:
    // The SDK set-up in its fixed order, then the encoding: the first failing result
    // (named in the job's log), or the encoding's result.
    HxtResult SetUpAndEncode();
    HxtResult SetUpJob();
    HxtResult Encode();
    // Releases every SDK object (the event subscription first) and unloads the library.
    // False when a release threw.
    bool ReleaseSdk();
    void CancelEncoding();
    void EndJob(int state);

    // The prefilters and two passes are always on.
    static constexpr bool kBlackLevelPrefilter = true;
    static constexpr bool kAudioGainPrefilter = true;
    static constexpr bool kTwoPass = true;

    // Written by Start before the worker exists, then read by the worker.
    EncoderJob job_;
    HelixSettings settings_;
    int parsed_ = 0;  // PrepareHelixSettings' result
    std::string sdkFolder_;
    HelixModes modes_;

    // Worker thread only.
    std::unique_ptr<SubtitleRenderer> subtitles_;
    HelixLibrary library_;
    HxtPtr<IHXTClassFactory> factory_;
    HxtPtr<IHXTEventManager> events_;
    CSampleEventSink* sink_ = nullptr;  // the encoder's reference
    bool subscribed_ = false;

    // Made and released by the worker, cancelled by Stop: guarded by sdkJobMutex_.
    std::mutex sdkJobMutex_;
    HxtPtr<IHXTEncodingJob> sdkJob_;

    std::atomic<bool> stopping_{false};  // set by Stop and the destructor, read by the worker
};

}  // namespace vidmill
