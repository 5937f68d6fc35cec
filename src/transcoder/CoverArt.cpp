#include "transcoder/MediaSetup.h"

#include <string>
#include <vector>

// The cover art of audio outputs: a source's attached picture is never
// converted as video; it is kept as the cover where the container holds one.
namespace vidmill {
namespace {

const AVStream* SourceCover(const OptionStaging& s) {
    for (const InputFile& input : s.input_files) {
        for (const InputStreamSetup& setup : input.streams) {
            if ((setup.stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 &&
                setup.stream->attached_pic.size > 0) {
                return setup.stream;
            }
        }
    }
    return nullptr;
}

bool IsNamed(const AVOutputFormat* format, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (std::string(format->name) == name) {
            return true;
        }
    }
    return false;
}

// Containers whose muxer writes a picture stream as the cover (ID3 APIC, a
// FLAC picture block, the MP4 'covr' atom).
bool HoldsCoverStream(const AVOutputFormat* format, AVCodecID id) {
    return (id == AV_CODEC_ID_MJPEG || id == AV_CODEC_ID_PNG) && IsNamed(format, {"mp3", "flac", "ipod", "mp4", "mov"});
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// The FLAC picture block of a front cover, Base64 encoded, as Vorbis comments
// carry it (METADATA_BLOCK_PICTURE); empty when it cannot be made.
std::string PictureBlock(const AVStream& cover) {
    const std::string mime = cover.codecpar->codec_id == AV_CODEC_ID_PNG ? "image/png" : "image/jpeg";
    const AVPacket& picture = cover.attached_pic;
    std::vector<uint8_t> block;
    PutBigEndian(block, 3);  // front cover
    PutBigEndian(block, static_cast<uint32_t>(mime.size()));
    block.insert(block.end(), mime.begin(), mime.end());
    PutBigEndian(block, 0);  // no description
    PutBigEndian(block, static_cast<uint32_t>(std::max(0, cover.codecpar->width)));
    PutBigEndian(block, static_cast<uint32_t>(std::max(0, cover.codecpar->height)));
    PutBigEndian(block, 24);  // bits per pixel
    PutBigEndian(block, 0);   // not an indexed picture
    PutBigEndian(block, static_cast<uint32_t>(picture.size));
    block.insert(block.end(), picture.data, picture.data + picture.size);
    if (block.size() > static_cast<size_t>(INT32_MAX / 2)) {
        return {};
    }
    std::string text(AV_BASE64_SIZE(block.size()), '\0');
    if (av_base64_encode(text.data(), static_cast<int>(text.size()), block.data(), static_cast<int>(block.size())) ==
        nullptr) {
        return {};
    }
    text.resize(text.find('\0'));
    return text;
}

}  // namespace

void KeepCoverArt(OptionStaging& s, OutputFile& output) {
    const AVStream* cover = SourceCover(s);
    if (cover == nullptr) {
        return;
    }
    const AVOutputFormat* format = output.container->oformat;
    if (HoldsCoverStream(format, cover->codecpar->codec_id)) {
        NewCoverStream(s, output);
    } else if (IsNamed(format, {"ogg", "oga", "opus"}) &&
               (cover->codecpar->codec_id == AV_CODEC_ID_MJPEG || cover->codecpar->codec_id == AV_CODEC_ID_PNG)) {
        const std::string block = PictureBlock(*cover);
        if (!block.empty()) {
            av_dict_set(&output.container->metadata, "METADATA_BLOCK_PICTURE", block.c_str(), 0);
        }
    }
}

}  // namespace vidmill
