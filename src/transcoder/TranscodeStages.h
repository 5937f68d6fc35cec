#pragma once

#include "transcoder/TranscodeContext.h"
#include "transcoder/TranscodeHost.h"

#include <string>

// The stages of RunTranscode, one file each. Every function runs on the job's
// worker thread; the ones that meet a fatal error print its message and leave
// through AbortTranscode.
namespace vidmill {

// "#file.stream", as messages name streams.
inline std::string StreamText(int file, int stream) {
    return "#" + std::to_string(file) + "." + std::to_string(stream);
}

// Prints message on standard error, releases the job and raises TranscodeAbort.
[[noreturn]] void AbortTranscode(TranscodeContext& ctx, ITranscodeHost& host, const std::string& message);

// Set-up, first half: stream records, maps, source choice, copy and encoding
// parameters, two-pass files. Returns 0 or -12.
int SetUpStreams(TranscodeContext& ctx, ITranscodeHost& host);
// Set-up, second half: codecs, metadata, headers, the stream mapping. Returns 0,
// or -22 after printing the refusal.
int OpenCodecsAndHeaders(TranscodeContext& ctx, ITranscodeHost& host);

// Adds a copy of data to the stream's side data; false when memory ran out.
bool AddStreamSideData(AVStream* st, const AVPacketSideData& data);

// Crop, pad and rescale of an encoded video stream: checks what the formats
// allow, makes the scaler and the padded picture.
void SetUpPictureShaping(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost,
                         const InputStreamState& ist);
// The picture to encode: the decoded one, a cropped view of it, or the
// stream's padded and/or rescaled picture.
AVFrame* ShapePicture(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, const InputStreamState& ist,
                      AVFrame* in);

// A piece with a time limit whose pictures are copied cannot end between two key
// frames: it ends before the first key frame at or after its limit (limits counted
// from the source's start), where the next piece begins, so the pieces follow each
// other picture for picture. Called once the piece's streams are set up; the sound
// it encodes is then limited at the key frame instead of the limit.
void PlanKeyFrameCut(TranscodeContext& ctx);
// Whether a packet read from an input stream belongs to the piece: false from the
// cut's key frame on (for the pictures, everything after it in decoding order).
bool BeforeKeyFrameCut(TranscodeContext& ctx, int input_index, const AVPacket* packet);
// The piece's end in microseconds of source time once every stream has reached the
// cut's key frame, or once the input ended after the key frame was read; kNoPts
// before that.
int64_t KeyFrameCutEnd(const TranscodeContext& ctx, bool input_ended);

// The main loop; sets ctx.input_finished when the inputs are exhausted.
void RunLoop(TranscodeContext& ctx, ITranscodeHost& host);
// Output time of a stream in seconds: pictures handed to the encoder for encoded
// video, what was written for a copy, the source's timestamps otherwise.
double OutputTime(const TranscodeContext& ctx, const OutputStreamState& ost);
// Reports progress from the output time the slowest output stream has reached.
void ReportOutputProgress(const TranscodeContext& ctx, ITranscodeHost& host);

// Processes one packet of an input stream; a null packet drains its decoder
// and the encoders it feeds. Returns a negative code when decoding failed.
int ProcessPacket(TranscodeContext& ctx, ITranscodeHost& host, int input_index, AVPacket* packet);

// Where the sound and pictures of an output file begin, in seconds of output
// time: the earliest start of the sound and picture sources that feed it, each
// at its first packet read or, before that, where probing found it. Silence
// before late sound starts there, not at the source's start.
double LeadIn(const TranscodeContext& ctx, int output_file);

// Output steps for one output stream fed by an input stream; a picture
// comes with its time in microseconds.
void OutputVideo(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& ist,
                 AVFrame* picture, int64_t time);
// lead: samples at the front of the buffer that lie before the output's start.
void OutputAudio(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& ist,
                 AVFrame* samples, int lead);
void OutputSubtitle(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& ist,
                    const AVSubtitle& subtitle);
void CopyPacket(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, InputStreamState& ist,
                const AVPacket* packet);

// Sends frame (null: drain) to the stream's encoder and writes every packet
// that comes out.
void EncodeAndWrite(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, AVFrame* frame);
// Drains the audio FIFO and the encoder of a stream at the end of the input.
void DrainEncoder(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost);

// Moves the packets of a stream that starts before 0 (an encoder's priming)
// so that it starts at 0, where the output format cannot hold earlier times.
void StartAtZero(const TranscodeContext& ctx, OutputStreamState& ost, AVPacket* packet);

// Runs the stream's bitstream filters on packet and writes the result with
// the interleaving writer; takes the packet's reference.
void WritePacket(TranscodeContext& ctx, ITranscodeHost& host, OutputStreamState& ost, AVPacket* packet);

// Ends the piece: drains when finished, writes the trailers, reports the
// frame count, closes the codecs and releases the records.
void EndPiece(TranscodeContext& ctx, ITranscodeHost& host);
// Closes every codec under the codec lock and releases the piece's records.
void ReleasePiece(TranscodeContext& ctx);

}  // namespace vidmill
