// Test images for the pixel routines: buffers over owned memory with any stride (also negative and
// unaligned), seeded random contents, and byte views of their rows.
#pragma once

#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/global/image/PixResult.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace pixtest {

// A buffer over its own block. `pad` bytes follow each row, `offset` bytes precede the block's first
// row (to make it unaligned), and a bottom-up image has a negative stride. Bytes outside the rows are
// filled with a guard value. The rows are those made here even when a test spoils the record.
class Image {
public:
    static constexpr uint8_t kGuard = 0xA5;

    Image(uint32_t format, int32_t width, int32_t height, int32_t pad = 0, bool bottomUp = false,
          size_t offset = 0) {
        const int32_t rowBytes = static_cast<int32_t>(morvith::RowBytes(format, width));
        const int32_t stride = rowBytes + pad;
        block_.assign(offset + static_cast<size_t>(stride) * static_cast<size_t>(height) + 16, kGuard);
        record_.format = format;
        record_.width = width;
        record_.height = height;
        record_.bitsPerPixel = morvith::FormatBits(format);
        record_.stride = bottomUp ? -stride : stride;
        uint8_t* first = block_.data() + offset;
        record_.pixels =
            bottomUp ? first + static_cast<size_t>(stride) * static_cast<size_t>(height - 1) : first;
        rowBytes_ = rowBytes;
        top_ = record_.pixels;
        stride_ = record_.stride;
        height_ = height;
    }

    FXSBuffer* Record() { return &record_; }
    const FXSBuffer* Record() const { return &record_; }
    uint8_t* Row(int32_t y) { return morvith::RowAt(top_, stride_, y); }
    const uint8_t* Row(int32_t y) const { return morvith::RowAt(top_, stride_, y); }
    int32_t RowLength() const { return rowBytes_; }

    // The rows' bytes, top row first.
    std::vector<uint8_t> Rows() const {
        std::vector<uint8_t> bytes;
        for (int32_t y = 0; y < height_; ++y) bytes.insert(bytes.end(), Row(y), Row(y) + rowBytes_);
        return bytes;
    }
    void SetRows(const std::vector<uint8_t>& bytes) {
        for (int32_t y = 0; y < height_; ++y)
            std::memcpy(Row(y), bytes.data() + static_cast<size_t>(y) * rowBytes_,
                        static_cast<size_t>(rowBytes_));
    }
    // Seeded random bytes in every row (a xorshift generator: large images fill quickly); `floor`
    // is ORed into each byte (0xF0 makes bright images, whose sums are large).
    void Randomise(uint32_t seed, uint8_t floor = 0) {
        uint64_t state = 0x9E3779B97F4A7C15ull ^ seed;
        for (int32_t y = 0; y < height_; ++y) {
            uint8_t* row = Row(y);
            for (int32_t x = 0; x < rowBytes_; ++x) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                row[x] = static_cast<uint8_t>(state >> 24) | floor;
            }
        }
    }
    // The number of bytes outside the rows that are no longer the guard value.
    size_t GuardsChanged() const {
        std::vector<bool> inRow(block_.size(), false);
        for (int32_t y = 0; y < height_; ++y) {
            const size_t start = static_cast<size_t>(Row(y) - block_.data());
            for (int32_t x = 0; x < rowBytes_; ++x) inRow[start + static_cast<size_t>(x)] = true;
        }
        size_t changed = 0;
        for (size_t i = 0; i < block_.size(); ++i) changed += !inRow[i] && block_[i] != kGuard;
        return changed;
    }

private:
    std::vector<uint8_t> block_;
    FXSBuffer record_;
    int32_t rowBytes_ = 0;
    uint8_t* top_ = nullptr;
    int32_t stride_ = 0;
    int32_t height_ = 0;
};

} // namespace pixtest
