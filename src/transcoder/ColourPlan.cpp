/*
 * Decides which colour tags an encoder writes for a source, and whether its pictures must be tone
 * mapped first. PlanColours reads the source's tags, replaces contradictory ones, fills the gaps
 * and, for an HDR source going into an 8-bit output, builds a filter chain and switches the plan
 * to BT.709. TagEncoder then copies the plan into an encoder context, adjusting matrix and range
 * to what the scaler does; it reads the context's pix_fmt, so that must be set before the call.
 */
#include "transcoder/ColourPlan.h"

#include "av/ColourTags.h"
#include "av/MediaFormats.h"

#include <utility>

namespace vidmill {
namespace {

// A format without a descriptor counts as 8 bits, so an HDR tag on an unknown source format is
// dropped and an unknown output format gets tone mapping.
int BitDepth(AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    return desc != nullptr && desc->nb_components > 0 ? desc->comp[0].depth : 8;
}

bool IsRgb(AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    return desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_RGB) != 0;
}

bool IsFullRangeYuv(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ440P ||
           format == AV_PIX_FMT_YUVJ444P || format == AV_PIX_FMT_YUVJ411P;
}

bool IsHdrTransfer(AVColorTransferCharacteristic transfer) {
    return transfer == AVCOL_TRC_SMPTE2084 || transfer == AVCOL_TRC_ARIB_STD_B67;
}

// The libavutil name functions return null for values they do not know, and a std::string must not
// be built from null.
std::string Name(const char* name) { return name != nullptr ? name : "unknown"; }

// The transfer, primaries and matrix of an HDR source, as zscale names them.
const char* ZscaleTransfer(AVColorTransferCharacteristic transfer) {
    return transfer == AVCOL_TRC_SMPTE2084 ? "smpte2084" : "arib-std-b67";
}

const char* ZscaleMatrix(AVColorSpace matrix) { return matrix == AVCOL_SPC_BT2020_CL ? "2020_cl" : "2020_ncl"; }

// Linear light in float RGB (100 cd/m2 as 1.0) with BT.709 primaries, then the
// Mobius curve: it keeps everything below its knee linear, so skin tones and
// mid-greys keep their brightness and hue, and only highlights are rolled
// off; back to BT.709 YUV at limited range. Every step names what it is given,
// so that an untagged source converts as well.
std::string ToneMappingChain(const ColourPlan& source) {
    // A PQ source with the non-constant-luminance matrix and limited range starts the chain with
    // zscale=tin=smpte2084:pin=2020:min=2020_ncl:rin=limited.
    std::string chain = "zscale=tin=";
    chain += ZscaleTransfer(source.transfer);
    chain += ":pin=2020:min=";
    chain += ZscaleMatrix(source.matrix);
    chain += source.range == AVCOL_RANGE_JPEG ? ":rin=full" : ":rin=limited";
    chain += ":t=linear:npl=100:p=709,format=gbrpf32le,tonemap=tonemap=mobius:desat=0,"
             "zscale=tin=linear:pin=709:t=709:m=709:r=limited,format=yuv420p";
    return chain;
}

}  // namespace

