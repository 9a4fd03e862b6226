// Run-length coding of subpicture pixel data: a rectangle of a 2-bit pixmap to coded lines and back.
#include "dvd/streams/subpicture/SubpictureCoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dvd/platform/streams/pixmaps/Pixmap.h"

namespace {

// Writes the low `count` bits (at most 32) of `value` at `bitOffset` bits from `base`, most
// significant bit first; the other bits of the bytes touched keep their values.
void SpuPutBits(uint8_t* base, uint32_t bitOffset, uint32_t count, uint32_t value) {
    while (count > 0) {
        uint8_t& byte = base[bitOffset >> 3];
        const uint32_t used = bitOffset & 7;
        const uint32_t room = 8 - used;
        const uint32_t take = std::min(room, count);
        const uint32_t bits = (value >> (count - take)) & ((1u << take) - 1);
        const uint32_t shift = room - take;
        const uint8_t mask = uint8_t(((1u << take) - 1) << shift);
        byte = uint8_t((byte & ~mask) | (bits << shift));
        bitOffset += take;
        count -= take;
    }
}

// One decoded code: run length (0 for the rest of the line), pixel value and nibbles taken.
struct SpuCode {
    int32_t length;
    uint8_t value;
    uint32_t nibbles;
};

// The 16 bits starting at nibble `nibble` of `codes`; bytes at or beyond `available` read as 0.
uint32_t SpuPeek16(const uint8_t* codes, uint32_t available, uint32_t nibble) {
    const uint32_t at = nibble >> 1;
    auto byteAt = [&](uint32_t i) -> uint32_t { return i < available ? codes[i] : 0u; };
    if ((nibble & 1) == 0) return (byteAt(at) << 8) | byteAt(at + 1);
    return ((byteAt(at) & 0x0F) << 12) | (byteAt(at + 1) << 4) | (byteAt(at + 2) >> 4);
}

SpuCode SpuReadCode(uint32_t v) {
    if (v >= 0x4000) return {int32_t(v >> 14), uint8_t((v >> 12) & 3), 1};
    if (v & 0x3000) return {int32_t((v >> 10) & 15), uint8_t((v >> 8) & 3), 2};
    if (v & 0x0C00) return {int32_t((v >> 6) & 63), uint8_t((v >> 4) & 3), 3};
    if (v & 0x0300) return {int32_t((v >> 2) & 255), uint8_t(v & 3), 4};
    return {0, uint8_t(v & 3), 4};
}

// Walks the codes of one line of `width` pixels, handing each run (column, length cut to the
// line, value) to `paint`. Answers the bytes consumed, or `available` when the codes run out
// before the line is full. Every code takes at least one nibble and the nibbles are bounded by
// the bytes available, so the walk always ends.
template <class Paint>
uint32_t SpuWalkLine(int32_t width, const uint8_t* codes, uint32_t available, Paint&& paint) {
    if (width < 1) return 0;
    const uint64_t nibbleLimit = uint64_t(available) * 2;
    uint32_t nibble = 0;
    int32_t column = 0;
    while (column < width) {
        const SpuCode code = SpuReadCode(SpuPeek16(codes, available, nibble));
        if (nibble + uint64_t(code.nibbles) > nibbleLimit) return available;
        nibble += code.nibbles;
        int32_t length = code.length == 0 ? width - column : std::min(code.length, width - column);
        if (length < 0) length = 0;
        paint(column, length, code.value);
        column += length;
    }
    return (nibble + 1) / 2;
}

} // namespace

void EncodeSubpictureRun(int32_t runLength, uint8_t value, uint8_t* lineStart, const uint8_t* bufferEnd,
                         uint32_t& bitPosition) {
    int32_t remaining = runLength;
    const uint64_t room = bufferEnd > lineStart ? uint64_t(bufferEnd - lineStart) * 8 : 0;
    while (remaining > 0) {
        const uint32_t count = uint32_t(std::min(remaining, 255));
        const uint32_t zeros = count >= 64 ? 6 : count <= 3 ? 0 : count < 16 ? 2 : 4;
        const uint32_t lengthBits = zeros + 2;
        if (uint64_t(bitPosition) + zeros + lengthBits + 2 > room)
            throw std::range_error("Subpicture encode buffer overflow.");
        SpuPutBits(lineStart, bitPosition, zeros, 0);
        bitPosition += zeros;
        SpuPutBits(lineStart, bitPosition, lengthBits, count);
        bitPosition += lengthBits;
        SpuPutBits(lineStart, bitPosition, 2, value & 3u);
        bitPosition += 2;
        remaining -= int32_t(count);
    }
}

