// The commands that look into media files without the engine's settings: probe and
// thumbnail.
#include "cli/Commands.h"
#include "cli/JsonText.h"
#include "media/FirstFrameBitmap.h"
#include "media/ProbeMediaInfo.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vidmill::cli {
namespace {

// The plain form of a result. JsonFields reads the same MediaInfoFields, so a new field appears in
// both forms.
void PrintFields(const std::string& path, const MediaInfo& info) {
    std::printf("file: %s\n", path.c_str());
    for (const MediaInfoField& field : MediaInfoFields(info)) {
        std::printf("%s: %s\n", field.key, field.value.c_str());
    }
}

// Returns one object without a comma or line end, which RunProbe adds. A null info stands for a
// failed probe, and the object then holds the error in place of the fields.
std::string JsonFields(const std::string& path, const MediaInfo* info, const std::string& error) {
    std::string json = "  {\"file\": " + JsonString(path);
    if (info == nullptr) {
        return json + ", \"error\": " + JsonString(error) + "}";
    }
    for (const MediaInfoField& field : MediaInfoFields(*info)) {
        // Number fields go out without quotes, so their text must already be a valid JSON number:
        // 25 stays 25, while a text field becomes "25".
        json += std::string(", ") + JsonString(field.key) + ": " + (field.number ? field.value : JsonString(field.value));
    }
    return json + "}";
}

}  // namespace

int RunProbe(std::span<char* const> args) {
    bool json = false;
    std::vector<std::string> files;
    for (const char* arg : args) {
        // Accepted at any position, as the files are probed only after the whole list has been
        // read.
        if (std::string(arg) == "--json") {
            json = true;
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "vidmill-cli: probe needs at least one file\n");
        return kExitUsage;
    }
    int status = 0;
    std::vector<std::string> objects;
    for (size_t i = 0; i < files.size(); ++i) {
        MediaInfo info;
        std::string reason;
        const bool probed = ProbeMediaInfo(files[i], info, &reason) == 0;
        // One failure decides the exit status; later successes do not set it back to 0.
        status = probed ? status : kExitFailed;
        if (json) {
            // Failed files stay in the array, so it has one object per file in argument order.
            // Without --json their reasons go to stderr.
            objects.push_back(JsonFields(files[i], probed ? &info : nullptr, reason));
        } else if (probed) {
            std::printf("%s", i > 0 ? "\n" : "");
            PrintFields(files[i], info);
        } else {
            std::fprintf(stderr, "%s: cannot be probed: %s\n", files[i].c_str(), reason.c_str());
        }
    }
    if (json) {
        std::printf("[\n");
        for (size_t i = 0; i < objects.size(); ++i) {
            // JSON allows no comma after the last element.
            std::printf("%s%s\n", objects[i].c_str(), i + 1 < objects.size() ? "," : "");
        }
        std::printf("]\n");
    }
    return status;
}

int RunThumbnail(std::span<char* const> args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "vidmill-cli: thumbnail needs a media file and a BMP file to write\n");
        return kExitUsage;
    }
    // The media file comes first, the BMP file second. The path is printed to stdout only once the
    // picture was written.
    if (WriteFirstFrameBitmap(args[0], args[1]) != 0) {
        std::fprintf(stderr, "%s: no picture could be written to %s\n", args[0], args[1]);
        return kExitFailed;
    }
    std::printf("%s\n", args[1]);
    return 0;
}

}  // namespace vidmill::cli
