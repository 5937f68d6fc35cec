#pragma once

#include <cstdint>
#include <string>

namespace vidmill {

struct OptionStaging;

// Kind flags of an option row. Only kHasArg, kBool, kString, kInt, kInt64,
// kFloat, kFuncWithName and kExit change how an option is applied; the media
// and expert flags only classify.
enum OptionFlags : unsigned {
    kHasArg = 0x0001,
    kBool = 0x0002,
    kExpert = 0x0004,
    kString = 0x0008,
    kVideo = 0x0010,
    kAudio = 0x0020,
    kGrab = 0x0040,
    kInt = 0x0080,
    kFloat = 0x0100,
    kSubtitle = 0x0200,
    kFuncWithName = 0x0400,
    kInt64 = 0x0800,
    kExit = 0x1000,
};

// A handler gets the value; a named handler also the option name. A negative
// result of a named handler makes the option unrecognised.
using OptionHandler = void (*)(OptionStaging&, const std::string& arg);
using NamedOptionHandler = int (*)(OptionStaging&, const char* name, const std::string& arg);

// One row of the option table; the target used depends on the flags.
struct OptionEntry {
    const char* name = nullptr;  // null in the ending row
    unsigned flags = 0;
    int OptionStaging::*int_target = nullptr;       // kBool, kInt
    int64_t OptionStaging::*int64_target = nullptr;  // kInt64
    float OptionStaging::*float_target = nullptr;    // kFloat
    std::string OptionStaging::*string_target = nullptr;  // kString
    OptionHandler handler = nullptr;
    NamedOptionHandler named_handler = nullptr;  // kFuncWithName
    const char* help = "";
    const char* arg_name = "";
};

}  // namespace vidmill
