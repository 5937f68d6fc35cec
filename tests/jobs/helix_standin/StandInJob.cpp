/*
 * Plays an encoding from start to finish: StartEncoding runs Encode on a second thread and waits
 * for it, while Encode drains the input's reader, sends progress through the event manager and
 * writes the output files. Setters and getters journal their call first and change or hand out
 * something only if it passes. Cancelling goes through one atomic flag, which Encode looks at
 * between steps. An input and at least one output must be set before the start.
 */
#include "StandInJob.h"

#include <algorithm>
#include <fstream>
#include <thread>

namespace vidmill::standin {

HxtResult EventManager::Subscribe(IHXTEventSink* sink) {
    const HxtResult result = Call(label() + ".Subscribe");
    if (result < 0) {
        return result;
    }
    // The sink must answer for its interface, as a real SDK asks it to.
    void* answered = nullptr;
    // The answer must be the very pointer that was passed in, because that pointer is what gets
    // stored, called and later released.
    if (sink->QueryInterface(HxtInterfaceId::kEventSink, &answered) < 0 || answered != sink) {
        return kHxtFail;
    }
    std::lock_guard lock(mutex_);
    sinks_.push_back(sink);  // keeps the reference QueryInterface added
    return kHxtOk;
}

HxtResult EventManager::Unsubscribe(IHXTEventSink* sink) {
    const HxtResult result = Call(label() + ".Unsubscribe");
    std::lock_guard lock(mutex_);
    // Only the first match goes, so a sink subscribed twice has to be unsubscribed twice. A call
    // told to fail still removes the sink and drops its reference; just the returned code tells of
    // the failure.
    const auto found = std::find(sinks_.begin(), sinks_.end(), sink);
    if (found == sinks_.end()) {
        return kHxtFail;
    }
    sinks_.erase(found);
    sink->Release();
    return result;
}

EventManager::~EventManager() {
    for (IHXTEventSink* sink : sinks_) {
        sink->Release();
    }
}

// Journals the event before delivering it: type 7 with value 40 becomes "event 7 40", without a
// value "event 7".
void EventManager::Send(uint32_t type, const uint32_t* value) {
    Record("event " + std::to_string(type) + (value != nullptr ? " " + std::to_string(*value) : std::string()));
    // The lock is held during delivery, so once Unsubscribe returns on another thread the sink
    // gets no further event through that subscription. A sink must not subscribe or unsubscribe
    // from inside HandleEvent, as the mutex is not recursive.
    std::lock_guard lock(mutex_);
    for (IHXTEventSink* sink : sinks_) {
        sink->HandleEvent(type, value, nullptr, nullptr);
    }
}

EncodingJob::EncodingJob() : Bag("job") { *events_.Out() = new EventManager("events"); }

EncodingJob::~EncodingJob() = default;

HxtResult EncodingJob::GetEventManager(IHXTEventManager** manager) {
    const HxtResult result = Call("job.GetEventManager");
    if (result < 0) {
        return result;
    }
    // The caller gets a reference of its own and has to release it; the job keeps the one in
    // events_.
    events_->AddRef();
    *manager = events_.Get();
    return kHxtOk;
}

HxtResult EncodingJob::SetInput(IHXTInput* input) {
    const HxtResult result = Call("job.SetInput", static_cast<Input*>(input)->label());
    if (result >= 0) {
        Keep(input_, static_cast<Input*>(input));
    }
    return result;
}

HxtResult EncodingJob::GetInput(IHXTInput** input) {
    const HxtResult result = Call("job.GetInput");
    if (result < 0 || !input_) {
        return result < 0 ? result : kHxtFail;
    }
    input_->AddRef();
    *input = input_.Get();
    return kHxtOk;
}

HxtResult EncodingJob::AddOutput(IHXTOutput* output) {
    const HxtResult result = Call("job.AddOutput", static_cast<Output*>(output)->label());
    if (result >= 0) {
        // An empty pointer is added first and then filled. The order of these calls gives the
        // index GetOutput takes, starting at 0.
        outputs_.emplace_back();
        Keep(outputs_.back(), static_cast<Output*>(output));
    }
    return result;
}

HxtResult EncodingJob::GetOutput(uint32_t index, IHXTOutput** output) {
    const HxtResult result = Call("job.GetOutput", std::to_string(index));
    if (result < 0 || index >= outputs_.size()) {
        return result < 0 ? result : kHxtFail;
    }
    outputs_[index]->AddRef();
    *output = outputs_[index].Get();
    return kHxtOk;
}

HxtResult EncodingJob::CancelEncoding() {
    // Set before the call is journalled, so the job is cancelled even when the call was told to
    // fail or throw.
    cancelled_ = true;
    return Call("job.CancelEncoding");
}

HxtResult EncodingJob::StartEncoding() {
    const HxtResult result = Call("job.StartEncoding");
    // The flag is not cleared here, so a job cancelled before its start returns kHxtAborted
    // without sending any event.
    if (result < 0 || cancelled_) {
        return result < 0 ? result : kHxtAborted;
    }
    if (!input_ || outputs_.empty()) {
        return kHxtFail;
    }
    // The SDK encodes on threads of its own.
    HxtResult encoded = kHxtFail;
    std::thread encoder([&] { encoded = Encode(); });
    // Joining makes StartEncoding block until the encoding ends, and makes it sound to read
    // encoded, which the thread writes by reference. Sinks are called on the encoder thread, not
    // on the caller's.
    encoder.join();
    return encoded;
}

HxtResult EncodingJob::Encode() {
    events_->Send(kHxtEventEncodingStarted, nullptr);
    IPluginReader& reader = *input_->reader();
    int video = -1;
    int audio = -1;
    for (int i = 0; i < reader.GetStreamCount(); ++i) {
        // The last stream of each type wins, and -1 stays when there is none.
        video = reader.GetStreamType(i) == 0 ? i : video;
        audio = reader.GetStreamType(i) == 1 ? i : audio;
    }
    const int width = reader.GetWidth(0);
    const int height = reader.GetHeight(0);
    const int64_t duration = reader.GetDuration();
    // Four bytes for each pixel: 320x240 needs 307200 bytes. Without video the buffer stays empty.
    std::vector<uint8_t> picture(video >= 0 ? static_cast<size_t>(width) * height * 4 : 0);
    std::vector<uint8_t> last_picture;
    std::vector<uint8_t> sound(65536);
    int pictures = 0;
    int64_t sound_bytes = 0;
    uint32_t reported = 0;
    bool video_left = video >= 0;
    bool audio_left = audio >= 0;
    // Each round reads at most one picture and one block of sound, and a stream is finished when
    // its read returns 0 or less.
    while (video_left || audio_left) {
        if (cancelled_) {
            return kHxtAborted;
        }
        int64_t start = 0;
        int64_t end = 0;
        if (video_left) {
            const int read = reader.ReadVideo(video, picture.data(), static_cast<int>(picture.size()), &start, &end);
            video_left = read > 0;
            if (read > 0) {
                ++pictures;
                // Copied only after a successful read, so the read that ends the stream cannot
                // alter the picture written to the files.
                last_picture.assign(picture.begin(), picture.begin() + read);
            }
        }
        if (audio_left) {
            int64_t sound_end = 0;
            const int read = reader.ReadAudio(audio, sound.data(), static_cast<int>(sound.size()), &start, &sound_end);
            audio_left = read > 0;
            sound_bytes += std::max(read, 0);
            // The position is that of whichever stream got further in this round.
            end = std::max(end, sound_end);
        }
        // With a duration of 8000, an end of 2000 gives 25. An end of 8000 gives 100 but is held
        // to 99, as 100 is sent once after the loop. An unknown duration gives 0.
        const uint32_t percent =
            duration > 0 ? static_cast<uint32_t>(std::clamp<int64_t>(end * 100 / duration, 0, 99)) : 0;
        // Progress is sent only when it rises, so neither 0 nor a repeated percentage goes out
        // from this loop.
        if (percent > reported) {
            reported = percent;
            events_->Send(kHxtEventFirstPassProgress, &reported);
        }
    }
    const uint32_t first_done = 100;
    events_->Send(kHxtEventFirstPassProgress, &first_done);
    Record("read " + std::to_string(pictures) + " pictures of " + std::to_string(width) + "x" +
           std::to_string(height) + ", " + std::to_string(sound_bytes) + " bytes of sound");
    // The test can act here with the first pass reported as done and no second-pass event sent
    // yet.
    HoldIfAsked(cancelled_);
    // Sends 0, 25, 50, 75 and 100. A cancel during the hold is noticed before the first of them,
    // so no file is written.
    for (uint32_t percent = 0; percent <= 100; percent += 25) {
        if (cancelled_) {
            return kHxtAborted;
        }
        events_->Send(kHxtEventSecondPassProgress, &percent);
    }
    for (const auto& output : outputs_) {
        for (const std::string& name : output->FileNames()) {
            // A header line, then the last picture as the reader gave it.
            std::ofstream file(name, std::ios::binary | std::ios::trunc);
            file << "stand-in RealMedia " << width << "x" << height << " " << pictures << " pictures\n";
            file.write(reinterpret_cast<const char*>(last_picture.data()),
                       static_cast<std::streamsize>(last_picture.size()));
        }
    }
    return kHxtOk;
}

}  // namespace vidmill::standin
