// The scaler entry over libswscale. FFmpeg has no packed V, U, Y, A format: such pictures are unpacked
// to (or packed from) four planes of yuva444p here.
#include "outside/tembrel/Tembrel.h"

#include <algorithm>
#include <mutex>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace tembrel {
namespace {

std::mutex g_callsMutex;
std::vector<Call> g_calls;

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

// A packed V, U, Y, A picture as four planes Y, U, V, A.
struct Planes {
    std::vector<uint8_t> bytes;
    uint8_t* data[4] = {};
    int linesize[4] = {};

    Planes(int32_t width, int32_t height) : bytes(size_t(width) * size_t(height) * 4) {
        for (int p = 0; p < 4; ++p) {
            data[p] = bytes.data() + size_t(p) * size_t(width) * size_t(height);
            linesize[p] = width;
        }
    }
};

// Byte of a packed pixel that each plane (Y, U, V, A) takes.
constexpr int kPackedByteOfPlane[4] = {2, 1, 0, 3};

void Unpack(const uint8_t* source, int32_t rowBytes, int32_t width, int32_t height, Planes& planes) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + int64_t{y} * rowBytes;
        for (int32_t x = 0; x < width; ++x)
            for (int p = 0; p < 4; ++p)
                planes.data[p][int64_t{y} * width + x] = row[4 * x + kPackedByteOfPlane[p]];
    }
}

void Pack(const Planes& planes, int32_t width, int32_t height, uint8_t* destination, int32_t rowBytes) {
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = destination + int64_t{y} * rowBytes;
        for (int32_t x = 0; x < width; ++x)
            for (int p = 0; p < 4; ++p)
                row[4 * x + kPackedByteOfPlane[p]] = planes.data[p][int64_t{y} * width + x];
    }
}

int32_t Scale(uint32_t sourceCode, const uint8_t* source, int32_t sourceRowBytes, int32_t sourceWidth,
              int32_t sourceHeight, uint32_t destinationCode, uint8_t* destination,
              int32_t destinationRowBytes, int32_t destinationWidth, int32_t destinationHeight) {
    const AVPixelFormat from = FormatOf(sourceCode);
    const AVPixelFormat to = FormatOf(destinationCode);
    if (from == AV_PIX_FMT_NONE || to == AV_PIX_FMT_NONE || source == nullptr || destination == nullptr)
        return -1;
    if (sourceWidth < 1 || sourceHeight < 1 || destinationWidth < 1 || destinationHeight < 1) return -1;
    // 'YUYV' holds pixel pairs: an odd width has no whole last pair.
    if ((sourceCode == kCodeYuyv && sourceWidth % 2 != 0) ||
        (destinationCode == kCodeYuyv && destinationWidth % 2 != 0))
        return -1;
    if (int64_t{sourceWidth} * BytesPerPixel(sourceCode) >
            (sourceRowBytes < 0 ? -int64_t{sourceRowBytes} : sourceRowBytes) ||
        int64_t{destinationWidth} * BytesPerPixel(destinationCode) >
            (destinationRowBytes < 0 ? -int64_t{destinationRowBytes} : destinationRowBytes))
        return -1;
    SwsContext* context =
        sws_getContext(sourceWidth, sourceHeight, from, destinationWidth, destinationHeight, to,
                       SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (context == nullptr) return -2;
    const uint8_t* sourceData[4] = {source};
    int sourceLinesize[4] = {sourceRowBytes};
    Planes sourcePlanes(sourceCode == kCodeVuya ? sourceWidth : 0,
                        sourceCode == kCodeVuya ? sourceHeight : 0);
    if (sourceCode == kCodeVuya) {
        Unpack(source, sourceRowBytes, sourceWidth, sourceHeight, sourcePlanes);
        for (int p = 0; p < 4; ++p) {
            sourceData[p] = sourcePlanes.data[p];
            sourceLinesize[p] = sourcePlanes.linesize[p];
        }
    }
    uint8_t* destinationData[4] = {destination};
    int destinationLinesize[4] = {destinationRowBytes};
    Planes destinationPlanes(destinationCode == kCodeVuya ? destinationWidth : 0,
                             destinationCode == kCodeVuya ? destinationHeight : 0);
    if (destinationCode == kCodeVuya) {
        for (int p = 0; p < 4; ++p) {
            destinationData[p] = destinationPlanes.data[p];
            destinationLinesize[p] = destinationPlanes.linesize[p];
        }
        // A source without alpha leaves the alpha plane as it is: opaque.
        std::fill(destinationPlanes.data[3],
                  destinationPlanes.data[3] + int64_t{destinationWidth} * destinationHeight, uint8_t{255});
    }
    const int rows =
        sws_scale(context, sourceData, sourceLinesize, 0, sourceHeight, destinationData, destinationLinesize);
    sws_freeContext(context);
    if (rows != destinationHeight) return -2;
    if (destinationCode == kCodeVuya)
        Pack(destinationPlanes, destinationWidth, destinationHeight, destination, destinationRowBytes);
    return 0;
}

} // namespace

std::vector<Call> RecordedCalls() {
    std::lock_guard lock(g_callsMutex);
    return g_calls;
}

void ClearRecordedCalls() {
    std::lock_guard lock(g_callsMutex);
    g_calls.clear();
}

} // namespace tembrel

extern "C" int32_t Tembrel(int32_t, uint32_t sourceCode, const void* source, int32_t sourceRowBytes,
                           int32_t sourceWidth, int32_t sourceHeight, uint32_t destinationCode,
                           void* destination, int32_t destinationRowBytes, int32_t destinationWidth,
                           int32_t destinationHeight, int32_t, int32_t) {
    const int32_t result =
        tembrel::Scale(sourceCode, static_cast<const uint8_t*>(source), sourceRowBytes, sourceWidth,
                       sourceHeight, destinationCode, static_cast<uint8_t*>(destination), destinationRowBytes,
                       destinationWidth, destinationHeight);
    std::lock_guard lock(tembrel::g_callsMutex);
    tembrel::g_calls.push_back({sourceCode, source, sourceRowBytes, sourceWidth, sourceHeight,
                                destinationCode, destination, destinationRowBytes, destinationWidth,
                                destinationHeight, result});
    return result;
}
