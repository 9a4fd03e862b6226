// Media types of the video graph stand-in: identifiers, the media-type record and the video format blocks.
#pragma once

#include "outside/gdi/Gdi.h"

#include <cstddef>
#include <cstdint>

namespace dshow {

// A 16-byte identifier in its in-memory form.
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    friend bool operator==(const Guid&, const Guid&) = default;
};
static_assert(sizeof(Guid) == 16);

// A media type: what a stream carries and, in the format block, how. The record does not own
// its format block here; whoever fills it keeps the block alive while the type is in use.
struct MediaType {
    Guid majorType;
    Guid subtype; // bytes 16-31
    int32_t fixedSizeSamples = 0;
    int32_t temporalCompression = 0;
    uint32_t sampleSize = 0;
    Guid formatType; // says which record the format block holds
    void* unknown = nullptr;
    uint32_t formatSize = 0; // bytes of the format block
    uint8_t* format = nullptr;
};
static_assert(offsetof(MediaType, subtype) == 16);

// The video format block; the plain and the first MPEG kind start with it.
struct VideoInfoHeader {
    gdi::Rect source;
    gdi::Rect target;
    uint32_t bitRate = 0;
    uint32_t bitErrorRate = 0;
    int64_t averageTimePerFrame = 0; // 100-ns units
    gdi::BitmapInfoHeader header;
};
static_assert(offsetof(VideoInfoHeader, header) == 48);

// The second video format block, with interlacing and aspect ratio; the second MPEG kind
// starts with it.
struct VideoInfoHeader2 {
    gdi::Rect source;
    gdi::Rect target;
    uint32_t bitRate = 0;
    uint32_t bitErrorRate = 0;
    int64_t averageTimePerFrame = 0;
    uint32_t interlaceFlags = 0;
    uint32_t copyProtectFlags = 0;
    uint32_t pictureAspectRatioX = 0;
    uint32_t pictureAspectRatioY = 0;
    uint32_t controlFlags = 0;
    uint32_t reserved2 = 0;
    gdi::BitmapInfoHeader header;
};
static_assert(offsetof(VideoInfoHeader2, header) == 72);

// Major type.
inline constexpr Guid kMediaTypeVideo{
    0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Uncompressed video subtypes.
inline constexpr Guid kSubtypeRGB1{
    0xE436EB78, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid kSubtypeRGB4{
    0xE436EB79, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid kSubtypeRGB8{
    0xE436EB7A, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid kSubtypeRGB565{
    0xE436EB7B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid kSubtypeRGB555{
    0xE436EB7C, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid kSubtypeRGB24{
    0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid kSubtypeRGB32{
    0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid kSubtypeARGB32{
    0x773C9AC0, 0x3274, 0x11D0, {0xB7, 0x24, 0x00, 0xAA, 0x00, 0x6C, 0x1A, 0x01}};
// Four-character-code subtypes: the code (first letter in the low byte) and a fixed tail.
inline constexpr Guid kSubtypeYUY2{
    0x32595559, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr Guid kSubtypeUYVY{
    0x59565955, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Format types: the two video blocks and the two MPEG video blocks.
inline constexpr Guid kFormatVideoInfo{
    0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr Guid kFormatMpegVideo{
    0x05589F82, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr Guid kFormatVideoInfo2{
    0xF72A76A0, 0xEB0A, 0x11D0, {0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr Guid kFormatMpeg2Video{
    0xE06D80E3, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};

} // namespace dshow
