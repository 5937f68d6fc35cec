#include "transcoder/Diagnostics.h"
#include "transcoder/TranscodeStages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Crop, pad and rescale of decoded pictures for an encoded video stream, in
// every pixel format the decoders produce. Crop bands and the picture between
// pad bands are views on the pictures' planes (no copy); the pad colour is
// filled once into every padded picture the stream makes.
namespace vidmill {
namespace {

constexpr const char* kCropFailed = "error cropping picture\n";
constexpr const char* kPadFailed = "error padding picture\n";
constexpr const char* kNoTempPicture = "Cannot allocate temp picture, check pix fmt\n";

// Windows inside a picture need whole bytes per pixel on every plane.
bool CanWindow(AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    return desc != nullptr && (desc->flags & (AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)) == 0;
}

// Pad bands take the pad colour through the scaler; a palette picture has no
// colour to give them.
bool CanPad(AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    return CanWindow(format) && (desc->flags & AV_PIX_FMT_FLAG_PAL) == 0 && sws_isSupportedOutput(format) != 0;
}

// view becomes the part of picture inside the bands. With share set it holds
// a reference to the picture's buffers (it may go to the encoder); otherwise
// it only points into them for the moment.
int Window(AVFrame* view, AVFrame* picture, int top, int bottom, int left, int right, bool share) {
    av_frame_unref(view);
    if (share) {
        const int ref = av_frame_ref(view, picture);
        if (ref < 0) {
            return ref;
        }
    } else {
        view->format = picture->format;
        view->width = picture->width;
        view->height = picture->height;
        std::copy_n(picture->data, AV_NUM_DATA_POINTERS, view->data);
        std::copy_n(picture->linesize, AV_NUM_DATA_POINTERS, view->linesize);
    }
    view->crop_top = static_cast<size_t>(top);
    view->crop_bottom = static_cast<size_t>(bottom);
    view->crop_left = static_cast<size_t>(left);
    view->crop_right = static_cast<size_t>(right);
    return av_frame_apply_cropping(view, AV_FRAME_CROP_UNALIGNED);
}

// The scaler's vector code reads and writes whole aligned blocks of its
// target's rows; a window behind left pad bands may start between them.
bool AlignedForScaler(const AVFrame* picture) {
    constexpr uintptr_t kAlignment = 32;
    for (int p = 0; p < AV_NUM_DATA_POINTERS && picture->data[p] != nullptr; ++p) {
        if (reinterpret_cast<uintptr_t>(picture->data[p]) % kAlignment != 0 ||
            static_cast<uintptr_t>(picture->linesize[p]) % kAlignment != 0) {
            return false;
        }
    }
    return true;
}

// Where the scaler writes the picture for inside: inside itself, or an
// aligned picture of its size that is then copied into it.
AVFrame* ScalerTarget(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, AVFrame* inside) {
    if (AlignedForScaler(inside)) {
        return inside;
    }
    if (!ost.scaled || ost.scaled->width != inside->width || ost.scaled->height != inside->height) {
        ost.scaled = av::MakePicture(inside->width, inside->height, static_cast<AVPixelFormat>(inside->format));
        if (!ost.scaled) {
            AbortTranscode(ctx, host, kNoTempPicture);
        }
    }
    return ost.scaled.get();
}

// A picture of the encoder's size and format in the pad colour.
av::FramePtr MakeBackground(const TranscodeContext& ctx, const AVCodecContext* enc) {
    const int w = enc->width;
    const int h = enc->height;
    av::FramePtr yuv = av::MakePicture(w, h, AV_PIX_FMT_YUV444P);
    av::FramePtr background = av::MakePicture(w, h, enc->pix_fmt);
    av::SwsContextPtr sws(
        sws_getContext(w, h, AV_PIX_FMT_YUV444P, w, h, enc->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr));
    if (!yuv || !background || !sws) {
        return nullptr;
    }
    const int colour[3] = {ctx.pad_color_y, ctx.pad_color_u, ctx.pad_color_v};
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < h; ++y) {
            std::memset(yuv->data[p] + static_cast<ptrdiff_t>(y) * yuv->linesize[p], colour[p], static_cast<size_t>(w));
        }
    }
    sws_scale(sws.get(), yuv->data, yuv->linesize, 0, h, background->data, background->linesize);
    return background;
}

