/*
 * Runs decoded pictures through a libavfilter graph made from the chain text, and separately draws
 * subtitles on pictures by way of BGRA. Filter builds the graph from the first picture it gets and
 * rebuilds it when the size or pixel format changes; Drain passes finished pictures to the
 * caller's callback, and Flush empties and drops the graph. source_ and sink_ belong to graph_ and
 * are used only while it is set. Frames handed out are the object's own and get reused.
 */
#include "transcoder/PictureFilters.h"

#include "av/AvError.h"
#include "transcoder/TranscodeHost.h"

#include <algorithm>
#include <string>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vidmill {

// Freeing the graph also frees the filter contexts in it, so source_ and sink_ must not be used
// afterwards.
void FilterGraphDeleter::operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }

std::string OrientationFilters(const av::PictureOrientation& orientation) {
    // A mirror before a quarter turn is a transpose along one of the diagonals.
    switch (orientation.clockwise) {
    case 90:
        return orientation.mirrored ? "transpose=clock_flip" : "transpose=clock";
    case 180:
        // The mirror is applied before the turn: hflip followed by hflip,vflip leaves only vflip,
        // as the two horizontal flips cancel.
        return orientation.mirrored ? "vflip" : "hflip,vflip";
    case 270:
        return orientation.mirrored ? "transpose=cclock_flip" : "transpose=cclock";
    default:
        return orientation.mirrored ? "hflip" : "";
    }
}

namespace {

struct InOutDeleter {
    void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
};
using InOutPtr = std::unique_ptr<AVFilterInOut, InOutDeleter>;

// An end of the chain text, joined to the filter context made for it.
InOutPtr Pad(const char* name, AVFilterContext* filter) {
    InOutPtr pad(avfilter_inout_alloc());
    if (pad) {
        // The name is a heap copy because avfilter_inout_free frees it along with the entry.
        pad->name = av_strdup(name);
        pad->filter_ctx = filter;
        pad->pad_idx = 0;
        pad->next = nullptr;
    }
    return pad;
}

}  // namespace

// Discards any earlier graph without draining it, so Filter calls Flush first.
bool PictureFilters::MakeGraph(const AVFrame* picture, AVRational time_base) {
    graph_.reset(avfilter_graph_alloc());
    source_ = sink_ = nullptr;
    graph_format_ = -1;
    if (!graph_) {
        return false;
    }
    // Fixes the graph's input to this picture's size and format, for example
    // "video_size=1280x720:pix_fmt=0:time_base=1/25:pixel_aspect=1/1". Pixels are declared square
    // whatever the picture says, and the denominator is kept at 1 or more.
    const std::string args = "video_size=" + std::to_string(picture->width) + "x" + std::to_string(picture->height) +
                             ":pix_fmt=" + std::to_string(picture->format) +
                             ":time_base=" + std::to_string(time_base.num) + "/" +
                             std::to_string(std::max(1, time_base.den)) + ":pixel_aspect=1/1";
    if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr,
                                     graph_.get()) < 0 ||
        avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     graph_.get()) < 0) {
        graph_.reset();
        return false;
    }
    // The chain's open input is fed by the source, its open output feeds the sink.
    InOutPtr chain_input = Pad("out", sink_);
    InOutPtr chain_output = Pad("in", source_);
    // The parser takes over both lists and writes back what it left unconnected. They are released
    // before the call and taken back after it, so the remainder is freed once, on failure too.
    AVFilterInOut* inputs = chain_input.release();
    AVFilterInOut* outputs = chain_output.release();
    const int parsed = avfilter_graph_parse_ptr(graph_.get(), chain_.c_str(), &inputs, &outputs, nullptr);
    chain_input.reset(inputs);
    chain_output.reset(outputs);
    if (parsed < 0 || avfilter_graph_config(graph_.get(), nullptr) < 0) {
        graph_.reset();
        return false;
    }
    // Recorded once the graph is configured; Filter compares later pictures with the size and
    // format, and Drain converts timestamps to this time base.
    time_base_ = time_base;
    graph_width_ = picture->width;
    graph_height_ = picture->height;
    graph_format_ = picture->format;
    if (!filtered_) {
        filtered_ = av::MakeFrame();
    }
    return static_cast<bool>(filtered_);
}

// Stops when the sink has nothing ready, has ended or fails. The callback only borrows the
// picture, which is unreferenced right after; to keep it, it must take its own reference.
void PictureFilters::Drain(const Emit& emit) {
    while (av_buffersink_get_frame(sink_, filtered_.get()) >= 0) {
        // The filters count in a time base of their own.
        if (filtered_->pts != av::kNoPts) {
            // With a sink time base of 1/25 and a stream time base of 1/1000, pts 10 becomes 400.
            filtered_->pts = av_rescale_q(filtered_->pts, av_buffersink_get_time_base(sink_), time_base_);
        }
        emit(filtered_.get());
        av_frame_unref(filtered_.get());
    }
}

