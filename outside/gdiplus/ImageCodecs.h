// Picture files of the 2-D graphics stand-in: the list of image decoders, loading a BMP, JPEG, GIF,
// TIFF or PNG file into a bitmap, and thumbnails.
#pragma once

#include "outside/gdiplus/GdiPlusTypes.h"

#include <cstdint>
#include <memory>

namespace gdiplus {

class Bitmap;

inline constexpr uint32_t ImageCodecFlagsEncoder = 0x0001;
inline constexpr uint32_t ImageCodecFlagsDecoder = 0x0002;
inline constexpr uint32_t ImageCodecFlagsSupportBitmap = 0x0004;
inline constexpr uint32_t ImageCodecFlagsSupportVector = 0x0008;
inline constexpr uint32_t ImageCodecFlagsBuiltin = 0x00010000;

// One decoder: texts are static and NUL-terminated; the extension list is ";"-separated patterns
// ("*.JPG;*.JPEG").
struct ImageCodecInfo {
    const char16_t* CodecName = nullptr;
    const char16_t* FormatDescription = nullptr;
    const char16_t* FilenameExtension = nullptr;
    const char16_t* MimeType = nullptr;
    uint32_t Flags = 0;
    uint32_t Version = 1;
};

// A picture read from a file: its pixels in a bitmap (32 bpp ARGB when the file has transparency,
// else 24 bpp RGB; BMP files keep the formats of Bitmap::FromGdiDib) and the pixel format the file
// itself stores (indexed, 16 bits per channel and grey formats included), which the bitmap may
// only approximate.
class Image {
public:
    Image(std::unique_ptr<Bitmap> bitmap, PixelFormat fileFormat);
    ~Image();
    Bitmap* GetBitmap() const { return bitmap_.get(); }
    PixelFormat GetPixelFormat() const { return fileFormat_; }
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;

private:
    std::unique_ptr<Bitmap> bitmap_;
    PixelFormat fileFormat_;
};

// The number of decoders (BMP, JPEG, GIF, TIFF, PNG) and the bytes GdipGetImageDecoders needs.
Status GdipGetImageDecodersSize(uint32_t* count, uint32_t* size);
// Fills `count` entries; InvalidParameter unless count and size are what GdipGetImageDecodersSize
// answers.
Status GdipGetImageDecoders(uint32_t count, uint32_t size, ImageCodecInfo* decoders);

// Reads the picture file at the UTF-16 path; the format is taken from the file's first bytes, not
// its name. FileNotFound when it cannot be opened, UnknownImageFormat for a file of no listed
// format or one that is corrupt or truncated, OutOfMemory for a picture whose pixels pass
// 2^31 bytes or 2^28 pixels (checked before they are allocated).
Status GdipLoadImageFromFile(const char16_t* path, std::unique_ptr<Image>* image);
// The picture scaled to width x height in 32 bpp ARGB (high-quality bicubic), its file format
// 32 bpp ARGB. InvalidParameter for a null image or a size below 1.
Status GdipGetImageThumbnail(const Image* image, uint32_t width, uint32_t height,
                             std::unique_ptr<Image>* thumbnail);

} // namespace gdiplus
