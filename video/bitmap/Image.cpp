// Image records: one allocation holds the record and its pixel rows; the display header is a second
// allocation of the library, built when first needed.
#include "video/bitmap/Image.h"

#include <cstdlib>
#include <cstring>

#include "outside/gdi/Gdi.h"

namespace zephrel {

namespace {

// A format's bytes per pixel and four-character code (first character lowest); 0: not written.
struct FormatRow {
    int32_t bytesPerPixel;
    uint32_t fourcc;
};

constexpr uint32_t FourCc(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

constexpr FormatRow kFormats[kFormatCount] = {
    {2, FourCc("YUY2")}, // yuy2
    {4, FourCc("RGBQ")}, // rgbq
    {2, FourCc("PWRW")}, // weight16
    {4, 0},              // raw32_3
    {4, 0},              // raw32_4
    {4, 0},              // raw32_5
    {1, FourCc("RGB8")}, // palette8
    {1, 0},              // weight8
};

void PutLe16(uint8_t* at, uint16_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}
void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

} // namespace

int32_t BytesPerPixel(int32_t format) {
    return format >= 0 && format < kFormatCount ? kFormats[format].bytesPerPixel : 0;
}

bmp_image* CreateImage(int32_t width, int32_t height, int32_t format, int32_t flags) {
    const int32_t bytesPerPixel = BytesPerPixel(format);
    if (bytesPerPixel == 0 || width < 0 || height < 0) return nullptr;
    const int64_t stride = (int64_t(bytesPerPixel) * width + 15) & ~int64_t(15);
    if (stride > INT32_MAX) return nullptr;
    // The rows begin at the first 16-byte boundary after the record, wherever the allocation starts.
    const int64_t total = int64_t(sizeof(bmp_image)) + 15 + stride * height;
    if (total > INT32_MAX) return nullptr;
    void* block = (flags & 4) != 0 ? std::calloc(1, size_t(total)) : std::malloc(size_t(total));
    if (block == nullptr) return nullptr;
    auto* image = static_cast<bmp_image*>(block);
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t rows = (start + sizeof(bmp_image) + 15) & ~uintptr_t(15);
    image->width = width;
    image->height = height;
    image->stride = int32_t(stride);
    image->pixels = static_cast<uint8_t*>(block) + (rows - start);
    image->bytes_per_pixel = bytesPerPixel;
    image->format = format;
    image->bitmap_info = nullptr;
    image->field_flags = flags & 3;
    image->bits_per_pixel = 8 * bytesPerPixel;
    // fourcc and field_mode are informative; they stay as allocated where no value is defined.
    if (kFormats[format].fourcc != 0) image->fourcc = kFormats[format].fourcc;
    switch (image->field_flags) {
    case 0:
        image->field_mode = 0;
        break;
    case 2:
        image->field_mode = 1;
        break;
    case 3:
        image->field_mode = 2;
        break;
    default:
        break;
    }
    return image;
}

void DestroyImage(bmp_image* image) {
    if (image == nullptr) return;
    std::free(image->bitmap_info);
    std::free(image);
}

uint8_t* PixelAddress(const bmp_image* image, int32_t x, int32_t y) {
    // Computed on addresses: callers may ask for a pixel of another record's rows (field images).
    const intptr_t offset = intptr_t(x) * image->bytes_per_pixel + intptr_t(y) * image->stride;
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(image->pixels) + uintptr_t(offset));
}

void ClearImage(bmp_image* image, int32_t flags) {
    const int32_t step = (flags & 2) != 0 ? 2 : 1;
    for (int32_t row = flags & 1; row < image->height; row += step)
        std::memset(PixelAddress(image, 0, row), 0, size_t(image->stride));
}

uint8_t* DisplayHeader(bmp_image* image) {
    if (image->bitmap_info != nullptr) return image->bitmap_info;
    const bool palette = image->format == kFormatPalette8;
    auto* header = static_cast<uint8_t*>(std::malloc(palette ? kPaletteHeaderBytes : kHeaderBytes));
    if (header == nullptr) return nullptr;
    // The padded row length in pixels, top-down; the palette entries are filled one by one later.
    const int32_t bytesPerPixel = image->bytes_per_pixel != 0 ? image->bytes_per_pixel : 1;
    PutLe32(header + 0, kHeaderBytes);
    PutLe32(header + 4, uint32_t(image->stride / bytesPerPixel));
    PutLe32(header + 8, uint32_t(-image->height));
    PutLe16(header + 12, 1);
    PutLe16(header + 14, uint16_t(8 * image->bytes_per_pixel));
    PutLe32(header + 16, gdi::kBiRgb);
    PutLe32(header + 20, 0); // image bytes
    PutLe32(header + 24, 0); // pixels per metre, x
    PutLe32(header + 28, 0); // and y
    PutLe32(header + 32, palette ? 256 : 0);
    PutLe32(header + 36, 0); // important colours
    image->bitmap_info = header;
    return header;
}

uint8_t* SetPaletteEntry(bmp_image* image, int32_t index, uint32_t colour) {
    uint8_t* header = DisplayHeader(image);
    // Only a palette image's header has the entries; any other index would land past it.
    if (header != nullptr && image->format == kFormatPalette8 && index >= 0 && index < 256)
        PutLe32(header + kHeaderBytes + 4 * uint32_t(index), colour);
    return header;
}

int32_t DisplayImage(gdi::DcObject* dc, int32_t x, int32_t y, int32_t width, int32_t height, bmp_image* image,
                     int32_t sourceX, int32_t firstScan) {
    const uint8_t* header = DisplayHeader(image);
    return gdi::SetDIBitsToDevice(dc, x, y, uint32_t(width), uint32_t(height), sourceX, 0,
                                  uint32_t(firstScan), uint32_t(image->height), image->pixels, header,
                                  gdi::kDibRgbColors);
}

uint32_t TranslateColour(uint32_t colourReference) {
    return (colourReference & 0xFF) << 16 | (colourReference & 0xFF00) | (colourReference >> 16 & 0xFF);
}

} // namespace zephrel
