// The text libavutil gives for one of the FFmpeg libraries' error codes (for the framework's sources
// over libavcodec and libavformat only).
#pragma once

#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace Tondrel {

inline std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace Tondrel