void EncodeSubpicturePixels(PIPixmap* pixmap, int32_t top, int32_t left, int32_t height, int32_t width,
                            uint8_t* buffer, uint32_t bufferLength, uint32_t& codedSize,
                            std::vector<uint32_t>& lineTable) {
    if (top < -1) throw std::range_error("Top of subpicture invalid. (< -1)");
    PixLock lock(pixmap);
    const int32_t pixmapHeight = pixmap->GetHeight();
    const int32_t pixmapWidth = pixmap->GetWidth();
    if (height == 0) height = pixmapHeight - top;
    if (height < 0 || int64_t(pixmapHeight) < int64_t(top) + height)
        throw std::range_error("Bottom of subpicture invalid. (top + height too large)");
    if (width == 0) width = pixmapWidth - left;
    if (left < 0 || width < 0 || int64_t(pixmapWidth) < int64_t(left) + width)
        throw std::range_error("Right of subpicture invalid. (left + width too large)");

    lineTable.assign(size_t(height), 0);
    const bool topDown = pixmap->IsTopDown();
    const uint8_t* bufferEnd = buffer + bufferLength;
    uint8_t* out = buffer;
    const int32_t half = (height + 1) / 2;
    for (int32_t i = 0; i < height; ++i) {
        const int32_t line = i < half ? 2 * i : 2 * (i - half) + 1;
        lineTable[size_t(line)] = uint32_t(out - buffer);
        uint32_t bits = 0;
        if (line == 0 && top == -1) {
            EncodeSubpictureRun(width, 0, out, bufferEnd, bits);
        } else {
            const int32_t row = topDown ? top + line : pixmapHeight - top - line - 1;
            const uint8_t* pixels = pixmap->GetRowAddress(uint16_t(row)) + left;
            int32_t x = 0;
            while (x < width) {
                const uint8_t value = pixels[x] & 3;
                int32_t end = x + 1;
                while (end < width && (pixels[end] & 3) == value) ++end;
                EncodeSubpictureRun(end - x, value, out, bufferEnd, bits);
                x = end;
            }
        }
        // Every code is a whole number of nibbles: a line that ends mid-byte gets 4 zero bits,
        // which lie in the byte the last code already reached.
        if (bits % 8 != 0) {
            SpuPutBits(out, bits, 4, 0);
            bits += 4;
        }
        if (bits > kMaxSubpictureLineBits)
            throw std::range_error("Encoded subpicture line exceeds 1440 bits.");
        out += bits / 8;
        codedSize += bits / 8;
    }
}

uint32_t DecodeSubpictureLine(int32_t line, const uint8_t* codes, uint32_t available, PIPixmap* pixmap) {
    const int32_t width = pixmap->GetWidth();
    const int32_t height = pixmap->GetHeight();
    if (width < 1 || line < 0 || line >= height) return 0;
    const int32_t row = pixmap->IsTopDown() ? line : height - line - 1;
    // One byte a pixel: the runs are filled in the row's memory; other depths go through the
    // pixmap's pixel setter.
    uint8_t* pixels = pixmap->GetDepth() == 8 ? pixmap->GetRowAddress(uint16_t(row)) : nullptr;
    return SpuWalkLine(width, codes, available, [&](int32_t column, int32_t length, uint8_t value) {
        if (pixels != nullptr) {
            std::memset(pixels + column, value, size_t(length));
            return;
        }
        for (int32_t x = column; x < column + length; ++x)
            pixmap->SetPixelIndex(uint16_t(row), uint16_t(x), value);
    });
}

void DecodeSubpicturePixels(PIPixmap* pixmap, const uint8_t* unit, uint32_t unitLength,
                            uint16_t topFieldOffset, uint16_t bottomFieldOffset) {
    PixLock lock(pixmap);
    const int32_t height = pixmap->GetHeight();
    uint32_t at = topFieldOffset != 0 ? topFieldOffset : 4;
    int32_t line = 0;
    for (int32_t n = 0; n < height; ++n) {
        const uint32_t available = at < unitLength ? unitLength - at : 0;
        const uint32_t used = DecodeSubpictureLine(line, unit + std::min(at, unitLength), available, pixmap);
        if (bottomFieldOffset != 0 && line + 2 >= height)
            at = bottomFieldOffset;
        else
            at += used;
        line = line + 2 < height ? line + 2 : 1;
    }
}

void DecodeSubpictureStream(PIPixmap* pixmap, std::istream& input) {
    SubpictureUnitBuffer unit;
    unit.bytes.resize(kMaxSubpictureUnitSize);
    input.read(reinterpret_cast<char*>(unit.bytes.data()), std::streamsize(unit.bytes.size()));
    const uint32_t got = uint32_t(std::max<std::streamsize>(input.gcount(), 0));
    DecodeSubpicturePixels(pixmap, unit.bytes.data(), got, 0, 0);
}

uint32_t MeasureSubpictureLine(int32_t width, const uint8_t* codes, uint32_t available) {
    return SpuWalkLine(width, codes, available, [](int32_t, int32_t, uint8_t) {});
}

uint32_t SkipSubpictureLines(const uint8_t* pixelData, uint32_t length, uint32_t startOffset, int32_t width,
                             uint32_t lineCount) {
    uint32_t at = std::min(startOffset, length);
    for (uint32_t i = 0; i < lineCount && at < length; ++i)
        at += MeasureSubpictureLine(width, pixelData + at, length - at);
    return at;
}
