#pragma once

#include <cstdint>
#include <mutex>

struct AVFrame;

namespace vidmill {

// What the transcoder needs of the encoder that runs it. The encoders of the
// jobs layer implement it; the transcoder never reaches up to them otherwise.
class ITranscodeHost {
public:
    virtual ~ITranscodeHost() = default;

    // Progress of the whole job in percent (0..99 while converting).
    virtual void SetProgress(float percent) = 0;
    // True while the job is paused (encoder state 2).
    virtual bool IsPaused() const = 0;
    // Encoder state; CleanupTranscode sets 0 between pieces.
    virtual void SetState(int state) = 0;
    // The encoder's own lock, held while a job's files are released.
    virtual std::mutex& JobLock() = 0;
    // Frame count of the first output stream at the end of a piece.
    virtual void SetFrameCount(int64_t frames) = 0;
    // Draws the subtitle due at the given time onto a BGRA picture; called
    // only when the context's subtitle-overlay flag is set.
    virtual void DrawSubtitles(AVFrame* bgra_picture, int64_t time_ms) = 0;
};

}  // namespace vidmill
