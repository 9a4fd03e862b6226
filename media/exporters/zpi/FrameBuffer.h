// The frame buffer an exporter hands to the host's video callback: its frame record (rows, stride,
// top row) and its bytes, and the frame time of an output description.
#pragma once

#include <cstdint>
#include <vector>

#include "media/exporters/zpi/ZpiRecords.h"

namespace zpi {

// Bytes of a bottom-up frame row of the bits per pixel (24 or 32), rounded up to a multiple of 4.
int64_t BottomUpRowBytes(int32_t bitsPerPixel, int32_t width);

// The largest frame buffer an exporter allocates: its size travels in 32 bits.
inline constexpr int64_t kLargestFrameBuffer = 0xFFFFFFFF;

// A frame of bottom-up rows (format kZpiPixelBgra with 32 bits or kZpiPixelBgr with 24): the record
// with the negative stride and the address of the top row (the buffer's last row), and the bytes.
struct FrameBuffer {
    ZPIFrameRecord record;
    std::vector<uint8_t> pixels;
};

// Whether a bottom-up frame of the size has rows and a buffer the frame record and its 32-bit sizes hold.
bool BottomUpFrameFits(int32_t bitsPerPixel, int32_t width, int32_t height);

// Lays out and allocates the frame; false (nothing allocated) for a size of 0 or less or a buffer
// larger than kLargestFrameBuffer.
bool LayOutBottomUp(int32_t pixelFormat, int32_t bitsPerPixel, int32_t width, int32_t height,
                    FrameBuffer& frame);

// One frame's length in 100 ns units, 10,000,000 × duration / scale in 64 bits (integer division);
// 0 for a scale or duration of 0 or less.
int64_t FrameTime(const ZPIOutputDesc& desc);

} // namespace zpi
