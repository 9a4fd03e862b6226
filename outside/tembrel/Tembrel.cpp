// The scaler entry over libswscale. FFmpeg has no packed V, U, Y, A format: such pictures are unpacked
// to (or packed from) four planes of yuva444p here.
#include "outside/tembrel/Tembrel.h"

#include <algorithm>

#include "outside/win32/CallRecord.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace tembrel {
namespace {

win32::CallRecord<Call> g_calls;

int32_t BytesPerPixel(uint32_t code) {
    return code == kCodeYuyv ? 2 : 4;
}

AVPixelFormat FormatOf(uint32_t code) {
    switch (code) {
    case kCodeBgra:
        return AV_PIX_FMT_BGRA;
    case kCodeYuyv:
        return AV_PIX_FMT_YUYV422;
    case kCodeVuya:
        return AV_PIX_FMT_YUVA444P;
    default:
        return AV_PIX_FMT_NONE;
    }
}

// One side of a scale: a pixel format with its planes (one for the packed formats).
struct Image {
    AVPixelFormat format = AV_PIX_FMT_NONE;
    uint8_t* data[4] = {};
    int linesize[4] = {};
    int width = 0;
    int height = 0;
};

// Byte of a packed V, U, Y, A pixel that each plane (Y, U, V, A) takes.
constexpr int kPackedByteOfPlane[4] = {2, 1, 0, 3};

// A picture of one of the codes as an Image; packed V, U, Y, A pictures get planes of their own in
// `planes` (filled from the picture when `unpack`).
bool Describe(uint32_t code, const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height,
              std::vector<uint8_t>& planes, bool unpack, Image& image) {
    image.format = FormatOf(code);
    image.width = width;
    image.height = height;
    if (image.format == AV_PIX_FMT_NONE || pixels == nullptr || width < 1 || height < 1) return false;
    // 'YUYV' holds pixel pairs: an odd width has no whole last pair.
    if (code == kCodeYuyv && width % 2 != 0) return false;
    const int64_t rowLength = rowBytes < 0 ? -int64_t{rowBytes} : int64_t{rowBytes};
    if (int64_t{width} * BytesPerPixel(code) > rowLength) return false;
    if (code != kCodeVuya) {
        image.data[0] = const_cast<uint8_t*>(pixels);
        image.linesize[0] = rowBytes;
        return true;
    }
    const size_t area = size_t(width) * size_t(height);
    planes.assign(area * 4, 255); // a source without alpha leaves the alpha plane opaque
    for (int p = 0; p < 4; ++p) {
        image.data[p] = planes.data() + size_t(p) * area;
        image.linesize[p] = width;
    }
    for (int32_t y = 0; unpack && y < height; ++y) {
        const uint8_t* row = pixels + int64_t{y} * rowBytes;
        for (int32_t x = 0; x < width; ++x)
            for (int p = 0; p < 4; ++p)
                image.data[p][int64_t{y} * width + x] = row[4 * x + kPackedByteOfPlane[p]];
    }
    return true;
}

void Pack(const Image& planes, uint8_t* destination, int32_t rowBytes) {
    for (int32_t y = 0; y < planes.height; ++y) {
        uint8_t* row = destination + int64_t{y} * rowBytes;
        for (int32_t x = 0; x < planes.width; ++x)
            for (int p = 0; p < 4; ++p)
                row[4 * x + kPackedByteOfPlane[p]] = planes.data[p][int64_t{y} * planes.width + x];
    }
}

// Each thread keeps its last scaler context: frames of one size and format pair reuse it.
struct ContextSlot {
    SwsContext* context = nullptr;
    ~ContextSlot() { sws_freeContext(context); }
};
thread_local ContextSlot t_context;

// The entry's pictures: bicubic scaling, which keeps the detail of a frame reduced to or enlarged from
// the disc and DV sizes as FFmpeg's own tools do (its bilinear taps soften both), chroma kept at full
// horizontal resolution through the scaler's internal format.
constexpr int kEntryFlags = SWS_BICUBIC | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
// Into subsampled planes: each chroma sample the mean of the pixels it covers (an area filter). Full
// horizontal chroma input would resample the chroma with the bilinear taps instead, several dB worse
// than a standard encoder's conversion.
constexpr int kIntoPlanesFlags = SWS_AREA;
// Out of subsampled planes: the bicubic chroma interpolation of FFmpeg's own tools.
constexpr int kFromPlanesFlags = SWS_BICUBIC;

bool ScaleImage(const Image& from, const Image& to, int flags) {
    t_context.context =
        sws_getCachedContext(t_context.context, from.width, from.height, from.format, to.width, to.height,
                             to.format, flags, nullptr, nullptr, nullptr);
    if (t_context.context == nullptr) return false;
    const int rows =
        sws_scale(t_context.context, from.data, from.linesize, 0, from.height, to.data, to.linesize);
    return rows == to.height;
}

Image FromPlanes(const Planes& planes) {
    Image image;
    image.format = AVPixelFormat(planes.format);
    image.width = planes.width;
    image.height = planes.height;
    for (int p = 0; p < 4; ++p) {
        image.data[p] = planes.data[p];
        image.linesize[p] = planes.linesize[p];
    }
    return image;
}

bool UsablePlanes(const Planes& planes) {
    return planes.data[0] != nullptr && planes.width > 0 && planes.height > 0 &&
           sws_isSupportedInput(AVPixelFormat(planes.format)) &&
           sws_isSupportedOutput(AVPixelFormat(planes.format));
}

} // namespace

