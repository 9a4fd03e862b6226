// The video size of a media type, read from the video header inside its format block.
#pragma once

#include <cstdint>

namespace dshow {
struct MediaType;
}

// Width, height (signed: positive for rows bottom-up) and bit count of the video header inside the
// media type's format block: at byte 48 for the plain video and first MPEG video format types, at
// byte 72 for the second video and second MPEG video format types. False, with all three 0, for
// any other format type or a format block missing or too short to hold the header.
[[nodiscard]] bool GetMediaTypeVideoSize(const dshow::MediaType& type, int32_t& width, int32_t& height,
                                         uint16_t& bitCount);
