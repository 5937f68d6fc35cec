/*
 * Drives the RealMedia SDK from a worker thread. Start parses the options into settings; Run
 * passes size and rate to the reader, then loads the library, builds the SDK job and encodes.
 * During the encoding the SDK fetches pictures and sound back through this object's reader
 * operations. Whether that succeeds, is refused or throws, Run closes the reader, releases the SDK
 * and calls EndJob. Stop comes from another thread, so the SDK job pointer is guarded by a mutex
 * and stopping_ is atomic.
 */
#include "jobs/HelixEncoder.h"

#include "app/ProgramFolder.h"
#include "catalogue/OutputNames.h"
#include "jobs/HxtSteps.h"
#include "jobs/JobSubtitles.h"
#include "jobs/SampleEventSink.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/PrepareTranscode.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace vidmill {
namespace {

// The smallest frame rate that presets the reader's.
constexpr double kSmallestFrameRate = 0.000009;

// A series of SDK set-up calls that names the first refused one in the job's log.
class NamedSteps {
public:
    template <typename Step>
    void operator()(const char* what, Step&& step) {
        // The step is handed to steps_ uncalled, which leaves it to steps_ whether it runs; the
        // message appears only for a step that ran and returned a negative result.
        steps_([&] {
            const HxtResult result = step();
            if (result < 0) {
                PrintDiagnostic("The RealMedia producer refused %s (error 0x%08X)\n", what,
                                static_cast<unsigned>(result));
            }
            return result;
        });
    }
    HxtResult result() const { return steps_.result(); }

private:
    HxtSteps steps_;
};

}  // namespace

CHelixEncoder::~CHelixEncoder() {
    stopping_ = true;
    CancelEncoding();
    Wait(-1);
}

int CHelixEncoder::Start(const EncoderJob& job) {
    job_ = job;
    files_.AddUnfinished(PartialOutputName(job_.outputPath));  // the SDK writes there
    sdkFolder_ = ProgramFolder() + "helixsdk/";
    // Refused options do not make Start fail: the result is kept, and the worker logs the refusal
    // and ends the job as kEncoderEnded.
    parsed_ = PrepareHelixSettings("vidmill " + job_.options, settings_);
    modes_.videoDisabled = settings_.video_disable != 0;
    modes_.audioDisabled = settings_.audio_disable != 0;
    return CThread::Start() ? 0 : -1;
}

void CHelixEncoder::Stop() {
    // The flag goes up before the cancel, because a stop that finds no SDK job yet has only this
    // flag to tell Encode not to start.
    stopping_ = true;
    CancelEncoding();
    Wait(-1);
    state_ = kEncoderStopped;
}

void CHelixEncoder::CancelEncoding() {
    // The lock keeps the worker from releasing the SDK job while it is being cancelled.
    std::lock_guard lock(sdkJobMutex_);
    if (!sdkJob_) {
        return;
    }
    try {
        sdkJob_->CancelEncoding();
    } catch (...) {
        // The worker still ends when the encoding does; nothing else is owed here.
    }
}

int CHelixEncoder::ReadVideo(int stream, uint8_t* buffer, int size, int64_t* start, int64_t* end) {
    const int read = FFMpegReader::ReadVideo(stream, buffer, size, start, end);
    // At four bytes a pixel, a 640 x 480 picture needs 1228800 bytes before subtitles are drawn on
    // it. The product is worked out in 64 bits so that large sizes do not overflow.
    const int width = GetWidth(0);
    const int height = GetHeight(0);
    // Only a whole picture is drawn on: a smaller buffer got a cut one.
    if (read > 0 && subtitles_ && width > 0 && height > 0 &&
        static_cast<int64_t>(read) >= int64_t{4} * width * height) {
        RenderSubtitle(*subtitles_, height, buffer, width, *start / 1000);
    }
    return read;
}

void CHelixEncoder::Run() {
    subtitles_ = LoadJobSubtitles(job_);
    SetPath(job_.sourcePath);
    // Both sizes must be given; with only one, the reader keeps its own width and height.
    if (settings_.frame_width > 0 && settings_.frame_height > 0) {
        output().width = settings_.frame_width;
        output().height = settings_.frame_height;
    }
    // A rate of 0 counts as not given and leaves the reader's own.
    if (std::fabs(settings_.frame_rate) >= kSmallestFrameRate) {
        output().frameRate = settings_.frame_rate;
    }
    int end_state = kEncoderEnded;
    try {
        const HxtResult result = SetUpAndEncode();
        Close();
        const bool released = ReleaseSdk();
        // A release that threw outranks the encoding's result: even a finished encoding then
        // counts as failed.
        end_state = !released ? kEncoderFailed : result >= 0 ? kEncoderCompleted : kEncoderEnded;
    } catch (...) {
        PrintDiagnostic("The RealMedia producer failed with an exception\n");
        Close();
        ReleaseSdk();
        end_state = kEncoderFailed;
    }
    EndJob(end_state);
}

