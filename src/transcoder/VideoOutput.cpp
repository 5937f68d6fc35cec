#include "av/AvError.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/TranscodeStages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

// The video output step: frame-rate synchronisation, crop, pad, rescale and
// encoding of one decoded picture for one output stream.
namespace vidmill {
namespace {

// Plane pointers and line sizes of a picture seen through a window that
// starts top rows down and left columns in.
struct PlaneView {
    std::array<uint8_t*, 4> data{};
    std::array<int, 4> linesize{};
};

PlaneView Window(uint8_t* const* data, const int* linesize, AVPixelFormat format, int top, int left) {
    PlaneView view;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    int steps[4] = {};
    av_image_fill_max_pixsteps(steps, nullptr, desc);
    const int planes = av_pix_fmt_count_planes(format);
    for (int p = 0; p < planes && p < 4; ++p) {
        const bool chroma = (p == 1 || p == 2) && (desc->flags & AV_PIX_FMT_FLAG_RGB) == 0;
        const int y = chroma ? top >> desc->log2_chroma_h : top;
        const int x = chroma ? left >> desc->log2_chroma_w : left;
        view.data[static_cast<size_t>(p)] =
            data[p] + static_cast<ptrdiff_t>(y) * linesize[p] + static_cast<ptrdiff_t>(x) * steps[p];
        view.linesize[static_cast<size_t>(p)] = linesize[p];
    }
    return view;
}

// Fills the pad bands of a picture with the pad colour (planar YUV) or black.
void FillPadBands(const TranscodeContext& ctx, const OutputStreamState& ost, AVFrame* picture) {
    const auto format = static_cast<AVPixelFormat>(picture->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    const bool yuv = (desc->flags & AV_PIX_FMT_FLAG_PLANAR) != 0 && (desc->flags & AV_PIX_FMT_FLAG_RGB) == 0 &&
                     desc->nb_components >= 3 && desc->comp[0].depth == 8;
    if (!yuv) {
        // Other formats: black bands.
        const int w = picture->width;
        const int h = picture->height;
        const std::array<std::array<int, 4>, 4> bands{{{0, 0, w, ost.pad_top},
                                                       {h - ost.pad_bottom, 0, w, ost.pad_bottom},
                                                       {ost.pad_top, 0, ost.pad_left, h - ost.pad_top - ost.pad_bottom},
                                                       {ost.pad_top, w - ost.pad_right, ost.pad_right,
                                                        h - ost.pad_top - ost.pad_bottom}}};
        for (const auto& band : bands) {  // top, left, width, height
            if (band[2] > 0 && band[3] > 0) {
                PlaneView view = Window(picture->data, picture->linesize, format, band[0], band[1]);
                const ptrdiff_t lines[4] = {view.linesize[0], view.linesize[1], view.linesize[2], view.linesize[3]};
                av_image_fill_black(view.data.data(), lines, format, AVCOL_RANGE_MPEG, band[2], band[3]);
            }
        }
        return;
    }
    const std::array<int, 3> colour{ctx.pad_color_y, ctx.pad_color_u, ctx.pad_color_v};
    for (int p = 0; p < 3; ++p) {
        const int sx = p == 0 ? 0 : desc->log2_chroma_w;
        const int sy = p == 0 ? 0 : desc->log2_chroma_h;
        const int width = AV_CEIL_RSHIFT(picture->width, sx);
        const int height = AV_CEIL_RSHIFT(picture->height, sy);
        const int top = ost.pad_top >> sy;
        const int bottom = ost.pad_bottom >> sy;
        const int left = ost.pad_left >> sx;
        const int right = ost.pad_right >> sx;
        const auto value = static_cast<uint8_t>(colour[static_cast<size_t>(p)]);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = picture->data[p] + static_cast<ptrdiff_t>(y) * picture->linesize[p];
            if (y < top || y >= height - bottom) {
                std::memset(row, value, static_cast<size_t>(width));
            } else {
                std::memset(row, value, static_cast<size_t>(left));
                std::memset(row + width - right, value, static_cast<size_t>(right));
            }
        }
    }
}

// A writable picture of the output size. Encoders that keep references to
// their input (B-frames, look-ahead) hold on to earlier ones, so the stream
// keeps a few spares and makes a new picture only when all are in use.
AVFrame* OutputPicture(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost) {
    constexpr size_t kMaxSpares = 16;
    if (av_frame_is_writable(ost.picture.get()) != 0) {
        return ost.picture.get();
    }
    for (av::FramePtr& spare : ost.spare_pictures) {
        if (av_frame_is_writable(spare.get()) != 0) {
            std::swap(spare, ost.picture);
            return ost.picture.get();
        }
    }
    if (ost.spare_pictures.size() < kMaxSpares) {
        av::FramePtr fresh = av::MakeFrame();
        if (fresh) {
            fresh->width = ost.picture->width;
            fresh->height = ost.picture->height;
            fresh->format = ost.picture->format;
            if (av_frame_get_buffer(fresh.get(), 0) >= 0) {
                ost.spare_pictures.push_back(std::move(ost.picture));
                ost.picture = std::move(fresh);
                return ost.picture.get();
            }
        }
    }
    if (av_frame_make_writable(ost.picture.get()) < 0) {
        AbortTranscode(ctx, host, "Cannot allocate temp picture, check pix fmt\n");
    }
    return ost.picture.get();
}

// Follows a change of the decoded size or format: crop bands in proportion,
// a target picture and a scaler for the new input.
void FollowSizeChange(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost,
                      const InputStreamState& ist, const AVFrame* in) {
    const auto format = static_cast<AVPixelFormat>(in->format);
    const char* name = av_get_pix_fmt_name(format);
    PrintDiagnostic("Input Stream #%d.%d frame size changed to %dx%d, %s\n", ist.file_index, ist.stream_index,
                    in->width, in->height, name != nullptr ? name : "none");
    const int old_w = std::max(1, ist.stream->codecpar->width);
    const int old_h = std::max(1, ist.stream->codecpar->height);
    auto scaled = [](int band, int now, int before) {
        return static_cast<int>(static_cast<int64_t>(band) * now / before) & ~1;
    };
    ost.top_band = scaled(ost.orig_top, in->height, old_h);
    ost.bottom_band = scaled(ost.orig_bottom, in->height, old_h);
    ost.left_band = scaled(ost.orig_left, in->width, old_w);
    ost.right_band = scaled(ost.orig_right, in->width, old_w);
    if (ost.top_band + ost.bottom_band >= in->height || ost.left_band + ost.right_band >= in->width) {
        ost.top_band = ost.bottom_band = ost.left_band = ost.right_band = 0;
    }
    ost.crop = ost.top_band != 0 || ost.bottom_band != 0 || ost.left_band != 0 || ost.right_band != 0;
    ost.resample = true;
    ost.scaler_flags = SWS_SPLINE;
    if (!ost.picture) {
        ost.picture = av::MakeFrame();
        AVCodecContext* enc = ost.encoder;
        if (!ost.picture) {
            AbortTranscode(ctx, host, "Cannot allocate temp picture, check pix fmt\n");
        }
        ost.picture->width = enc->width;
        ost.picture->height = enc->height;
        ost.picture->format = enc->pix_fmt;
        if (av_frame_get_buffer(ost.picture.get(), 0) < 0) {
            AbortTranscode(ctx, host, "Cannot allocate temp picture, check pix fmt\n");
        }
    }
    ost.scaler_src_width = in->width;
    ost.scaler_src_height = in->height;
    ost.scaler_src_format = format;
}

// The picture to encode: the decoded one, a cropped view of it, or the
// stream's padded and/or rescaled picture.
AVFrame* PreparePicture(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost,
                        const InputStreamState& ist, AVFrame* in) {
    if (in->width != ost.scaler_src_width || in->height != ost.scaler_src_height ||
        in->format != ost.scaler_src_format) {
        FollowSizeChange(ctx, host, ost, ist, in);
    }
    if (!ost.crop && !ost.pad && !ost.resample) {
        return in;
    }
    AVCodecContext* enc = ost.encoder;
    const auto in_format = static_cast<AVPixelFormat>(in->format);
    const int src_w = in->width - ost.left_band - ost.right_band;
    const int src_h = in->height - ost.top_band - ost.bottom_band;
    if (src_w <= 0 || src_h <= 0) {
        AbortTranscode(ctx, host, "error cropping picture\n");
    }
    if (!ost.pad && !ost.resample) {
        AVFrame* view = ost.view.get();
        av_frame_unref(view);
        if (av_frame_ref(view, in) < 0) {
            AbortTranscode(ctx, host, "error cropping picture\n");
        }
        view->crop_top = static_cast<size_t>(ost.top_band);
        view->crop_bottom = static_cast<size_t>(ost.bottom_band);
        view->crop_left = static_cast<size_t>(ost.left_band);
        view->crop_right = static_cast<size_t>(ost.right_band);
        if (av_frame_apply_cropping(view, AV_FRAME_CROP_UNALIGNED) < 0) {
            AbortTranscode(ctx, host, "error cropping picture\n");
        }
        return view;
    }
    const PlaneView source = Window(in->data, in->linesize, in_format, ost.top_band, ost.left_band);
    AVFrame* target = OutputPicture(ctx, host, ost);
    PlaneView inside = Window(target->data, target->linesize, enc->pix_fmt, ost.pad_top, ost.pad_left);
    const int dst_w = enc->width - ost.pad_left - ost.pad_right;
    const int dst_h = enc->height - ost.pad_top - ost.pad_bottom;
    if (dst_w <= 0 || dst_h <= 0) {
        AbortTranscode(ctx, host, "error padding picture\n");
    }
    if (ost.resample) {
        ost.scaler.reset(sws_getCachedContext(ost.scaler.release(), src_w, src_h, in_format, dst_w, dst_h,
                                              enc->pix_fmt, ost.scaler_flags, nullptr, nullptr, nullptr));
        if (!ost.scaler) {
            AbortTranscode(ctx, host, "Cannot get resampling context\n");
        }
        sws_scale(ost.scaler.get(), source.data.data(), source.linesize.data(), 0, src_h, inside.data.data(),
                  inside.linesize.data());
    } else {
        av_image_copy(inside.data.data(), inside.linesize.data(), const_cast<const uint8_t**>(source.data.data()),
                      source.linesize.data(), in_format, std::min(src_w, dst_w), std::min(src_h, dst_h));
    }
    if (ost.pad) {
        FillPadBands(ctx, ost, target);
    }
    av_frame_copy_props(target, in);
    return target;
}

int CopiesToWrite(TranscodeContext& ctx, OutputStreamState& ost, const InputStreamState& ist) {
    const double frame_duration = av_q2d(ost.encoder->time_base);
    const bool sync = ctx.video_sync_method > 0 || (ctx.video_sync_method < 0 && frame_duration > 0.001);
    const double source_time = static_cast<double>(ist.pts - ctx.start_time) / av::kTimeBase;
    const double position = frame_duration > 0.0 ? source_time / frame_duration : 0.0;
    const double delta = position - static_cast<double>(ost.sync_opts);
    int copies = 1;
    if (sync) {
        const AVOutputFormat* format = ctx.output_files[static_cast<size_t>(ost.file_index)].container->oformat;
        if (delta < -1.1) {
            copies = 0;
        } else if (ctx.video_sync_method == 2 ||
                   (ctx.video_sync_method < 0 && (format->flags & AVFMT_VARIABLE_FPS) != 0)) {
            if (delta <= -0.6) {
                copies = 0;
            } else if (delta > 0.6) {
                ost.sync_opts = std::llround(position);
            }
        } else if (delta > 1.1) {
            copies = static_cast<int>(std::lround(delta));
        }
    } else {
        ost.sync_opts = std::llround(position);
    }
    if (copies == 0) {
        ++ctx.nb_frames_drop;
    } else if (copies > 1) {
        ctx.nb_frames_dup += copies - 1;
    }
    const int64_t left = ctx.max_frames[0] - ost.frame_number;
    return static_cast<int>(std::clamp<int64_t>(copies, 0, std::max<int64_t>(0, left)));
}

}  // namespace

void OutputVideo(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& ist,
                 AVFrame* picture) {
    const int copies = CopiesToWrite(ctx, ost, ist);
    if (copies <= 0) {
        return;
    }
    AVFrame* out = PreparePicture(ctx, host, ost, ist, picture);
    AVCodecContext* enc = ost.encoder;
    out->pict_type = AV_PICTURE_TYPE_NONE;  // the encoder chooses its own picture types
    out->key_frame = 0;
    out->sample_aspect_ratio = enc->sample_aspect_ratio;
    if (ctx.top_field_first >= 0) {
        out->top_field_first = ctx.top_field_first;
    }
    if (ctx.same_quality == 0) {
        out->quality = enc->global_quality;
    }
    for (int i = 0; i < copies; ++i) {
        out->pts = ost.sync_opts;
        EncodeAndWrite(ctx, host, ost, out);
        ++ost.sync_opts;
        ++ost.frame_number;
    }
}

}  // namespace vidmill
