#pragma once

#include "av/Handles.h"

#include <cstdint>
#include <memory>

struct AVFilterGraph;
struct AVFilterContext;

namespace vidmill {

class ITranscodeHost;

struct FilterGraphDeleter {
    void operator()(AVFilterGraph* graph) const;
};
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;

// Pre-processing of a decoded picture before it reaches the outputs:
// deinterlacing (a one-filter yadif graph) and drawing subtitles through the
// host on a BGRA copy. Graphs and scalers are made once and re-made only when
// the picture's size or format changes.
class PictureFilters {
public:
    // Deinterlaces picture into the filter's own frame. Returns that frame,
    // or null when deinterlacing failed (the caller keeps the picture as is).
    AVFrame* Deinterlace(const AVFrame* picture, AVRational time_base);

    // Draws the subtitle due at time_ms on picture: in place on a BGRA
    // picture, else on a BGRA copy that is converted back, or passed on as it
    // is when the picture's format cannot be written (palette pictures).
    // Returns the picture to pass on, or null when the conversion failed.
    AVFrame* DrawSubtitles(AVFrame* picture, int64_t time_ms, ITranscodeHost& host);

    // The format of the pictures DrawSubtitles passes on for decoded ones.
    static AVPixelFormat OutputFormat(AVPixelFormat decoded, bool overlay);

private:
    bool MakeGraph(const AVFrame* picture, AVRational time_base);

    FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    int graph_width_ = 0, graph_height_ = 0;
    int graph_format_ = -1;
    av::FramePtr deinterlaced_;

    av::SwsContextPtr to_bgra_;
    av::SwsContextPtr from_bgra_;
    av::FramePtr bgra_;
    av::FramePtr overlaid_;
};

}  // namespace vidmill