ColourPlan PlanColours(const AVCodecParameters& source, AVPixelFormat output_format) {
    ColourPlan plan;
    const AVPixelFormat source_format = av::PixelFormatOf(source.format);
    const bool high_definition = source.height >= 720;
    av::ColourTags tags = av::ReadColourTags(source);
    plan.primaries = tags.primaries;
    plan.transfer = tags.transfer;
    plan.matrix = tags.matrix;
    plan.range = tags.range;
    plan.chroma_location = tags.chroma_location;
    plan.notes = std::move(tags.notes);
    bool hdr = IsHdrTransfer(plan.transfer);
    if (hdr && BitDepth(source_format) <= 8) {
        plan.notes.push_back("The source is tagged " + Name(av_color_transfer_name(plan.transfer)) +
                             " but has 8-bit pictures; it is handled as BT.709\n");
        hdr = false;
        plan.transfer = AVCOL_TRC_BT709;
        plan.primaries = AVCOL_PRI_BT709;
        plan.matrix = AVCOL_SPC_BT709;
    }
    // This must run before the general defaults below: an HDR source with missing primaries or
    // matrix gets BT.2020 here, where those defaults would give BT.709 or SMPTE 170M. Missing tags
    // are filled silently; only contradicting ones leave a note.
    if (hdr) {
        if (plan.primaries != AVCOL_PRI_BT2020) {
            if (plan.primaries != AVCOL_PRI_UNSPECIFIED) {
                plan.notes.push_back("The source is tagged " + Name(av_color_transfer_name(plan.transfer)) +
                                     " with " + Name(av_color_primaries_name(plan.primaries)) +
                                     " primaries; BT.2020 primaries are taken instead\n");
            }
            plan.primaries = AVCOL_PRI_BT2020;
        }
        if (plan.matrix != AVCOL_SPC_BT2020_NCL && plan.matrix != AVCOL_SPC_BT2020_CL) {
            if (plan.matrix != AVCOL_SPC_UNSPECIFIED) {
                plan.notes.push_back("The source is tagged " + Name(av_color_transfer_name(plan.transfer)) +
                                     " with the " + Name(av_color_space_name(plan.matrix)) +
                                     " matrix; the BT.2020 matrix is taken instead\n");
            }
            plan.matrix = AVCOL_SPC_BT2020_NCL;
        }
    }
    if (plan.primaries == AVCOL_PRI_UNSPECIFIED || plan.primaries == AVCOL_PRI_RESERVED ||
        plan.primaries == AVCOL_PRI_RESERVED0) {
        plan.primaries = high_definition ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
    }
    if (plan.transfer == AVCOL_TRC_UNSPECIFIED || plan.transfer == AVCOL_TRC_RESERVED ||
        plan.transfer == AVCOL_TRC_RESERVED0) {
        plan.transfer = high_definition ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
    }
    if (plan.matrix == AVCOL_SPC_UNSPECIFIED || plan.matrix == AVCOL_SPC_RESERVED) {
        // An untagged RGB source takes the RGB matrix whatever its height; an untagged YUV one of
        // 576 lines takes SMPTE 170M.
        plan.matrix = IsRgb(source_format) ? AVCOL_SPC_RGB
                      : high_definition    ? AVCOL_SPC_BT709
                                           : AVCOL_SPC_SMPTE170M;
    }
    plan.source_rgb = IsRgb(source_format);
    plan.source_full_range_format = IsFullRangeYuv(source_format);
    if (plan.range == AVCOL_RANGE_UNSPECIFIED) {
        // An untagged yuvj420p source counts as full range, an untagged yuv420p one as limited.
        plan.range = plan.source_rgb || plan.source_full_range_format ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    }
    if (hdr && BitDepth(output_format) <= 8) {
        // The chain is built from the source's own transfer, matrix and range, so it must come
        // before these fields are overwritten with what the chain puts out. A 10-bit PQ source
        // going to yuv420p gets here; going to yuv420p10 it keeps its PQ tags.
        plan.tone_mapping = ToneMappingChain(plan);
        plan.tone_mapped_format = AV_PIX_FMT_YUV420P;
        plan.primaries = AVCOL_PRI_BT709;
        plan.transfer = AVCOL_TRC_BT709;
        plan.matrix = AVCOL_SPC_BT709;
        plan.range = AVCOL_RANGE_MPEG;
    }
    return plan;
}

void TagEncoder(const ColourPlan& plan, AVCodecContext* encoder) {
    encoder->color_primaries = plan.primaries;
    encoder->color_trc = plan.transfer;
    encoder->chroma_sample_location = plan.chroma_location;
    const AVPixelFormat output = encoder->pix_fmt;
    if (IsRgb(output)) {
        encoder->colorspace = AVCOL_SPC_RGB;
        encoder->color_range = AVCOL_RANGE_JPEG;
        return;
    }
    // The scaler keeps the matrix and range of YUV pictures, makes YUV from RGB
    // with the BT.601 matrix, and moves the full-range formats to limited range
    // unless the output is one of them too.
    const bool tone_mapped = !plan.tone_mapping.empty();
    // Tone-mapped pictures leave the chain as BT.709 YUV, so the scaler's RGB conversion does not
    // apply to them and the plan's matrix holds.
    encoder->colorspace = plan.source_rgb && !tone_mapped ? AVCOL_SPC_SMPTE170M : plan.matrix;
    if (IsFullRangeYuv(output)) {
        encoder->color_range = AVCOL_RANGE_JPEG;
    } else if ((plan.source_rgb || plan.source_full_range_format) && !tone_mapped) {
        // A yuvj420p source encoded as yuv420p has a full-range plan, yet limited range is written
        // here because the scaler has moved the samples.
        encoder->color_range = AVCOL_RANGE_MPEG;
    } else {
        encoder->color_range = plan.range;
    }
}

}  // namespace vidmill