// A picture to fill for the encoder: encoders that keep references to their
// input (B-frames, look-ahead) hold on to earlier ones, so the stream keeps a
// few spares and makes a new picture only when all are in use.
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
        av::FramePtr fresh = av::MakePicture(ost.picture->width, ost.picture->height,
                                             static_cast<AVPixelFormat>(ost.picture->format));
        if (fresh && (!ost.background || av_frame_copy(fresh.get(), ost.background.get()) >= 0)) {
            ost.spare_pictures.push_back(std::move(ost.picture));
            ost.picture = std::move(fresh);
            return ost.picture.get();
        }
    }
    // A copy keeps the bands.
    if (av_frame_make_writable(ost.picture.get()) < 0) {
        AbortTranscode(ctx, host, kNoTempPicture);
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
    const int old_w = std::max(1, ist.picture_width);
    const int old_h = std::max(1, ist.picture_height);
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
        ost.picture = av::MakePicture(ost.encoder->width, ost.encoder->height, ost.encoder->pix_fmt);
        if (!ost.picture) {
            AbortTranscode(ctx, host, kNoTempPicture);
        }
    }
    ost.scaler_src_width = in->width;
    ost.scaler_src_height = in->height;
    ost.scaler_src_format = format;
}

}  // namespace

void SetUpPictureShaping(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost,
                         const InputStreamState& ist) {
    if (ist.picture_format == AV_PIX_FMT_NONE) {
        AbortTranscode(ctx, host, "Video pixel format is unknown, stream cannot be decoded\n");
    }
    // The pictures as they reach the outputs (turned upright, tone mapped).
    const AVPixelFormat src_format = PictureFilters::OutputFormat(ist.picture_format, ctx.subtitle_overlay != 0);
    AVCodecContext* enc = ost.encoder;
    ost.crop = ctx.crop_top != 0 || ctx.crop_bottom != 0 || ctx.crop_left != 0 || ctx.crop_right != 0;
    ost.pad = ctx.pad_top != 0 || ctx.pad_bottom != 0 || ctx.pad_left != 0 || ctx.pad_right != 0;
    ost.resample = enc->width != ist.picture_width - ctx.crop_left - ctx.crop_right + ctx.pad_left + ctx.pad_right ||
                   enc->height != ist.picture_height - ctx.crop_top - ctx.crop_bottom + ctx.pad_top + ctx.pad_bottom ||
                   enc->pix_fmt != src_format;
    ost.top_band = ost.orig_top = ctx.crop_top;
    ost.bottom_band = ost.orig_bottom = ctx.crop_bottom;
    ost.left_band = ost.orig_left = ctx.crop_left;
    ost.right_band = ost.orig_right = ctx.crop_right;
    ost.pad_top = ctx.pad_top;
    ost.pad_bottom = ctx.pad_bottom;
    ost.pad_left = ctx.pad_left;
    ost.pad_right = ctx.pad_right;
    ost.scaler_src_width = ist.picture_width;
    ost.scaler_src_height = ist.picture_height;
    ost.scaler_src_format = src_format;
    if (ost.crop && !CanWindow(src_format)) {
        AbortTranscode(ctx, host, kCropFailed);
    }
    if (ost.pad && !CanPad(enc->pix_fmt)) {
        AbortTranscode(ctx, host, kPadFailed);
    }
    ost.view = av::MakeFrame();
    ost.window = av::MakeFrame();
    if (!ost.view || !ost.window) {
        AbortTranscode(ctx, host, kNoTempPicture);
    }
    if (ost.pad || ost.resample) {
        ost.picture = av::MakePicture(enc->width, enc->height, enc->pix_fmt);
        if (!ost.picture) {
            AbortTranscode(ctx, host, kNoTempPicture);
        }
    }
    if (ost.pad) {
        ost.background = MakeBackground(ctx, enc);
        if (!ost.background || av_frame_copy(ost.picture.get(), ost.background.get()) < 0) {
            AbortTranscode(ctx, host, kPadFailed);
        }
    }
    int64_t flags = SWS_BICUBIC;
    if (ctx.sws_defaults && av_opt_get_int(ctx.sws_defaults.get(), "sws_flags", 0, &flags) >= 0) {
        ctx.sws_flags = static_cast<int>(flags);
    }
    ost.scaler_flags = ctx.sws_flags;
    if (ost.resample) {
        ost.scaler.reset(sws_getCachedContext(nullptr, ist.picture_width - ost.left_band - ost.right_band,
                                              ist.picture_height - ost.top_band - ost.bottom_band, src_format,
                                              enc->width - ost.pad_left - ost.pad_right,
                                              enc->height - ost.pad_top - ost.pad_bottom, enc->pix_fmt,
                                              ost.scaler_flags, nullptr, nullptr, nullptr));
        if (!ost.scaler) {
            AbortTranscode(ctx, host, "Cannot get resampling context\n");
        }
    }
}

