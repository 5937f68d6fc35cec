#pragma once

#include "jobs/FFMpegEncoder.h"

#include <atomic>
#include <string>

namespace vidmill {

// Makes a DPG file: the transcoder runs twice, for the audio alone into an ".mp2" and
// for the video alone into a ".yuv" work file (hidden, named uniquely beside the
// output), and the two are then joined behind the DPG header into the output's partial
// file, which is renamed into place. Progress: the audio pass covers 0 to 44.55, the
// video pass 45 to 98.96. The work files are removed however the job ends.
class CFFMpegDpgEncoder : public CFFMpegEncoder {
public:
    CFFMpegDpgEncoder() = default;
    ~CFFMpegDpgEncoder() override;

protected:
    void Run() override;
    float ScaleProgress(float percent) const override;

private:
    // Makes the two work files once: false (with a message) when they cannot be made.
    bool CreateWorkFiles();
    // Parses the next pass; 0 or -1.
    int PreparePass(bool audio);
    // Joins the two work files into the output and removes them; false (with a
    // message) when the output cannot be written or put in place.
    bool WriteContainer();
    void DeleteWorkFiles();

    // 0 during the audio pass, 1 from the video pass on; worker thread.
    std::atomic<int> pass_{0};
    // The work files of the audio and the video pass; worker thread.
    std::string audio_path_;
    std::string video_path_;
};

}  // namespace vidmill
