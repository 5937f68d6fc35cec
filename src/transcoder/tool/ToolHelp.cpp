/*
 * Builds the help text from a fixed introduction, one line per entry of the option table, and a
 * closing note on AVOptions.
 */
#include "ToolHelp.h"

#include "transcoder/OptionTable.h"

namespace vidmill {

std::string ToolHelp() {
    std::string text =
        "usage: vidmill-transcode [OPTIONS] [-i INPUT]... OUTPUT\n"
        "converts the inputs into the output in one run, e.g.\n"
        "  vidmill-transcode -y -i in.mp4 -vcodec mpeg4 -b 768 -s 640x360 out.avi\n"
        "exit status: 0 converted, 1 the arguments were refused, 2 the conversion was\n"
        "refused or failed\n"
        "\n"
        "options:\n"
        "  -h, --help             show this help\n"
        "  -version, --version    show the version and the FFmpeg library versions\n";
    for (const OptionEntry& option : OptionTable()) {
        // An entry without a name marks the end of the table.
        if (option.name == nullptr) {
            break;
        }
        std::string head = std::string("  -") + option.name;
        if (option.arg_name != nullptr && option.arg_name[0] != '\0') {
            head += std::string(" ") + option.arg_name;
        }
        // Pads the help column to 24 characters: "  -y" takes 4 and gets 20 spaces. A head of 24
        // or more gets two spaces, so it never touches its help.
        head += head.size() < 24 ? std::string(24 - head.size(), ' ') : "  ";
        text += head + option.help + "\n";
    }
    text += "\nother names are passed to the codec or format as AVOptions (-crf 23, -preset fast)\n";
    return text;
}

}  // namespace vidmill