int32_t ScaleIntoPlanes(uint32_t code, const void* source, int32_t rowBytes, int32_t width, int32_t height,
                        const Planes& to) {
    std::vector<uint8_t> planes;
    Image from;
    if (!UsablePlanes(to) ||
        !Describe(code, static_cast<const uint8_t*>(source), rowBytes, width, height, planes, true, from))
        return -1;
    return ScaleImage(from, FromPlanes(to), kIntoPlanesFlags) ? 0 : -2;
}

int32_t ScaleFromPlanes(const Planes& from, uint32_t code, void* destination, int32_t rowBytes, int32_t width,
                        int32_t height) {
    std::vector<uint8_t> planes;
    Image to;
    if (!UsablePlanes(from) ||
        !Describe(code, static_cast<const uint8_t*>(destination), rowBytes, width, height, planes, false, to))
        return -1;
    if (!ScaleImage(FromPlanes(from), to, kFromPlanesFlags)) return -2;
    if (code == kCodeVuya) Pack(to, static_cast<uint8_t*>(destination), rowBytes);
    return 0;
}

std::vector<Call> RecordedCalls() {
    return g_calls.Calls();
}

void RecordCalls(bool on) {
    g_calls.Record(on);
}

} // namespace tembrel

extern "C" int32_t Tembrel(int32_t, uint32_t sourceCode, const void* source, int32_t sourceRowBytes,
                           int32_t sourceWidth, int32_t sourceHeight, uint32_t destinationCode,
                           void* destination, int32_t destinationRowBytes, int32_t destinationWidth,
                           int32_t destinationHeight, int32_t, int32_t) {
    using namespace tembrel;
    std::vector<uint8_t> sourcePlanes, destinationPlanes;
    Image from, to;
    int32_t result = -1;
    if (Describe(sourceCode, static_cast<const uint8_t*>(source), sourceRowBytes, sourceWidth, sourceHeight,
                 sourcePlanes, true, from) &&
        Describe(destinationCode, static_cast<const uint8_t*>(destination), destinationRowBytes,
                 destinationWidth, destinationHeight, destinationPlanes, false, to)) {
        result = ScaleImage(from, to, kEntryFlags) ? 0 : -2;
        if (result == 0 && destinationCode == kCodeVuya)
            Pack(to, static_cast<uint8_t*>(destination), destinationRowBytes);
    }
    g_calls.Add({sourceCode, source, sourceRowBytes, sourceWidth, sourceHeight, destinationCode, destination,
                 destinationRowBytes, destinationWidth, destinationHeight, result});
    return result;
}