AVFrame* ShapePicture(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, const InputStreamState& ist,
                      AVFrame* in) {
    if (in->width != ost.scaler_src_width || in->height != ost.scaler_src_height ||
        in->format != ost.scaler_src_format) {
        FollowSizeChange(ctx, host, ost, ist, in);
    }
    if (!ost.crop && !ost.pad && !ost.resample) {
        return in;
    }
    const auto in_format = static_cast<AVPixelFormat>(in->format);
    AVFrame* source = in;
    if (ost.crop) {
        if (!CanWindow(in_format) ||
            Window(ost.view.get(), in, ost.top_band, ost.bottom_band, ost.left_band, ost.right_band, true) < 0) {
            AbortTranscode(ctx, host, kCropFailed);
        }
        source = ost.view.get();
    }
    if (!ost.pad && !ost.resample) {
        return source;
    }
    AVCodecContext* enc = ost.encoder;
    AVFrame* target = OutputPicture(ctx, host, ost);
    AVFrame* inside = target;
    if (ost.pad) {
        if (Window(ost.window.get(), target, ost.pad_top, ost.pad_bottom, ost.pad_left, ost.pad_right, false) < 0) {
            AbortTranscode(ctx, host, kPadFailed);
        }
        inside = ost.window.get();
    }
    if (ost.resample) {
        ost.scaler.reset(sws_getCachedContext(ost.scaler.release(), source->width, source->height, in_format,
                                              inside->width, inside->height, enc->pix_fmt, ost.scaler_flags, nullptr,
                                              nullptr, nullptr));
        if (!ost.scaler) {
            AbortTranscode(ctx, host, "Cannot get resampling context\n");
        }
        AVFrame* scaled = ScalerTarget(ctx, host, ost, inside);
        sws_scale(ost.scaler.get(), source->data, source->linesize, 0, source->height, scaled->data,
                  scaled->linesize);
        if (scaled != inside) {
            av_image_copy(inside->data, inside->linesize, const_cast<const uint8_t**>(scaled->data), scaled->linesize,
                          enc->pix_fmt, inside->width, inside->height);
        }
    } else {
        av_image_copy(inside->data, inside->linesize, const_cast<const uint8_t**>(source->data), source->linesize,
                      in_format, std::min(source->width, inside->width), std::min(source->height, inside->height));
    }
    av_frame_copy_props(target, in);
    return target;
}

}  // namespace vidmill
