// Loads the catalogue shipped in data/profiles and checks every profile against what the
// parameter panel needs and what the FFmpeg libraries on this machine offer.
#include "catalogue/Catalogue.h"
#include "catalogue/CommandComposition.h"
#include "i18n/LangMgr.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace vidmill {
namespace {

// The data folder of the source tree (VIDMILL_DATA_DIR in the environment overrides it,
// to run these checks on another catalogue).
std::filesystem::path DataFolder() {
    const char* other = std::getenv("VIDMILL_DATA_DIR");
    return other != nullptr ? std::filesystem::path(other) : std::filesystem::path(VIDMILL_SOURCE_DIR) / "data";
}

// Loaded once, on first use, and then shared read-only by the tests. They keep pointers into its
// profiles, which stay valid because nothing changes the catalogue afterwards.
const Catalogue& Shipped() {
    static const Catalogue catalogue = [] {
        Catalogue loaded;
        LoadCatalogue(loaded, DataFolder() / "profiles");
        return loaded;
    }();
    return catalogue;
}

// The transcoder's option names; anything else must be a generic codec option.
const std::set<std::string>& TranscoderOptions() {
    // Written without the leading dash, the form in which OptionPairs returns names.
    static const std::set<std::string> names = {
        "f", "i", "y", "map", "map_meta_data", "t", "fs", "ss", "itsoffset", "itsscale", "timestamp", "metadata",
        "dframes", "benchmark", "dump", "hex", "re", "loop_input", "loop_output", "v", "loglevel", "target", "threads",
        "vsync", "async", "adrift_threshold", "vglobal", "copyts", "shortest", "dts_delta_threshold", "programid",
        "xerror", "copyinkf", "b", "vb", "vframes", "r", "s", "aspect", "pix_fmt", "croptop", "cropbottom", "cropleft",
        "cropright", "padtop", "padbottom", "padleft", "padright", "padcolor", "intra", "vn", "vdt", "qscale",
        "rc_override", "vcodec", "me_threshold", "sameq", "pass", "passlogfile", "deinterlace", "psnr", "vstats",
        "vstats_file", "intra_matrix", "inter_matrix", "top", "dc", "vtag", "newvideo", "qphist", "force_fps", "ab",
        "aframes", "aq", "ar", "ac", "an", "acodec", "atag", "vol", "newaudio", "alang", "sample_fmt", "sn", "scodec",
        "newsubtitle", "slang", "stag", "vc", "tvstd", "isync", "muxdelay", "muxpreload", "absf", "vbsf", "sbsf",
        "apre", "vpre", "spre", "rv40_platform"};
    return names;
}

bool IsGenericCodecOption(const std::string& name) {
    const AVClass* codecClass = avcodec_get_class();
    // With AV_OPT_SEARCH_FAKE_OBJ a pointer to the class pointer is enough to search the options,
    // so no codec context has to be created.
    return av_opt_find(&codecClass, name.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
}

// True when one of the profile's encoders, or its muxer, has a private option of the
// name that takes the value (on a scratch context).
bool IsPrivateOption(const std::vector<const AVCodec*>& codecs, const AVOutputFormat* muxer, const std::string& name,
                     const std::string& value) {
    // The first encoder that has the option decides. If it refuses the value the answer is false,
    // and neither a later encoder nor the muxer is asked.
    for (const AVCodec* codec : codecs) {
        // An encoder without private options has no class, and the search must not be given a null
        // one.
        if (codec->priv_class == nullptr ||
            av_opt_find(const_cast<AVClass**>(&codec->priv_class), name.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) ==
                nullptr) {
            continue;
        }
        AVCodecContext* scratch = avcodec_alloc_context3(codec);
        // The option is really set, because finding the name does not show that the value is
        // accepted. That is why an allocated context is needed here, unlike in the search above.
        const bool taken = scratch != nullptr && av_opt_set(scratch->priv_data, name.c_str(), value.c_str(), 0) >= 0;
        avcodec_free_context(&scratch);
        return taken;
    }
    if (muxer != nullptr && muxer->priv_class != nullptr &&
        av_opt_find(const_cast<AVClass**>(&muxer->priv_class), name.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) !=
            nullptr) {
        AVFormatContext* scratch = nullptr;
        avformat_alloc_output_context2(&scratch, muxer, nullptr, nullptr);
        const bool taken = scratch != nullptr && av_opt_set(scratch->priv_data, name.c_str(), value.c_str(), 0) >= 0;
        // Also reached when the allocation failed; the FFmpeg function accepts a null pointer.
        avformat_free_context(scratch);
        return taken;
    }
    return false;
}

// Looks up by group and name, not by key, so a constant-quality list with the key crf is still
// found as "vb" in the video group. Returns a pointer into the profile, or null when there is no
// such parameter.
const SubParameters* Find(const ConvertSetting& profile, const char* group, const char* name) {
    for (const SubParameters& p : profile.parameters) {
        if (p.group == group && p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

std::vector<std::pair<std::string, std::string>> OptionPairs(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string option;
    std::string value;
    // Reads words in twos, so "-vcodec mpeg4 -r 25 " gives (vcodec, mpeg4) and (r, 25). Repeated
    // spaces do no harm, but each option needs exactly one value without spaces; otherwise the
    // later pairs would be shifted.
    while (in >> option >> value) {
        pairs.emplace_back(option.substr(1), value);
    }
    return pairs;
}

bool ParseSize(const std::string& text, int& w, int& h) {
    char x = 0;
    std::istringstream in(text);
    // Both numbers, the x between them and the end of the text are required: "320x240" passes,
    // "320x240p" and "320:240" do not.
    return static_cast<bool>(in >> w >> x >> h) && x == 'x' && in.peek() == EOF;
}

bool IsHelixOutput(const std::string& ext) { return ext == "rmvb" || ext == "rm" || ext == "ra"; }
// The presence of vn decides, whatever its value; CheckPanelParameters separately requires that
// value to be "1".
bool AudioOnly(const ConvertSetting& p) { return Find(p, "normal", "vn") != nullptr; }

TEST(ShippedCatalogueTest, HasTheDefaultProfileAndEnoughProfiles) {
    const Catalogue& catalogue = Shipped();
    // The other tests loop over the catalogue, and a loop over nothing passes, so an empty
    // catalogue has to be caught here.
    ASSERT_FALSE(catalogue.empty());
    size_t count = 0;
    // One set across all groups, because FindProfile is given only a name and no group.
    std::set<std::string> names;
    for (const LeftShowItem& group : catalogue) {
        EXPECT_FALSE(group.profiles.empty()) << group.name;
        count += group.profiles.size();
        for (const ConvertSetting& p : group.profiles) {
            EXPECT_TRUE(names.insert(p.name).second) << "duplicate profile " << p.name;
        }
    }
    EXPECT_GE(count, 60u);
    ASSERT_FALSE(catalogue[0].profiles.empty());
    EXPECT_EQ(catalogue[0].profiles[0].name, "DivX Movie");  // also the fallback profile

    ConvertSetting divx;
    ASSERT_TRUE(FindProfile(catalogue, "DivX Movie", divx));
    EXPECT_EQ(divx.extname, "avi");
    const std::string options = ComposeOptions(divx);
    // The space after the value makes the match cover the whole word; a longer codec name that
    // starts with mpeg4 would not pass.
    EXPECT_NE(options.find("-vcodec mpeg4 "), std::string::npos) << options;
    EXPECT_NE(options.find("-acodec libmp3lame "), std::string::npos) << options;
}

// Checks one profile's parameters by type, default and list contents. An ASSERT leaves only this
// function, so the calling loop still goes on to the next profile.
void CheckPanelParameters(const ConvertSetting& p) {
    SCOPED_TRACE(p.name);
    EXPECT_FALSE(p.extname.empty());
    // Every parameter the panel knows is found by group and name and changed by key.
    struct Known {
        const char* group;
        const char* name;
    };
    for (const Known& known : {Known{"video", "s"}, Known{"video", "vb"}, Known{"normal", "target"},
                               Known{"audio", "ab"}, Known{"audio", "vol"}, Known{"normal", "t"},
                               Known{"normal", "fs"}}) {
        // A parameter that is absent is skipped here; the ones a profile must have are checked
        // further down.
        if (const SubParameters* param = Find(p, known.group, known.name)) {
            // The video-quality list may hold quality levels under the encoder's option.
            const bool qualityLevels = std::string_view(known.name) == "vb" && param->type == "list";
            EXPECT_TRUE(param->key == known.name || qualityLevels) << param->key;
        }
    }
    for (const SubParameters& param : p.parameters) {
        EXPECT_FALSE(param.key.empty()) << "a parameter without key (a comment inside the profile?)";
        if (param.type == "list") {
            // The default has to be one of the steps, since lists are selected and reconciled by
            // position and a value outside the list has none.
            EXPECT_NE(std::find(param.stepList.begin(), param.stepList.end(), param.value),
                      param.stepList.end())
                << param.key << " default " << param.value;
            // Display texts are optional, but when there are some, each step needs its own,
            // because the two lists are matched by index.
            EXPECT_TRUE(param.displayList.empty() || param.displayList.size() == param.stepList.size());
        }
    }
    const bool audioOnly = AudioOnly(p);
    if (!audioOnly) {
        const SubParameters* size = Find(p, "video", "s");
        ASSERT_NE(size, nullptr);
        for (const std::string& step : size->stepList) {
            int w = 0, h = 0;
            // The size 0x0, which keeps the source's size, passes too, since 0 counts as even.
            EXPECT_TRUE(ParseSize(step, w, h) && w % 2 == 0 && h % 2 == 0) << step;
        }
        EXPECT_TRUE(Find(p, "video", "vb") != nullptr || Find(p, "normal", "target") != nullptr);
    } else {
        EXPECT_EQ(Find(p, "video", "s"), nullptr);
        // Not null here: audioOnly is true exactly when this lookup finds the parameter.
        EXPECT_EQ(Find(p, "normal", "vn")->value, "1");
    }
    // Quality lists: five levels from the highest quality to the lowest, as falling bit
    // rates or, for a constant-quality video list, as rising CRF or quantiser values.
    for (const SubParameters* q : {Find(p, "video", "vb"), Find(p, "audio", "ab")}) {
        if (q == nullptr) {
            continue;
        }
        ASSERT_EQ(q->stepList.size(), 5u) << q->key;
        // Key and name are both vb or both ab for a bit-rate list. A key that differs from the
        // name marks quality levels, where a smaller number means a better picture.
        const bool rates = q->key == q->name;
        EXPECT_TRUE(rates || q->key == "crf" || q->key == "qscale") << q->key;
        for (size_t i = 1; i < q->stepList.size(); ++i) {
            const int before = std::stoi(q->stepList[i - 1]);
            const int after = std::stoi(q->stepList[i]);
            // Neighbours must differ strictly: 4000, 2500, 1500 is right for rates and 18, 20, 23
            // for CRF values. Two equal steps fail in either kind.
            EXPECT_TRUE(rates ? before > after : before < after) << q->key << " " << q->stepList[i];
        }
    }
    const SubParameters* vol = Find(p, "audio", "vol");
    ASSERT_NE(vol, nullptr);
    EXPECT_EQ(vol->type, "integer");
    EXPECT_EQ(vol->value, "0");
    if (p.extname != "dpg") {  // DPG output cannot be split into pieces
        const SubParameters* t = Find(p, "normal", "t");
        const SubParameters* fs = Find(p, "normal", "fs");
        ASSERT_TRUE(t != nullptr && fs != nullptr);
        // Empty limits mean that a job is not cut short unless the user asks for it.
        EXPECT_TRUE(t->value.empty() && fs->value.empty());
        EXPECT_EQ(t->type, "integer");
        // SetValueClamped stops integers at 2147483647, while the largest split preset is
        // 4928307200 bytes.
        EXPECT_NE(fs->type, "integer");  // sizes above 2 GB need more than "%d"
    }
}

TEST(ShippedCatalogueTest, EveryProfileGivesThePanelItsParameters) {
    for (const LeftShowItem& group : Shipped()) {
        for (const ConvertSetting& p : group.profiles) {
            CheckPanelParameters(p);
        }
    }
}

// Bit rates (kbit/s) the fixed-rate audio encoders accept.
bool AllowedAudioRate(const std::string& codec, int kbps) {
    // These two encoders take only the rates listed; for any other codec, or an empty name, the
    // function returns true.
    static const std::set<int> mp2 = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static const std::set<int> ac3 = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
    if (codec == "mp2") {
        return mp2.count(kbps) != 0;
    }
    if (codec == "ac3") {
        return ac3.count(kbps) != 0;
    }
    return true;
}

// One profile's option text against the libraries (an ASSERT ends this profile only).
void CheckOptions(const ConvertSetting& p) {
    SCOPED_TRACE(p.name);
    const std::string text = ComposeOptions(p);
    // Kept as a map so that options can be looked up by name; emplace refuses a name it already
    // has, which is how a repeated option is noticed.
    std::map<std::string, std::string> options;
    for (const auto& [name, value] : OptionPairs(text)) {
        EXPECT_TRUE(options.emplace(name, value).second) << "repeated option " << name;
    }
    std::vector<const AVCodec*> codecs;
    for (const auto& [option, type] : {std::pair{"vcodec", AVMEDIA_TYPE_VIDEO}, {"acodec", AVMEDIA_TYPE_AUDIO}}) {
        if (options.count(option) != 0) {
            const AVCodec* codec = avcodec_find_encoder_by_name(options[option].c_str());
            // Has to end this profile's check, because the next line reads the codec's type.
            ASSERT_NE(codec, nullptr) << options[option];
            EXPECT_EQ(codec->type, type) << options[option];
            codecs.push_back(codec);
        }
    }
    // Takes options and codecs by reference and sees them as they are at the time of the call. It
    // must therefore run after a disc target has added its audio encoder to both.
    auto CheckNames = [&](const AVOutputFormat* muxer) {
        for (const auto& [name, value] : options) {
            // A name passes if it is a transcoder option, a generic codec option or a private
            // option. Only the private check also tries the value, and it comes last because it
            // creates a context.
            EXPECT_TRUE(TranscoderOptions().count(name) != 0 || IsGenericCodecOption(name) ||
                        IsPrivateOption(codecs, muxer, name, value))
                << name << " " << value;
        }
    };
    if (p.extname == "dpg") {
        // No FFmpeg muxer is looked up for this format, so only the encoders' private options are
        // considered.
        CheckNames(nullptr);
        EXPECT_EQ(options["vcodec"], "mpeg1video");
        EXPECT_EQ(options["acodec"], "mp2");
        EXPECT_NE(text.find("-r "), std::string::npos);
        EXPECT_NE(text.find("-ar "), std::string::npos);
        EXPECT_EQ(options.count("f"), 0u);  // one text serves the audio and the video pass
        return;
    }
    if (IsHelixOutput(p.extname)) {
        CheckNames(nullptr);
        EXPECT_TRUE(codecs.empty()) << "the RealMedia producer chooses its own codecs";
        EXPECT_NE(options.count("vb"), 0u);
        return;
    }
    // The muxer comes from the disc target if there is one, then from an explicit f, and otherwise
    // from the file extension.
    const AVOutputFormat* muxer = nullptr;
    if (options.count("target") != 0) {
        const std::string& target = options["target"];
        const size_t dash = target.find('-');
        ASSERT_NE(dash, std::string::npos) << "a disc target names its norm";
        // For "pal-vcd" the norm is "pal" and the rest, "vcd", names the muxer below. "-dvd" has
        // its dash at 0, which makes the norm empty and fails here.
        EXPECT_TRUE(std::set<std::string>({"pal", "ntsc", "film"}).count(target.substr(0, dash)));
        muxer = av_guess_format(target.substr(dash + 1).c_str(), nullptr, nullptr);
        // The dash is part of the comparison because "pal-svcd" also ends in "vcd" but needs
        // MPEG-2 video.
        const char* video = target.ends_with("-vcd") ? "mpeg1video" : "mpeg2video";
        const char* audio = target.ends_with("-dvd") ? "ac3" : "mp2";
        EXPECT_NE(avcodec_find_encoder_by_name(video), nullptr);
        codecs.push_back(avcodec_find_encoder_by_name(audio));
        ASSERT_NE(codecs.back(), nullptr);
        // Stored as if the profile had named it, so that the checks of names and audio bit rates
        // below use the encoder that the target implies.
        options["acodec"] = audio;
    } else if (options.count("f") != 0) {
        muxer = av_guess_format(options["f"].c_str(), nullptr, nullptr);
    } else {
        // Only the extension matters for the guess; no file called "out" is opened.
        muxer = av_guess_format(nullptr, ("out." + p.extname).c_str(), nullptr);
    }
    ASSERT_NE(muxer, nullptr) << "no muxer for " << p.extname;
    CheckNames(muxer);
    for (const AVCodec* codec : codecs) {
        // FFmpeg answers 0 for a codec the container does not take and a negative number when it
        // cannot tell, so only 0 counts as a failure.
        EXPECT_NE(avformat_query_codec(muxer, codec->id, FF_COMPLIANCE_NORMAL), 0)
            << muxer->name << " does not take " << codec->name;
        if (codec->type == AVMEDIA_TYPE_AUDIO && codec->supported_samplerates != nullptr &&
            options.count("ar") != 0) {
            bool found = false;
            // The list ends with a 0; a null list, excluded above, means that the encoder states
            // no restriction.
            for (const int* rate = codec->supported_samplerates; *rate != 0; ++rate) {
                found = found || *rate == std::stoi(options["ar"]);
            }
            EXPECT_TRUE(found) << codec->name << " at " << options["ar"] << " Hz";
        }
        // A profile that sets strict is not held to the encoder's list of frame rates.
        if (codec->type == AVMEDIA_TYPE_VIDEO && codec->supported_framerates != nullptr &&
            options.count("r") != 0 && options.count("strict") == 0) {
            bool found = false;
            for (const AVRational* rate = codec->supported_framerates; rate->den != 0; ++rate) {
                // Compares r with num / den without dividing. For 30 fps, 30/1 matches because 30
                // = 30 * 1, while 30000/1001 does not, since 30 * 1001 = 30030.
                found = found || rate->num == std::stoi(options["r"]) * rate->den;
            }
            EXPECT_TRUE(found) << codec->name << " at " << options["r"] << " fps";
        }
    }
    // Fixed-rate audio encoders refuse other bit rates; H.263 takes five frame sizes only.
    if (const SubParameters* ab = Find(p, "audio", "ab")) {
        for (const std::string& step : ab->stepList) {
            // With neither acodec nor a target the codec name is empty, and AllowedAudioRate then
            // accepts any rate.
            EXPECT_TRUE(AllowedAudioRate(options["acodec"], std::stoi(step))) << options["acodec"] << " " << step;
        }
    }
    if (options["vcodec"] == "h263") {
        for (const std::string& step : Find(p, "video", "s")->stepList) {
            EXPECT_TRUE(std::set<std::string>({"128x96", "176x144", "352x288", "704x576", "1408x1152"}).count(step))
                << step;
        }
    }
}

TEST(ShippedCatalogueTest, EveryOptionIsOneTheLibrariesKnow) {
    for (const LeftShowItem& group : Shipped()) {
        for (const ConvertSetting& p : group.profiles) {
            CheckOptions(p);
        }
    }
}

// Searches by key in all groups and returns the first match. A missing parameter and one with an
// empty value look the same to the caller.
std::string Value(const ConvertSetting& p, const char* key) {
    for (const SubParameters& param : p.parameters) {
        if (param.key == key) {
            return param.value;
        }
    }
    return {};
}

// What makes a file look right and play where it is meant to: constant quality where
// the picture size follows the source, 8-bit 4:2:0 pictures, the device's H.264 profile
// and level, rate caps on device bit rates, and the HEVC tag Apple players require.
void CheckPlayability(const ConvertSetting& p) {
    SCOPED_TRACE(p.name);
    const std::string vcodec = Value(p, "vcodec");
    const SubParameters* size = Find(p, "video", "s");
    // Leaves before the size is used: audio-only profiles have no size parameter, so the pointer
    // may be null up to here.
    if (AudioOnly(p) || IsHelixOutput(p.extname)) {
        return;
    }
    EXPECT_EQ(Value(p, "pix_fmt"), "yuv420p");
    const SubParameters* quality = Find(p, "video", "vb");
    const bool constantQualityCodec = vcodec == "libx264" || vcodec == "libx265" || vcodec == "libsvtav1" ||
                                      vcodec == "libvpx-vp9" || vcodec == "mpeg4" || vcodec == "libxvid";
    // A fixed bit rate would be too much for a small source and too little for a large one, and
    // with 0x0 as the default the size is not known in advance.
    if (size->value == "0x0" && constantQualityCodec) {
        ASSERT_NE(quality, nullptr);
        EXPECT_NE(quality->key, "vb") << "a picture of any size needs a quality level, not a bit rate";
    }
    // Looks at all the steps, not just the default: once the user can choose the source's size, a
    // fixed H.264 level might not fit the picture.
    const bool keepsSource = std::find(size->stepList.begin(), size->stepList.end(), "0x0") != size->stepList.end();
    if (vcodec == "libx264" && !keepsSource) {
        EXPECT_TRUE(std::set<std::string>({"baseline", "main", "high"}).count(Value(p, "profile")) != 0);
        EXPECT_FALSE(Value(p, "level").empty());
    }
    if (quality != nullptr && quality->key == "vb" && !Value(p, "profile").empty()) {
        // A device's bit rate comes with a cap the device's buffer can take.
        const std::string maxrate = Value(p, "maxrate");
        // Both have to be present before the next line, because std::stoi throws on an empty text.
        ASSERT_FALSE(maxrate.empty() || Value(p, "bufsize").empty());
        // The first step is the highest rate, as CheckPanelParameters requires falling lists, so a
        // cap at or above it covers the others too.
        EXPECT_GE(std::stoi(maxrate), std::stoi(quality->stepList.front())) << maxrate;
    }
    if (vcodec == "libx265" && (p.format == "mp4" || p.format == "mov")) {
        EXPECT_EQ(Value(p, "vtag"), "hvc1");
    }
}

TEST(ShippedCatalogueTest, PicturesPlayWhereTheyAreMeantTo) {
    for (const LeftShowItem& group : Shipped()) {
        for (const ConvertSetting& p : group.profiles) {
            CheckPlayability(p);
        }
    }
}

// The icon's twin drawn at twice the size for scaled screens.
std::string TwiceTheSize(const std::string& icon) {
    const size_t dot = icon.rfind('.');
    return dot == std::string::npos ? icon + "@2x" : icon.substr(0, dot) + "@2x" + icon.substr(dot);
}

TEST(ShippedCatalogueTest, IconsAndLanguageTextsExist) {
    const std::filesystem::path data = DataFolder();
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "icons" / "general video_16.bmp"));
    // Names and descriptions are collected once from the whole catalogue and then looked up in
    // each language file.
    std::vector<std::string> keys;
    for (const LeftShowItem& group : Shipped()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(data / group.icon)) << group.icon;
        EXPECT_TRUE(std::filesystem::is_regular_file(data / TwiceTheSize(group.icon))) << group.icon;
        keys.push_back(group.name);
        keys.push_back(group.desc);
        for (const ConvertSetting& p : group.profiles) {
            EXPECT_TRUE(std::filesystem::is_regular_file(data / p.icon)) << p.icon;
            EXPECT_TRUE(std::filesystem::is_regular_file(data / TwiceTheSize(p.icon))) << p.icon;
            // "DivX Movie" (the settings' default name) cannot be an element name of a
            // language file, so only its description has a text.
            if (p.name != "DivX Movie") {
                keys.push_back(p.name);
            }
            keys.push_back(p.desc);
        }
    }
    size_t languages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data / "lang")) {
        if (entry.path().extension() != ".xml") {
            continue;
        }
        ++languages;
        // A new object for each file, so that texts loaded from one language cannot hide a gap in
        // the next.
        LangMgr lang;
        ASSERT_TRUE(lang.LoadStrings(entry.path())) << entry.path();
        for (const std::string& key : keys) {
            // An empty text counts as missing. EXPECT lets the loop continue, so one run lists all
            // the gaps of a language.
            EXPECT_FALSE(lang.GetText(key).empty()) << entry.path().filename() << ": " << key;
        }
    }
    // Without this, a folder that holds no language files would pass, because the loop above would
    // have nothing to check.
    EXPECT_GE(languages, 1u);
}

}  // namespace
}  // namespace vidmill
