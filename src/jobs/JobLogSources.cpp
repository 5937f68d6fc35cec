#include "jobs/JobLogSources.h"

#include "media/FFMpegReader.h"
#include "transcoder/TranscodeContext.h"

#include <algorithm>

namespace vidmill {
namespace {

// The job whose worker runs on this thread, if any.
thread_local const JobLogSources* t_worker_job = nullptr;

void AddCodec(std::vector<const void*>& sources, const AVCodecContext* codec) {
    if (codec != nullptr) {
        sources.push_back(codec);
        if (codec->priv_data != nullptr) {
            sources.push_back(codec->priv_data);
        }
    }
}

void AddContainer(std::vector<const void*>& sources, const AVFormatContext* container) {
    if (container != nullptr) {
        sources.push_back(container);
        if (container->pb != nullptr) {
            sources.push_back(container->pb);
        }
        if (container->priv_data != nullptr) {
            sources.push_back(container->priv_data);
        }
    }
}

}  // namespace

JobLogSources::WorkerScope::WorkerScope(const JobLogSources& sources) { t_worker_job = &sources; }

JobLogSources::WorkerScope::~WorkerScope() { t_worker_job = nullptr; }

void JobLogSources::Collect(const TranscodeContext& ctx) {
    std::vector<const void*> sources;
    for (const InputFile& input : ctx.input_files) {
        AddContainer(sources, input.container.get());
        for (const InputStreamSetup& stream : input.streams) {
            AddCodec(sources, stream.decoder_context.get());
        }
    }
    for (const OutputFile& output : ctx.output_files) {
        AddContainer(sources, output.container.get());
        for (const OutputStreamSetup& stream : output.streams) {
            AddCodec(sources, stream.encoder_context.get());
        }
    }
    for (const av::CodecContextPtr& defaults : ctx.codec_defaults) {
        AddCodec(sources, defaults.get());
    }
    std::lock_guard lock(mutex_);
    sources_ = std::move(sources);
}

void JobLogSources::Collect(const FFMpegReader& reader) {
    std::vector<const void*> sources;
    AddContainer(sources, reader.container());
    for (const AVCodecContext* decoder : reader.decoders()) {
        AddCodec(sources, decoder);
    }
    std::lock_guard lock(mutex_);
    sources_ = std::move(sources);
}

void JobLogSources::Clear() {
    std::lock_guard lock(mutex_);
    sources_.clear();
}

bool JobLogSources::Claims(const void* source) const {
    if (t_worker_job == this) {
        return true;
    }
    if (source == nullptr) {
        return false;
    }
    std::lock_guard lock(mutex_);
    return std::find(sources_.begin(), sources_.end(), source) != sources_.end();
}

}  // namespace vidmill
