/*
 * Checks the splitting of one command line string into arguments against a table of inputs and
 * exact results.
 */
#include "transcoder/SplitArguments.h"

#include <gtest/gtest.h>

namespace vidmill {
namespace {

struct SplitCase {
    const char* text;
    std::vector<std::string> args;
};

TEST(SplitArguments, SplitsLikeTheCommandLine) {
    // Quotes group text and are dropped, even inside a word: ab"c d"e gives abc de. An empty pair
    // alone still makes an empty argument, while backslashes stay as ordinary characters.
    const std::vector<SplitCase> cases = {
        {"prog a \"b c\" d", {"prog", "a", "b c", "d"}},
        {"ab\"c d\"e", {"abc de"}},
        {"x\"\"", {"x"}},
        {"\"\"", {""}},
        {"p \"\" q", {"p", "", "q"}},
        {"  \t\r\n", {}},
        {"", {}},
        {"a\tb\rc\nd  e", {"a", "b", "c", "d", "e"}},
        {"p \"open quote runs to the end", {"p", "open quote runs to the end"}},
        {"p C:\\path\\to\\file.avi", {"p", "C:\\path\\to\\file.avi"}},
        {"p \"a\"\"b\"", {"p", "ab"}},
        {"p -i \"/my videos/clip one.mp4\" -s 320x240 \"/out dir/clip.avi\"",
         {"p", "-i", "/my videos/clip one.mp4", "-s", "320x240", "/out dir/clip.avi"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(SplitArguments(c.text), c.args) << "text: " << c.text;
    }
}

}  // namespace
}  // namespace vidmill
