/*
 * Expands a -target name such as "pal-dvd" into the individual option settings it stands for.
 * ApplyTargetPreset first settles the norm, from the name's prefix or else from the frame rates
 * already staged, and then matches the rest of the name against the known targets. Codec, format,
 * size and rate go through the option handlers, the remaining settings go through Generic or
 * straight into the staging fields. Without a prefix, the result therefore depends on what was
 * staged before the call: a frame rate or an input file.
 */
#include "transcoder/Diagnostics.h"
#include "transcoder/GenericOptions.h"
#include "transcoder/OptionHandlers.h"
#include "transcoder/Presets.h"

#include <cstdio>
#include <string_view>

// The built-in presets of -target.
namespace vidmill {
namespace {

// kFilm is only ever chosen by the "film-" prefix; detection from a rate yields PAL, NTSC or
// unknown.
enum class Norm { kUnknown, kPal, kNtsc, kFilm };

Norm NormFromRate(AVRational rate) {
    if (rate.num <= 0 || rate.den <= 0) {
        return Norm::kUnknown;
    }
    // Thousandths of a frame per second, cut to a whole number, so that fractional rates compare
    // exactly: 30000/1001 gives 29970 and 24000/1001 gives 23976, while 30/1 gives 30000 and stays
    // unknown. The product is taken in 64 bits because num * 1000 can exceed an int.
    const int64_t fr = static_cast<int64_t>(rate.num) * 1000 / rate.den;
    if (fr == 25000) {
        return Norm::kPal;
    }
    if (fr == 29970 || fr == 23976) {
        return Norm::kNtsc;
    }
    return Norm::kUnknown;
}

Norm DetectNorm(const OptionStaging& s) {
    // A staged frame rate takes precedence over the inputs. After it, the first video stream with
    // a recognised rate decides, in input order; streams with other rates are passed over.
    Norm norm = NormFromRate(s.frame_rate);
    for (const InputFile& input : s.input_files) {
        if (norm != Norm::kUnknown) {
            break;
        }
        for (const InputStreamSetup& setup : input.streams) {
            if (setup.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                norm = NormFromRate(setup.stream->r_frame_rate);
                if (norm != Norm::kUnknown) {
                    break;
                }
            }
        }
    }
    return norm;
}

// A quoted preset setting goes through the catch-all like a command-line option.
void Generic(OptionStaging& s, const char* name, const char* value) {
    if (SetGenericOption(s, name, value) < 0) {
        PrintDiagnostic("%s: unrecognized option '-%s'\n", "target", name);
        AbortStaging(s, kRefusedArguments);
    }
}

}  // namespace

void ApplyTargetPreset(OptionStaging& s, const std::string& target) {
    // A view into target, so cutting the prefix leaves target whole for the error message at the
    // end.
    std::string_view name = target;
    Norm norm = Norm::kUnknown;
    if (name.substr(0, 4) == "pal-") {
        norm = Norm::kPal;
        name.remove_prefix(4);
    } else if (name.substr(0, 5) == "ntsc-") {
        norm = Norm::kNtsc;
        name.remove_prefix(5);
    } else if (name.substr(0, 5) == "film-") {
        norm = Norm::kFilm;
        name.remove_prefix(5);
    } else {
        norm = DetectNorm(s);
        if (s.verbose != 0 && norm != Norm::kUnknown) {
            // Two names are enough here, since detection never returns film.
            PrintDiagnostic("Assuming %s for target.\n", norm == Norm::kPal ? "PAL" : "NTSC");
        }
    }
    if (norm == Norm::kUnknown) {
        AbortWithMessage(s,
                         "Could not determine norm (PAL/NTSC/NTSC-Film) for target.\n"
                         "Please prefix target with \"pal-\", \"ntsc-\" or \"film-\",\n"
                         "or set a framerate with \"-r xxx\".\n");
    }
    const bool pal = norm == Norm::kPal;
    // Film differs from NTSC only in this rate; sizes and GOP lengths below depend on pal alone,
    // so "film-dvd" is 720x480 at 24000/1001 with a GOP of 18.
    const char* rate = pal ? "25" : norm == Norm::kNtsc ? "30000/1001" : "24000/1001";

    if (name == "vcd") {
        handlers::VideoCodec(s, "mpeg1video");
        handlers::AudioCodec(s, "mp2");
        handlers::Format(s, "vcd");
        handlers::FrameSize(s, pal ? "352x288" : "352x240");
        handlers::FrameRate(s, rate);
        Generic(s, "g", pal ? "15" : "18");
        Generic(s, "b", "1150000");
        // Both bounds equal the target bit rate, which asks for a constant rate; the svcd and dvd
        // presets leave room between them.
        Generic(s, "maxrate", "1150000");
        Generic(s, "minrate", "1150000");
        Generic(s, "bufsize", "327680");
        Generic(s, "ab", "224000");
        s.audio_sample_rate = 44100;
        s.audio_channels = 2;
        Generic(s, "packetsize", "2324");
        Generic(s, "muxrate", "1411200");
        s.mux_preload = 0.44f;
    } else if (name == "svcd") {
        handlers::VideoCodec(s, "mpeg2video");
        handlers::AudioCodec(s, "mp2");
        handlers::Format(s, "svcd");
        handlers::FrameSize(s, pal ? "480x576" : "480x480");
        handlers::FrameRate(s, rate);
        Generic(s, "g", pal ? "15" : "18");
        Generic(s, "b", "2040000");
        Generic(s, "maxrate", "2516000");
        Generic(s, "minrate", "0");
        Generic(s, "bufsize", "1835008");
        // Older generations spelled this "flags +scan_offset"; it is now a
        // private option of the MPEG-2 encoder.
        Generic(s, "scan_offset", "1");
        Generic(s, "ab", "224000");
        s.audio_sample_rate = 44100;
        Generic(s, "packetsize", "2324");
    } else if (name == "dvd") {
        handlers::VideoCodec(s, "mpeg2video");
        handlers::AudioCodec(s, "ac3");
        handlers::Format(s, "dvd");
        handlers::FrameSize(s, pal ? "720x576" : "720x480");
        handlers::FrameRate(s, rate);
        Generic(s, "g", pal ? "15" : "18");
        Generic(s, "b", "6000000");
        Generic(s, "maxrate", "9000000");
        Generic(s, "minrate", "0");
        Generic(s, "bufsize", "1835008");
        Generic(s, "packetsize", "2048");
        Generic(s, "muxrate", "10080000");
        Generic(s, "ab", "448000");
        s.audio_sample_rate = 48000;
    } else if (name.substr(0, 2) == "dv") {
        // Matches by prefix, so "dv50" arrives here too. The "dvd" test has to stay ahead of this
        // one, or "dvd" would be taken for DV.
        handlers::Format(s, "dv");
        handlers::FrameSize(s, pal ? "720x576" : "720x480");
        // The dv50 test comes first because its pixel format is the same for every norm; otherwise
        // PAL and the rest differ.
        handlers::PixelFormat(s, name.substr(0, 4) == "dv50" ? "yuv422p" : pal ? "yuv420p" : "yuv411p");
        handlers::FrameRate(s, rate);
        s.audio_sample_rate = 48000;
        s.audio_channels = 2;
    } else {
        AbortWithMessage(s, "Unknown target: " + target + "\n");
    }
}

}  // namespace vidmill
