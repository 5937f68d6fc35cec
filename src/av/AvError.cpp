/*
 * Turns a library error code into text, falling back to the bare number when av_strerror has no
 * description.
 */
#include "av/AvError.h"

#include <array>

namespace vidmill::av {

std::string ErrorText(int error) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> buffer{};
    if (av_strerror(error, buffer.data(), buffer.size()) < 0) {
        return "Error number " + std::to_string(error);
    }
    return buffer.data();
}

}  // namespace vidmill::av