HxtResult CHelixEncoder::SetUpAndEncode() {
    if (parsed_ != 0) {
        PrintDiagnostic("The RealMedia options \"%s\" were refused\n", job_.options.c_str());
        return kHxtFail;
    }
    std::string problem;
    if (!library_.Load(sdkFolder_, &problem)) {
        PrintDiagnostic("%s\n", problem.c_str());
        return kHxtFail;
    }
    const HxtResult setUp = SetUpJob();
    return setUp < 0 ? setUp : Encode();
}

HxtResult CHelixEncoder::SetUpJob() {
    const std::string searchPath = HelixSearchPathBlock(sdkFolder_);
    NamedSteps steps;
    steps("its search path", [&] { return library_.setAccessPath()(searchPath.c_str()); });
    steps("to make a job factory", [&] { return library_.createJobFactory()(factory_.Out()); });
    // Stop may look at sdkJob_ at this moment, so the pointer is filled under the lock. The later
    // steps read it without the lock, since only this thread changes it.
    steps("to make a job", [&] {
        std::lock_guard lock(sdkJobMutex_);
        return factory_->CreateJob(sdkJob_.Out());
    });
    steps("its event manager", [&] { return sdkJob_->GetEventManager(events_.Out()); });
    steps("the subscription to its events", [&] {
        // The encoder holds a reference of its own, so the sink outlives its subscription until
        // sink_ is released. subscribed_ records whether there is anything to unsubscribe when a
        // later step fails and Encode does not run.
        sink_ = new CSampleEventSink(progress_, static_cast<const CEncoder*>(this));
        sink_->AddRef();
        const HxtResult subscribed = events_->Subscribe(sink_);
        subscribed_ = subscribed >= 0;
        return subscribed;
    });
    steps("the input", [&] { return SetUpInput(*factory_.Get(), *sdkJob_.Get(), *this); });
    steps("the prefilters", [&] {
        return SetUpPrefilters(*factory_.Get(), *sdkJob_.Get(), kBlackLevelPrefilter, kAudioGainPrefilter);
    });
    steps("the output", [&] {
        return SetUpOutput(*factory_.Get(), *sdkJob_.Get(), PartialOutputName(job_.outputPath), settings_);
    });
    steps("the modes", [&] { return SetUpModes(*factory_.Get(), *sdkJob_.Get(), modes_); });
    steps("the audiences", [&] {
        return SetUpAudiences(*factory_.Get(), *sdkJob_.Get(), sdkFolder_ + "audiences", settings_);
    });
    if (kTwoPass) {
        steps("two passes", [&] { return sdkJob_->SetBool("enableTwoPass", true); });
    }
    return steps.result();
}

HxtResult CHelixEncoder::Encode() {
    // A stop that came before the job existed could not cancel it.
    const HxtResult encoded = stopping_ ? kHxtAborted : sdkJob_->StartEncoding();
    // A cancelled encoding also returns a failure, which is not logged when a stop was asked for.
    if (encoded < 0 && !stopping_) {
        PrintDiagnostic("The RealMedia encoding failed (error 0x%08X)\n", static_cast<unsigned>(encoded));
    }
    // Clearing subscribed_ and sink_ here keeps ReleaseSdk from undoing them a second time; if
    // StartEncoding throws, these lines are skipped and ReleaseSdk does the work.
    events_->Unsubscribe(sink_);
    subscribed_ = false;
    std::exchange(sink_, nullptr)->Release();
    return encoded;
}

bool CHelixEncoder::ReleaseSdk() {
    bool released = true;
    // Every release is tried, even after one threw; the library goes last.
    const auto attempt = [&released](auto&& release) {
        try {
            release();
        } catch (...) {
            released = false;
        }
    };
    // The order reverses the set-up: the subscription needs events_, which came from the job,
    // which came from the factory.
    attempt([&] {
        if (std::exchange(subscribed_, false)) {
            events_->Unsubscribe(sink_);
        }
    });
    attempt([&] { events_.Reset(); });
    attempt([&] {
        if (CSampleEventSink* sink = std::exchange(sink_, nullptr)) {
            sink->Release();
        }
    });
    attempt([&] {
        std::lock_guard lock(sdkJobMutex_);
        sdkJob_.Reset();
    });
    attempt([&] { factory_.Reset(); });
    // After a failed release an SDK object may still be alive, and its code lies in the library,
    // so the library then stays loaded.
    if (released) {
        library_.Unload();
    } else {
        PrintDiagnostic("The RealMedia producer failed with an exception while it was released\n");
    }
    return released;
}

void CHelixEncoder::EndJob(int state) {
    // The job counts as completed only once its partial file has the final name. A failed rename
    // turns it into kEncoderEnded, and the next step then removes the partial file unless the job
    // was stopped.
    if (state == kEncoderCompleted) {
        std::string failure;
        if (!files_.Complete(PartialOutputName(job_.outputPath), job_.outputPath, &failure)) {
            PrintDiagnostic("%s\n", failure.c_str());
            state = kEncoderEnded;
        }
    }
    if (state != kEncoderCompleted && !stopping_) {
        files_.RemoveUnfinished();
    }
    // Both values are in place before the notice, so a listener that polls the job on it sees the
    // final result.
    progress_ = state == kEncoderCompleted ? kProgressCompleted : kProgressNotCompleted;
    state_ = state;
    NotifyEnded();
}

}  // namespace vidmill
