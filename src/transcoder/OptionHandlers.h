/*
 * Declares the functions that rows of the option table point to; each applies one parsed option to
 * the OptionStaging it is handed. Those returning void share one signature, so even switches such
 * as NoAutoRotate and NewVideo, whose rows take no argument, have an arg parameter. Those
 * returning int also receive the option name, which lets one function serve several rows. The
 * staging area is what the handlers share, so the order of options matters: a setting has to come
 * before the file name it is meant for.
 */
#pragma once

#include "transcoder/OptionStaging.h"

#include <cstddef>
#include <string>

// Handlers of the option rows that do more than set one value.
namespace vidmill::handlers {

// files, formats, timing, maps
void Format(OptionStaging& s, const std::string& arg);
void InputFile(OptionStaging& s, const std::string& arg);
void NoAutoRotate(OptionStaging& s, const std::string& arg);
void NoDeinterlace(OptionStaging& s, const std::string& arg);
void Map(OptionStaging& s, const std::string& arg);
void MapMetaData(OptionStaging& s, const std::string& arg);
void RecordingTime(OptionStaging& s, const std::string& arg);
void StartTime(OptionStaging& s, const std::string& arg);
void InputTsOffset(OptionStaging& s, const std::string& arg);
void InputTsScale(OptionStaging& s, const std::string& arg);
void RecTimestamp(OptionStaging& s, const std::string& arg);
void Metadata(OptionStaging& s, const std::string& arg);
void Verbose(OptionStaging& s, const std::string& arg);
// Registered through Named, whose handler type requires the name, although "loglevel" is its one
// row.
int LogLevel(OptionStaging& s, const char* name, const std::string& arg);
void Target(OptionStaging& s, const std::string& arg);
void ThreadCount(OptionStaging& s, const std::string& arg);
void Rv40Platform(OptionStaging& s, const std::string& arg);

// video
int Bitrate(OptionStaging& s, const char* name, const std::string& arg);
void FrameRate(OptionStaging& s, const std::string& arg);
void FrameSize(OptionStaging& s, const std::string& arg);
void FrameAspectRatio(OptionStaging& s, const std::string& arg);
void PixelFormat(OptionStaging& s, const std::string& arg);
// The enum is unscoped with size_t beneath, so a side converts to an array index by itself: top 0,
// bottom 1, left 2, right 3. As a template argument it gives every band row a plain function
// pointer with the side built in. The header only declares Crop and Pad, so each side the table
// uses has to be instantiated where they are defined.
enum BandSide : size_t { kTopBand, kBottomBand, kLeftBand, kRightBand };
// -croptop & co: a band cut from the picture (even, within the frame).
template <BandSide side>
void Crop(OptionStaging& s, const std::string& arg);
// -padtop & co: a band added around the picture (even).
template <BandSide side>
void Pad(OptionStaging& s, const std::string& arg);
void PadColor(OptionStaging& s, const std::string& arg);
void VideoDisable(OptionStaging& s, const std::string& arg);
void QScale(OptionStaging& s, const std::string& arg);
void VideoCodec(OptionStaging& s, const std::string& arg);
void MeThreshold(OptionStaging& s, const std::string& arg);
void Pass(OptionStaging& s, const std::string& arg);
void VStats(OptionStaging& s, const std::string& arg);
void VStatsFile(OptionStaging& s, const std::string& arg);
void IntraMatrix(OptionStaging& s, const std::string& arg);
void InterMatrix(OptionStaging& s, const std::string& arg);
void TopFieldFirst(OptionStaging& s, const std::string& arg);
void VideoTag(OptionStaging& s, const std::string& arg);
void NewVideo(OptionStaging& s, const std::string& arg);

// audio
void AudioRate(OptionStaging& s, const std::string& arg);
void AudioChannels(OptionStaging& s, const std::string& arg);
void AudioCodec(OptionStaging& s, const std::string& arg);
void AudioTag(OptionStaging& s, const std::string& arg);
void AudioVolume(OptionStaging& s, const std::string& arg);
void NewAudio(OptionStaging& s, const std::string& arg);
void SampleFormat(OptionStaging& s, const std::string& arg);

// subtitles, capture, filters, presets
void SubtitleCodec(OptionStaging& s, const std::string& arg);
void NewSubtitle(OptionStaging& s, const std::string& arg);
void SubtitleTag(OptionStaging& s, const std::string& arg);
void VideoChannel(OptionStaging& s, const std::string& arg);
void VideoStandard(OptionStaging& s, const std::string& arg);
// Shared by "absf", "vbsf" and "sbsf"; the name is what tells these rows apart.
int BitstreamFilter(OptionStaging& s, const char* name, const std::string& arg);
int Preset(OptionStaging& s, const char* name, const std::string& arg);
int Default(OptionStaging& s, const char* name, const std::string& arg);

}  // namespace vidmill::handlers
