#pragma once

#include "transcoder/OptionStaging.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Shared by the whole-transcoder fuzz targets: one media file read from memory through
// a custom I/O context (nothing touches the disk or the network), converted by the
// transcoder as the request says, with a host that is never paused and draws a small
// square where subtitles would go.
namespace vidmill::fuzz {

// The staging area every run parses into, made once (with the libraries started and
// their log quiet).
OptionStaging& Staging();

// Converts the data as the request says; the request's input is read from the data.
void ConvertFromMemory(const std::string& request, const uint8_t* data, size_t size);

}  // namespace vidmill::fuzz
