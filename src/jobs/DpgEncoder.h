#pragma once

#include "jobs/FFMpegEncoder.h"

#include <atomic>
#include <string>

namespace vidmill {

// Makes a DPG file: the transcoder runs twice, for the audio alone into
// "<output>.mp2" and for the video alone into "<output>.yuv", and the two are then
// joined behind the DPG header. Progress: the audio pass covers 0 to 44.55, the video
// pass 45 to 98.96. The temporary files are removed once the container is written,
// and when the job ends without completing; a fatal transcoder error leaves them.
class CFFMpegDpgEncoder : public CFFMpegEncoder {
public:
    CFFMpegDpgEncoder() = default;
    ~CFFMpegDpgEncoder() override;

    std::string AudioPath() const { return job().outputPath + ".mp2"; }
    std::string VideoPath() const { return job().outputPath + ".yuv"; }

protected:
    void Run() override;
    float ScaleProgress(float percent) const override;

private:
    // Parses the next pass; 0 or -1.
    int PreparePass(bool audio);
    // Joins the two temporary files into the output and removes them; false (with a
    // message) when the output cannot be written.
    bool WriteContainer();
    void DeleteTemporaries() const;

    // 0 during the audio pass, 1 from the video pass on; worker thread.
    std::atomic<int> pass_{0};
};

}  // namespace vidmill
