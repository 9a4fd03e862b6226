// Raw pixel values of the layouts the GDI stand-in draws lines and fills on (internal).
#pragma once

#include "outside/gdi/Raster.h"

#include <cstddef>
#include <cstdint>

namespace gdi::detail {

// Reads and writes raw pixel values of the layouts lines and fills are drawn on.
class PixelValues {
public:
    explicit PixelValues(const PixelImage& image) : image_(image), bits_(LayoutBits(image.layout)) {}

    bool Drawable() const {
        switch (image_.layout) {
        case PixelLayout::Index1:
        case PixelLayout::Index2:
        case PixelLayout::Index4:
        case PixelLayout::Index8:
        case PixelLayout::Rgb555:
        case PixelLayout::Rgb565:
        case PixelLayout::Argb1555:
        case PixelLayout::Bgr24:
        case PixelLayout::Bgrx32:
        case PixelLayout::Bgra32:
            return image_.top != nullptr;
        default:
            return false;
        }
    }

    // The pen colour as a value of the layout (colour bits only: alpha is left to the target).
    uint32_t FromColour(uint32_t colour) const {
        const uint8_t red = uint8_t(colour), green = uint8_t(colour >> 8), blue = uint8_t(colour >> 16);
        switch (image_.layout) {
        case PixelLayout::Index1:
        case PixelLayout::Index2:
        case PixelLayout::Index4:
        case PixelLayout::Index8:
            return NearestColourIndex(image_.colours, image_.colourCount, red, green, blue) &
                   ((1u << bits_) - 1);
        case PixelLayout::Rgb555:
        case PixelLayout::Argb1555:
            return uint32_t(red >> 3) << 10 | uint32_t(green >> 3) << 5 | uint32_t(blue >> 3);
        case PixelLayout::Rgb565:
            return uint32_t(red >> 3) << 11 | uint32_t(green >> 2) << 5 | uint32_t(blue >> 3);
        default:
            return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16;
        }
    }

    // The bits a line may change: all of an index or 5-6-5 value; the colour bits of the others.
    uint32_t ColourMask() const {
        switch (image_.layout) {
        case PixelLayout::Rgb555:
        case PixelLayout::Argb1555:
            return 0x7FFF;
        case PixelLayout::Rgb565:
            return 0xFFFF;
        case PixelLayout::Bgr24:
        case PixelLayout::Bgrx32:
        case PixelLayout::Bgra32:
            return 0xFFFFFF;
        default:
            return (1u << bits_) - 1;
        }
    }

    uint32_t Read(int32_t x, int32_t y) const {
        const uint8_t* row = image_.top + std::ptrdiff_t(y) * image_.stride;
        if (bits_ < 8) {
            const uint32_t perByte = 8 / bits_;
            const uint32_t shift = 8 - bits_ * (uint32_t(x) % perByte + 1);
            return (row[uint32_t(x) / perByte] >> shift) & ((1u << bits_) - 1);
        }
        const uint32_t bytes = bits_ / 8;
        uint32_t value = 0;
        for (uint32_t k = 0; k < bytes; ++k) value |= uint32_t(row[size_t(x) * bytes + k]) << (8 * k);
        return value;
    }

    void Write(int32_t x, int32_t y, uint32_t value) const {
        uint8_t* row = image_.top + std::ptrdiff_t(y) * image_.stride;
        if (bits_ < 8) {
            const uint32_t perByte = 8 / bits_;
            const uint32_t shift = 8 - bits_ * (uint32_t(x) % perByte + 1);
            const uint8_t mask = uint8_t(((1u << bits_) - 1) << shift);
            uint8_t& byte = row[uint32_t(x) / perByte];
            byte = uint8_t((byte & ~mask) | ((value << shift) & mask));
            return;
        }
        const uint32_t bytes = bits_ / 8;
        for (uint32_t k = 0; k < bytes; ++k) row[size_t(x) * bytes + k] = uint8_t(value >> (8 * k));
    }

private:
    const PixelImage& image_;
    uint32_t bits_;
};

} // namespace gdi::detail
