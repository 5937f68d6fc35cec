#pragma once

#include "transcoder/OptionStaging.h"

#include <string>

// The parse-time half of the transcoder's set-up: opening inputs for -i and
// creating outputs and their streams for bare names and -newvideo & co.
namespace vidmill {

void OpenInputFile(OptionStaging& staging, const std::string& filename);

// -noautorotate: the pictures of the inputs that follow, and of the last one
// opened, are used as stored, without their display matrix applied. Given
// after -i, it takes back the turned sizes of that input unless -s changed
// them meanwhile.
void KeepStoredOrientation(OptionStaging& staging);

// The bare-argument handler of PrepareTranscode.
void CreateOutputFile(OptionStaging& staging, const std::string& filename);

void NewVideoStream(OptionStaging& staging, OutputFile& output);
void NewAudioStream(OptionStaging& staging, OutputFile& output);
void NewSubtitleStream(OptionStaging& staging, OutputFile& output);
// A copied picture stream marked as the output's cover art.
void NewCoverStream(OptionStaging& staging, OutputFile& output);
// Keeps the source's attached picture as the cover of an audio output whose
// container holds one (MP3, M4A, MP4, MOV, FLAC, Ogg); other outputs leave it out.
void KeepCoverArt(OptionStaging& staging, OutputFile& output);

// The encoder or decoder of that name and media type; aborts with
// "Unknown encoder/decoder" or "Invalid encoder/decoder type".
const AVCodec* FindForcedCodec(OptionStaging& staging, const std::string& name, AVMediaType type, bool encoder);

// ReportOpenError for a library error code: prints the matching message.
void ReportOpenError(int error, const std::string& filename);

}  // namespace vidmill
