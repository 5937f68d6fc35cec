#pragma once

#include "av/Handles.h"
#include "av/PictureOrientation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

struct AVFilterGraph;
struct AVFilterContext;

namespace vidmill {

class ITranscodeHost;

struct FilterGraphDeleter {
    void operator()(AVFilterGraph* graph) const;
};
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;

// The libavfilter filters that show pictures of this orientation upright;
// empty for upright ones.
std::string OrientationFilters(const av::PictureOrientation& orientation);

// Pre-processing of a decoded picture before it reaches the outputs: a
// libavfilter chain (deinterlacing, turning upright, tone mapping) and drawing
// subtitles through the host on a BGRA copy. Graphs and scalers are made once
// and re-made only when the picture's size or format changes.
class PictureFilters {
public:
    // The chain pictures go through, in libavfilter's syntax ("yadif,transpose=clock");
    // empty (the default): none.
    void SetChain(std::string chain) { chain_ = std::move(chain); }
    const std::string& Chain() const { return chain_; }

    // Sends picture (null: the end of the stream) through the chain and hands
    // every picture that is ready to emit, in order, with its timestamp in
    // time_base. A deinterlacer looks one picture ahead, so the k-th picture
    // out is the k-th picture in, and the last one comes out at the end.
    // False when the chain cannot take the picture (the caller passes it on as
    // decoded).
    using Emit = std::function<void(AVFrame*)>;
    bool Filter(const AVFrame* picture, AVRational time_base, const Emit& emit);

    // Draws the subtitle due at time_ms on picture: in place on a BGRA
    // picture, else on a BGRA copy that is converted back, or passed on as it
    // is when the picture's format cannot be written (palette pictures).
    // Returns the picture to pass on, or null when the conversion failed.
    AVFrame* DrawSubtitles(AVFrame* picture, int64_t time_ms, ITranscodeHost& host);

    // The format of the pictures DrawSubtitles passes on for decoded ones.
    static AVPixelFormat OutputFormat(AVPixelFormat decoded, bool overlay);

private:
    bool MakeGraph(const AVFrame* picture, AVRational time_base);
    // Ends the graph's stream and hands out what it still holds.
    void Flush(const Emit& emit);
    void Drain(const Emit& emit);

    std::string chain_;
    FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    int graph_width_ = 0, graph_height_ = 0;
    int graph_format_ = -1;
    AVRational time_base_{1, 1};  // of the pictures given and handed out
    av::FramePtr filtered_;

    av::SwsContextPtr to_bgra_;
    av::SwsContextPtr from_bgra_;
    av::FramePtr bgra_;
    av::FramePtr overlaid_;
};

}  // namespace vidmill