// The null frame marks the end of input, which makes filters release pictures they were holding
// back. A source that has ended takes no more pictures, so the graph is dropped and the next
// Filter call makes a new one.
void PictureFilters::Flush(const Emit& emit) {
    if (graph_ && av_buffersrc_add_frame_flags(source_, nullptr, 0) >= 0) {
        Drain(emit);
    }
    graph_.reset();
    source_ = sink_ = nullptr;
}

// A null picture flushes. False means this picture did not go through, and HandlePicture then
// clears the chain and sends the decoded picture itself.
bool PictureFilters::Filter(const AVFrame* picture, AVRational time_base, const Emit& emit) {
    if (picture == nullptr) {
        Flush(emit);
        return true;
    }
    if (!graph_ || picture->width != graph_width_ || picture->height != graph_height_ ||
        picture->format != graph_format_) {
        Flush(emit);  // the pictures of the old size first
        if (!MakeGraph(picture, time_base)) {
            return false;
        }
    }
    // KEEP_REF makes the source take its own reference and leave the caller's frame intact, which
    // is what makes the const_cast acceptable and lets the caller still use the picture after a
    // failure.
    if (av_buffersrc_add_frame_flags(source_, const_cast<AVFrame*>(picture), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
        return false;
    }
    Drain(emit);
    return true;
}

// BGRA stands in for formats swscale can read but not write; DrawSubtitles asks the same question
// to decide whether to convert back.
AVPixelFormat PictureFilters::OutputFormat(AVPixelFormat decoded, bool overlay) {
    return overlay && sws_isSupportedOutput(decoded) == 0 ? AV_PIX_FMT_BGRA : decoded;
}

// Returns the picture itself if it was BGRA, otherwise bgra_ or overlaid_, whose content lasts
// until the next call. Null means nothing was drawn, and SendPicture goes on with the plain
// picture.
AVFrame* PictureFilters::DrawSubtitles(AVFrame* picture, int64_t time_ms, ITranscodeHost& host) {
    const auto format = static_cast<AVPixelFormat>(picture->format);
    if (format == AV_PIX_FMT_BGRA) {
        // The decoder may still refer to this buffer, so a shared one is copied before it is drawn
        // on.
        if (av_frame_make_writable(picture) < 0) {
            return nullptr;
        }
        host.DrawSubtitles(picture, time_ms);
        return picture;
    }
    const int w = picture->width;
    const int h = picture->height;
    const bool convert_back = OutputFormat(format, true) == format;
    constexpr int kFlags = SWS_SPLINE;
    // sws_getCachedContext either returns the context it is given or frees it and makes another,
    // so ownership is released first to avoid freeing it twice.
    to_bgra_.reset(sws_getCachedContext(to_bgra_.release(), w, h, format, w, h, AV_PIX_FMT_BGRA, kFlags, nullptr,
                                        nullptr, nullptr));
    if (convert_back) {
        from_bgra_.reset(sws_getCachedContext(from_bgra_.release(), w, h, AV_PIX_FMT_BGRA, w, h, format, kFlags,
                                              nullptr, nullptr, nullptr));
    }
    if (!to_bgra_ || (convert_back && !from_bgra_)) {
        return nullptr;
    }
    // Reuses the frame while size and format match. An encoder may still hold the previous
    // picture, so a shared buffer is replaced before it is overwritten.
    auto ready = [](av::FramePtr& frame, int width, int height, AVPixelFormat fmt) {
        if (!frame || frame->width != width || frame->height != height || frame->format != fmt) {
            frame = av::MakePicture(width, height, fmt);
            return static_cast<bool>(frame);
        }
        return av_frame_make_writable(frame.get()) >= 0;
    };
    if (!ready(bgra_, w, h, AV_PIX_FMT_BGRA) || (convert_back && !ready(overlaid_, w, h, format))) {
        return nullptr;
    }
    sws_scale(to_bgra_.get(), picture->data, picture->linesize, 0, h, bgra_->data, bgra_->linesize);
    host.DrawSubtitles(bgra_.get(), time_ms);
    AVFrame* out = bgra_.get();
    if (convert_back) {
        sws_scale(from_bgra_.get(), bgra_->data, bgra_->linesize, 0, h, overlaid_->data, overlaid_->linesize);
        out = overlaid_.get();
    }
    // Scaling writes only pixels; without this the reused frame would carry the timestamps and
    // other properties of an earlier picture.
    av_frame_copy_props(out, picture);
    return out;
}

}  // namespace vidmill
