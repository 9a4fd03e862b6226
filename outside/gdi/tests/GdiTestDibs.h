// Test helper of the GDI stand-in and of the drawing code over it: DIB headers with colour tables
// built in memory, a dc holding a section, and its pixels read back as colours.
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Raster.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gditest {

// A 40-byte header followed by its colour table (or masks), in one block.
struct TestDib {
    std::vector<uint8_t> info;

    TestDib(int32_t width, int32_t height, uint16_t bits, std::vector<gdi::RgbQuad> colours = {},
            uint32_t compression = gdi::kBiRgb, std::vector<uint32_t> masks = {}) {
        gdi::BitmapInfoHeader header;
        header.size = sizeof header;
        header.width = width;
        header.height = height;
        header.planes = 1;
        header.bitCount = bits;
        header.compression = compression;
        header.clrUsed = uint32_t(colours.size());
        info.resize(sizeof header + 4 * masks.size() + 4 * colours.size());
        std::memcpy(info.data(), &header, sizeof header);
        if (!masks.empty()) std::memcpy(info.data() + sizeof header, masks.data(), 4 * masks.size());
        if (!colours.empty())
            std::memcpy(info.data() + sizeof header + 4 * masks.size(), colours.data(), 4 * colours.size());
    }

    const void* Info() const { return info.data(); }
};

// A memory dc with a fresh DIB section selected; both are deleted at the end.
class SectionDc {
public:
    explicit SectionDc(const TestDib& dib) {
        section_ = gdi::CreateDIBSection(nullptr, dib.Info(), gdi::kDibRgbColors, &bits_, nullptr, 0);
        dc_ = gdi::CreateCompatibleDC(nullptr);
        previous_ = gdi::SelectObject(dc_, section_);
    }
    ~SectionDc() {
        gdi::SelectObject(dc_, previous_);
        gdi::DeleteDC(dc_);
        gdi::DeleteObject(section_);
    }
    SectionDc(const SectionDc&) = delete;
    SectionDc& operator=(const SectionDc&) = delete;

    gdi::HDC Dc() const { return dc_; }
    gdi::HBITMAP Section() const { return section_; }
    uint8_t* Bits() const { return static_cast<uint8_t*>(bits_); }

private:
    gdi::HBITMAP section_ = nullptr;
    gdi::HDC dc_ = nullptr;
    gdi::HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

// A pixel of the bitmap selected into a memory dc as a colour 0x00BBGGRR (32-bit bitmaps);
// 0xFFFFFFFF outside it or for a bad dc.
inline uint32_t ColourAt(gdi::HDC dc, int32_t x, int32_t y) {
    gdi::PixelImage image;
    if (!gdi::GetDCImage(dc, image) || x < 0 || y < 0 || x >= image.width || y >= image.height)
        return 0xFFFFFFFF;
    uint32_t value = 0;
    std::memcpy(&value, image.top + std::ptrdiff_t(y) * image.stride + std::ptrdiff_t(x) * 4, 4);
    return (value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF);
}

} // namespace gditest
