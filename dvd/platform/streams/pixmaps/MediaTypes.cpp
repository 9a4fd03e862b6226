// The video size of a media type, read from the video header inside its format block.
#include "dvd/platform/streams/pixmaps/MediaTypes.h"

#include "outside/dshow/MediaType.h"

#include <cstring>

// Picks the header's offset from the format type, checks that the format block reaches the end of
// that header, and copies the header out before reading it. The outputs are zeroed first, so each
// false return leaves them 0.
bool GetMediaTypeVideoSize(const dshow::MediaType& type, int32_t& width, int32_t& height,
                           uint16_t& bitCount) {
    width = 0;
    height = 0;
    bitCount = 0;
    size_t offset;
    if (type.formatType == dshow::kFormatVideoInfo || type.formatType == dshow::kFormatMpegVideo) {
        offset = offsetof(dshow::VideoInfoHeader, header);
    } else if (type.formatType == dshow::kFormatVideoInfo2 || type.formatType == dshow::kFormatMpeg2Video) {
        offset = offsetof(dshow::VideoInfoHeader2, header);
    } else {
        return false;
    }
    // With the header at byte 48, 87 bytes fail and 88 pass.
    if (!type.format || type.formatSize < offset + sizeof(gdi::BitmapInfoHeader)) return false;
    gdi::BitmapInfoHeader header;
    std::memcpy(&header, type.format + offset, sizeof header);
    width = header.width;
    height = header.height;
    bitCount = header.bitCount;
    return true;
}
