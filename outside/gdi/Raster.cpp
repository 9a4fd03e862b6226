// The software raster under the GDI stand-in: pixel reading and writing per layout, colour conversion, raster
// operations and nearest-pixel copies.
#include "outside/gdi/Raster.h"

#include "outside/gdi/RasterOps.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace gdi {
namespace {

// Copies a source rectangle onto a stretched, mirrored or quarter-turned area of a target,
// converting pixel layouts and applying a raster operation. DrawPixels first has BuildAxis turn
// the geometry into two tables of source coordinates, one per target axis, with clipping already
// settled as -1 entries. It then picks the cheapest way to draw that gives the right pixels: a
// move of whole rows, a row loop, or pixel by pixel. In the general case ReadRaw fetches a raw
// value, one Codec turns it into a Colour, another turns that into the target's raw value, and
// WriteRaw stores it. A raster operation other than a source copy works on raw values in the
// target's layout, after any conversion.
struct Colour {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t alpha = 0;
};

// A channel mask as a shift and a width in bits (masks are taken as contiguous runs).
struct MaskChannel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t bits = 0;
};

// Reduces a mask to its lowest set bit and its number of set bits: 0x07E0 gives shift 5 and bits
// 6.
MaskChannel DescribeMask(uint32_t mask) {
    MaskChannel channel;
    channel.mask = mask;
    // An absent channel keeps bits 0, which ReadMasked and WriteMasked test before shifting;
    // countr_zero of 0 would give a shift of 32.
    if (mask == 0) return channel;
    channel.shift = uint32_t(std::countr_zero(mask));
    channel.bits = uint32_t(std::popcount(mask));
    return channel;
}

// Scales a channel to 8 bits by shifting alone, without filling the low bits, so a full 5-bit
// channel (31) reads as 248, not 255. Channels wider than 8 bits keep their top 8 bits.
uint8_t ReadMasked(const MaskChannel& channel, uint32_t raw) {
    if (channel.bits == 0) return 0;
    const uint32_t value = (raw & channel.mask) >> channel.shift;
    if (channel.bits >= 8) return uint8_t(value >> (channel.bits - 8));
    return uint8_t(value << (8 - channel.bits));
}

// Opposite of ReadMasked: a narrow channel drops the low bits of the value. In 5 bits 200 becomes
// 25, which ReadMasked gives back as 200, while 203 also becomes 25 and comes back as 200.
uint32_t WriteMasked(const MaskChannel& channel, uint8_t value) {
    if (channel.bits == 0) return 0;
    uint32_t part =
        channel.bits >= 8 ? uint32_t(value) << (channel.bits - 8) : uint32_t(value) >> (8 - channel.bits);
    // The last mask keeps the channel inside its own bits, so that the three channels can be
    // joined with a plain or.
    return (part << channel.shift) & channel.mask;
}

// Per-image conversion state: the layout, its table, its masks and a one-entry cache of the
// last nearest-colour search.
class Codec {
public:
    // Keeps the image's table pointer without copying the entries, so the table must outlive the
    // codec.
    explicit Codec(const PixelImage& image) : layout_(image.layout), colours_(image.colours) {
        // A null table counts as empty, which makes the range test in ToColour refuse each index
        // before the pointer is read.
        colourCount_ = image.colours ? image.colourCount : 0;
        for (int i = 0; i < 3; ++i) masks_[i] = DescribeMask(image.masks[i]);
        // Shifting a 32-bit one by 32 is undefined, hence the separate case. Index4 gives 0xF, and
        // None, with 0 bits, gives 0.
        rawMask_ = LayoutBits(layout_) >= 32 ? 0xFFFFFFFFu : (1u << LayoutBits(layout_)) - 1;
    }

    uint32_t RawMask() const { return rawMask_; }

    // Expands a raw value from ReadRaw. Layouts without alpha keep absentAlpha, and an index
    // beyond the table gives black instead of reading past its end.
    Colour ToColour(uint32_t raw, uint8_t absentAlpha) const {
        Colour c;
        c.alpha = absentAlpha;
        switch (layout_) {
        case PixelLayout::Index1:
        case PixelLayout::Index2:
        case PixelLayout::Index4:
        case PixelLayout::Index8:
            if (raw < colourCount_) {
                c.blue = colours_[raw].blue;
                c.green = colours_[raw].green;
                c.red = colours_[raw].red;
            }
            break;
        case PixelLayout::Rgb555:
        case PixelLayout::Argb1555:
            // Five bits move to the top of the byte (31 becomes 248) and FromColour shifts them
            // back down, so a 5-5-5 value survives the round trip unchanged.
            c.blue = uint8_t((raw & 0x1F) << 3);
            c.green = uint8_t(((raw >> 5) & 0x1F) << 3);
            c.red = uint8_t(((raw >> 10) & 0x1F) << 3);
            if (layout_ == PixelLayout::Argb1555) c.alpha = (raw & 0x8000) ? 255 : 0;
            break;
        case PixelLayout::Rgb565:
            c.blue = uint8_t((raw & 0x1F) << 3);
            c.green = uint8_t(((raw >> 5) & 0x3F) << 2);
            c.red = uint8_t(((raw >> 11) & 0x1F) << 3);
            break;
        case PixelLayout::Masks16:
        case PixelLayout::Masks32:
            // The masks are stored red, green, blue, the reverse of the byte order in the 24-bit
            // and 32-bit colour layouts.
            c.red = ReadMasked(masks_[0], raw);
            c.green = ReadMasked(masks_[1], raw);
            c.blue = ReadMasked(masks_[2], raw);
            break;
        case PixelLayout::Bgr24:
        case PixelLayout::Bgrx32:
        case PixelLayout::Bgra32:
            c.blue = uint8_t(raw);
            c.green = uint8_t(raw >> 8);
            c.red = uint8_t(raw >> 16);
            if (layout_ == PixelLayout::Bgra32) c.alpha = uint8_t(raw >> 24);
            break;
        case PixelLayout::None:
            break;
        }
        return c;
    }

    // Not const, because the indexed layouts update the one-entry cache. A run of one colour
    // therefore searches the table once.
    uint32_t FromColour(const Colour& c) {
        switch (layout_) {
        case PixelLayout::Index1:
        case PixelLayout::Index2:
        case PixelLayout::Index4:
        case PixelLayout::Index8: {
            // Alpha stays out of the key since the nearest-colour search does not use it; pixels
            // differing only in alpha share the cached index.
            const uint32_t key = uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16;
            if (!cacheValid_ || cacheKey_ != key) {
                cacheKey_ = key;
                cacheIndex_ = NearestColourIndex(colours_, colourCount_, c.red, c.green, c.blue) & rawMask_;
                cacheValid_ = true;
            }
            return cacheIndex_;
        }
        case PixelLayout::Rgb555:
            return uint32_t(c.red >> 3) << 10 | uint32_t(c.green >> 3) << 5 | uint32_t(c.blue >> 3);
        case PixelLayout::Argb1555:
            // One bit holds alpha here, so 128 and above count as opaque and 127 and below as
            // clear.
            return uint32_t(c.red >> 3) << 10 | uint32_t(c.green >> 3) << 5 | uint32_t(c.blue >> 3) |
                   (c.alpha >= 128 ? 0x8000u : 0u);
        case PixelLayout::Rgb565:
            return uint32_t(c.red >> 3) << 11 | uint32_t(c.green >> 2) << 5 | uint32_t(c.blue >> 3);
        case PixelLayout::Masks16:
        case PixelLayout::Masks32:
            return WriteMasked(masks_[0], c.red) | WriteMasked(masks_[1], c.green) |
                   WriteMasked(masks_[2], c.blue);
        case PixelLayout::Bgr24:
            return uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16;
        case PixelLayout::Bgrx32:
            return uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16 | 0xFF000000u;
        case PixelLayout::Bgra32:
            return uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16 |
                   uint32_t(c.alpha) << 24;
        case PixelLayout::None:
            break;
        }
        return 0;
    }

private:
    PixelLayout layout_;
    const RgbQuad* colours_;
    uint32_t colourCount_ = 0;
    MaskChannel masks_[3];
    uint32_t rawMask_ = 0;
    // A separate flag is needed because key 0 is a real colour, black, and cannot mean an empty
    // cache.
    bool cacheValid_ = false;
    uint32_t cacheKey_ = 0;
    uint32_t cacheIndex_ = 0;
};

// Fetches pixel x as an unconverted value. Packed layouts put the leftmost pixel in the highest
// bits: for Index1, x = 10 is in byte 1, shifted down by 7 - 2 = 5. The caller keeps x within the
// row, as nothing is checked here.
inline uint32_t ReadRaw(PixelLayout layout, const uint8_t* row, int32_t x) {
    switch (layout) {
    case PixelLayout::Index1:
        return (row[x >> 3] >> (7 - (x & 7))) & 0x1;
    case PixelLayout::Index2:
        return (row[x >> 2] >> (6 - 2 * (x & 3))) & 0x3;
    case PixelLayout::Index4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case PixelLayout::Index8:
        return row[x];
    case PixelLayout::Rgb555:
    case PixelLayout::Rgb565:
    case PixelLayout::Argb1555:
    case PixelLayout::Masks16: {
        // The offset is widened before multiplying so that it cannot overflow 32 bits. Joining
        // single bytes gives the same value on any host byte order and needs no alignment.
        const uint8_t* p = row + 2 * ptrdiff_t(x);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    }
    case PixelLayout::Bgr24: {
        const uint8_t* p = row + 3 * ptrdiff_t(x);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    case PixelLayout::Bgrx32:
    case PixelLayout::Bgra32:
    case PixelLayout::Masks32: {
        const uint8_t* p = row + 4 * ptrdiff_t(x);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    case PixelLayout::None:
        break;
    }
    return 0;
}

// Stores a value where ReadRaw would find it. Layouts with several pixels to a byte read the byte,
// clear just this pixel's bits and put the new ones in, so the neighbours survive: Index4 with x =
// 3 changes only the low half of byte 1.
inline void WriteRaw(PixelLayout layout, uint8_t* row, int32_t x, uint32_t value) {
    switch (layout) {
    case PixelLayout::Index1: {
        const int shift = 7 - (x & 7);
        row[x >> 3] = uint8_t((row[x >> 3] & ~(0x1 << shift)) | ((value & 0x1) << shift));
        return;
    }
    case PixelLayout::Index2: {
        const int shift = 6 - 2 * (x & 3);
        row[x >> 2] = uint8_t((row[x >> 2] & ~(0x3 << shift)) | ((value & 0x3) << shift));
        return;
    }
    case PixelLayout::Index4: {
        const int shift = (x & 1) ? 0 : 4;
        row[x >> 1] = uint8_t((row[x >> 1] & ~(0xF << shift)) | ((value & 0xF) << shift));
        return;
    }
    case PixelLayout::Index8:
        row[x] = uint8_t(value);
        return;
    case PixelLayout::Rgb555:
    case PixelLayout::Rgb565:
    case PixelLayout::Argb1555:
    case PixelLayout::Masks16: {
        uint8_t* p = row + 2 * ptrdiff_t(x);
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        return;
    }
    case PixelLayout::Bgr24: {
        uint8_t* p = row + 3 * ptrdiff_t(x);
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
        return;
    }
    case PixelLayout::Bgrx32:
    case PixelLayout::Bgra32:
    case PixelLayout::Masks32: {
        uint8_t* p = row + 4 * ptrdiff_t(x);
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
        p[3] = uint8_t(value >> 24);
        return;
    }
    case PixelLayout::None:
        return;
    }
}

// Tells whether an index means the same colour in both images, which lets DrawPixels move indexes
// without a colour search. Tables of different lengths count as different even if the shorter one
// matches the start of the longer.
bool SameTables(const PixelImage& a, const PixelImage& b) {
    if (a.colourCount != b.colourCount) return false;
    // Two empty tables are equal whatever their pointers, and memcmp is never handed a null one.
    if (a.colourCount == 0) return true;
    if (!a.colours || !b.colours) return false;
    return std::memcmp(a.colours, b.colours, a.colourCount * sizeof(RgbQuad)) == 0;
}

// Source coordinates for each target coordinate of one axis: the target runs from a towards b
// (mirrored when b < a), the source from start over length pixels. Entries are -1 where the
// source point falls outside 0..sourceLimit - 1. first receives the first target coordinate;
// the table covers only 0..targetLimit - 1.
void BuildAxis(int64_t a, int64_t b, int64_t start, int64_t length, int32_t targetLimit, int32_t sourceLimit,
               std::vector<int32_t>& table, int32_t& first) {
    table.clear();
    first = 0;
    // An empty table tells the caller there is nothing to draw along this axis; a zero target span
    // would also be a division by zero below.
    if (a == b || length <= 0) return;
    // Clipping to the target here bounds the table by the target's size, however far away the
    // corners lie; hi is exclusive.
    const int64_t lo = std::max<int64_t>(std::min(a, b), 0);
    const int64_t hi = std::min<int64_t>(std::max(a, b), targetLimit);
    if (lo >= hi) return;
    using Wide = unsigned __int128;
    // The product below can pass 64 bits: with corners near the ends of the 32-bit range, 2 * t +
    // 1 nears 2^33 and length nears 2^31.
    const Wide span = Wide(b > a ? b - a : a - b);
    table.resize(size_t(hi - lo));
    first = int32_t(lo);
    for (int64_t d = lo; d < hi; ++d) {
        // When mirrored, the target covers b to a - 1 and counts down: with a = 4 and b = 0, pixel
        // 3 has t = 0 and pixel 0 has t = 3.
        const int64_t t = b > a ? d - a : a - 1 - d; // whole pixels from the start edge
        // Samples at the pixel centre, (t + 1/2) * length / span, doubled to stay in integers. Two
        // source pixels over four target pixels give 0, 0, 1, 1; four over two give 1, 3.
        const Wide scaled = Wide(2 * t + 1) * Wide(length) / (2 * span);
        const int64_t s = start + int64_t(scaled);
        // Points outside the source keep their place in the table as -1, so positions still line
        // up with target pixels and those pixels are skipped.
        table[size_t(d - lo)] = (s >= 0 && s < sourceLimit) ? int32_t(s) : -1;
    }
}

// One target row of a plain copy of whole pixels of N bytes: target pixel i takes source pixel
// table[i], pixels whose entry is -1 are left alone.
template <size_t N> void CopyPixelsRow(uint8_t* out, const uint8_t* row, const int32_t* table, size_t count) {
    // Here out already points at the first target pixel of the table, while row is the start of
    // the source row, since the entries are absolute source columns.
    for (size_t i = 0; i < count; ++i)
        if (table[i] >= 0) std::memcpy(out + i * N, row + ptrdiff_t(table[i]) * ptrdiff_t(N), N);
}

// One target row of a plain copy between the byte-per-channel colour layouts (3 or 4 bytes in, 3 or
// 4 out) of different kinds, as the conversion through a colour gives it: blue, green and red move;
// a 4-byte target takes 255 (opaque fourth byte) or, with `alpha`, the source's alpha where the
// source has one (In 4) and 0 where it has none.
template <size_t In, size_t Out>
void ConvertColourRow(uint8_t* out, const uint8_t* row, const int32_t* table, size_t count, bool alpha,
                      bool sourceAlpha) {
    for (size_t i = 0; i < count; ++i) {
        if (table[i] < 0) continue;
        const uint8_t* p = row + ptrdiff_t(table[i]) * ptrdiff_t(In);
        uint8_t* q = out + i * Out;
        q[0] = p[0], q[1] = p[1], q[2] = p[2];
        // A 3-byte target must not touch q[3], which belongs to the next pixel, and p[3] is read
        // only from 4-byte sources for the same reason.
        if constexpr (Out == 4) q[3] = !alpha ? 0xFF : (In == 4 && sourceAlpha ? p[3] : 0);
    }
}

// Whether the rows of two images share memory (the rows' whole steps counted).
bool MemoryOverlaps(const PixelImage& a, const PixelImage& b) {
    // With a negative stride the top row has the highest address, so the range starts at the last
    // row: stride -8 and height 3 span from top - 16 to top + 8.
    auto range = [](const PixelImage& image) {
        const ptrdiff_t step = image.stride < 0 ? -ptrdiff_t(image.stride) : ptrdiff_t(image.stride);
        const uint8_t* first =
            image.stride < 0 ? image.top + ptrdiff_t(image.stride) * (image.height - 1) : image.top;
        // Addresses are compared as integers because ordering pointers into separate allocations
        // is not defined by the language.
        return std::pair{reinterpret_cast<uintptr_t>(first),
                         reinterpret_cast<uintptr_t>(first) + uintptr_t(step) * uintptr_t(image.height)};
    };
    const auto [aFirst, aEnd] = range(a);
    const auto [bFirst, bEnd] = range(b);
    // The ends are exclusive, so images that merely touch do not overlap.
    return aFirst < bEnd && bFirst < aEnd;
}

} // namespace

uint32_t LayoutBits(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::Index1:
        return 1;
    case PixelLayout::Index2:
        return 2;
    case PixelLayout::Index4:
        return 4;
    case PixelLayout::Index8:
        return 8;
    case PixelLayout::Rgb555:
    case PixelLayout::Rgb565:
    case PixelLayout::Argb1555:
    case PixelLayout::Masks16:
        return 16;
    case PixelLayout::Bgr24:
        return 24;
    case PixelLayout::Bgrx32:
    case PixelLayout::Bgra32:
    case PixelLayout::Masks32:
        return 32;
    case PixelLayout::None:
        break;
    }
    return 0;
}

bool LayoutIsIndexed(PixelLayout layout) {
    return layout == PixelLayout::Index1 || layout == PixelLayout::Index2 || layout == PixelLayout::Index4 ||
           layout == PixelLayout::Index8;
}

bool LayoutHasAlpha(PixelLayout layout) {
    return layout == PixelLayout::Bgra32 || layout == PixelLayout::Argb1555;
}

// A linear search where the strict comparison lets the first of equal entries win.
uint32_t NearestColourIndex(const RgbQuad* colours, uint32_t count, uint8_t red, uint8_t green,
                            uint8_t blue) {
    if (!colours) return 0;
    uint32_t best = 0;
    uint32_t bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t dr = int32_t(colours[i].red) - red;
        const int32_t dg = int32_t(colours[i].green) - green;
        const int32_t db = int32_t(colours[i].blue) - blue;
        // The largest possible sum is 3 * 255 * 255 = 195075, so it fits easily and the first
        // entry always beats the starting UINT32_MAX.
        const uint32_t distance = uint32_t(dr * dr + dg * dg + db * db);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            // No later entry can beat an exact match, and an equal one would lose to this one
            // anyway.
            if (distance == 0) break;
        }
    }
    return best;
}

// Works in stages: refuse what cannot be drawn, build the axis tables, decide whether raw values
// can be moved unconverted, then draw by the first path that fits. Each shortcut must give the
// same pixels as putPixel, so a change to the conversion has to be made in both.
bool DrawPixels(const PixelImage& target, const PixelImage& source, int32_t srcX, int32_t srcY,
                int32_t srcWidth, int32_t srcHeight, const Point corners[3], const RasterMode& mode) {
    if (target.layout == PixelLayout::None || source.layout == PixelLayout::None || !target.top ||
        !source.top)
        return false;
    // Subtracting in 64 bits keeps far-apart 32-bit corners from overflowing. The first vector
    // follows the source's x direction, the second its y direction.
    const int64_t v1x = int64_t(corners[1].x) - corners[0].x, v1y = int64_t(corners[1].y) - corners[0].y;
    const int64_t v2x = int64_t(corners[2].x) - corners[0].x, v2y = int64_t(corners[2].y) - corners[0].y;
    bool swap;
    if (v1y == 0 && v2x == 0) {
        swap = false;
    } else if (v1x == 0 && v2y == 0) {
        // A quarter turn: corners (10, 0), (10, 20), (0, 0) give vectors (0, 20) and (-10, 0), so
        // a source row runs down a target column.
        swap = true;
    } else {
        return false;
    }
    // Tested after the shape, so a slanted parallelogram is refused even when the sizes are empty.
    if (srcWidth <= 0 || srcHeight <= 0 || target.width <= 0 || target.height <= 0) return true;

    // Along the target's x axis runs the source's x (y when swapped), along its y the other.
    std::vector<int32_t> xTable, yTable;
    int32_t xFirst = 0, yFirst = 0;
    if (!swap) {
        BuildAxis(corners[0].x, corners[1].x, srcX, srcWidth, target.width, source.width, xTable, xFirst);
        BuildAxis(corners[0].y, corners[2].y, srcY, srcHeight, target.height, source.height, yTable, yFirst);
    } else {
        // The lengths and limits swap along with the axes: target x now walks source rows, bounded
        // by the source's height.
        BuildAxis(corners[0].x, corners[2].x, srcY, srcHeight, target.width, source.height, xTable, xFirst);
        BuildAxis(corners[0].y, corners[1].y, srcX, srcWidth, target.height, source.width, yTable, yFirst);
    }
    if (xTable.empty() || yTable.empty()) return true;

    Codec sourceCodec(source);
    Codec targetCodec(target);
    const bool sameIndexes =
        LayoutIsIndexed(source.layout) && source.layout == target.layout && SameTables(source, target);
    const bool sameMasks = std::memcmp(source.masks, target.masks, sizeof source.masks) == 0;
    // True when a raw value means the same in both images. Skipping the conversion also keeps bits
    // that a trip through Colour would drop, such as the low bits of a 10-bit masked channel.
    const bool sameRaw =
        (source.layout == target.layout) && (LayoutIsIndexed(source.layout) ? sameIndexes : true) &&
        ((source.layout != PixelLayout::Masks16 && source.layout != PixelLayout::Masks32) || sameMasks);
    // Bits 16 to 23 select the operation: the usual source copy code 0x00CC0020 gives 0xCC, which
    // is handled below without reading the target.
    const uint32_t ropIndex = (mode.rop >> 16) & 0xFF;
    const uint32_t bits = LayoutBits(target.layout);
    // Layouts of 1, 2 and 4 bits are left out because their pixels share bytes and cannot be moved
    // with memcpy.
    const bool byteCopy = sameRaw && ropIndex == 0xCC && bits % 8 == 0;
    const size_t pixelBytes = bits / 8;
    const uint8_t absentAlpha = 0; // the alpha of a source without alpha

    Colour patternColour;
    patternColour.red = uint8_t(mode.pattern >> 16);
    patternColour.green = uint8_t(mode.pattern >> 8);
    patternColour.blue = uint8_t(mode.pattern);
    patternColour.alpha = absentAlpha;
    // The brush is converted once to the target's raw form, the nearest index for an indexed
    // target, because ApplyRop combines raw values.
    const uint32_t patternRaw = targetCodec.FromColour(patternColour);

    // Slow path for one pixel, tried from cheapest to dearest: copy bytes, combine raw values,
    // convert through Colour. It relies on the caller having dropped -1 coordinates.
    auto putPixel = [&](uint8_t* targetRow, int32_t tx, const uint8_t* sourceRow, int32_t sx) {
        if (byteCopy) {
            std::memcpy(targetRow + ptrdiff_t(tx) * ptrdiff_t(pixelBytes),
                        sourceRow + ptrdiff_t(sx) * ptrdiff_t(pixelBytes), pixelBytes);
            return;
        }
        const uint32_t sourceRaw = ReadRaw(source.layout, sourceRow, sx);
        if (sameRaw) {
            const uint32_t value = ropIndex == 0xCC ? sourceRaw
                                                    : detail::ApplyRop(ropIndex, patternRaw, sourceRaw,
                                                                       ReadRaw(target.layout, targetRow, tx));
            WriteRaw(target.layout, targetRow, tx, value & targetCodec.RawMask());
            return;
        }
        const Colour colour = sourceCodec.ToColour(sourceRaw, absentAlpha);
        const uint32_t converted = targetCodec.FromColour(colour);
        const uint32_t value = ropIndex == 0xCC ? converted
                                                : detail::ApplyRop(ropIndex, patternRaw, converted,
                                                                   ReadRaw(target.layout, targetRow, tx));
        // Cut to the layout's width so that no bits above the pixel are handed on.
        WriteRaw(target.layout, targetRow, tx, value & targetCodec.RawMask());
    };

    // Colour pixels (24 or 32 bits) copied into 8-bit indexes, rows to rows: each index is the entry
    // nearest the pixel's colour, as the conversion through the colour record gives it (alpha plays no
    // part), looked up once for each run of one colour, without that record for each pixel.
    const bool sourceIsColour = source.layout == PixelLayout::Bgr24 || source.layout == PixelLayout::Bgrx32 ||
                                source.layout == PixelLayout::Bgra32;
    if (!swap && ropIndex == 0xCC && target.layout == PixelLayout::Index8 && sourceIsColour) {
        const ptrdiff_t sourceBytes = ptrdiff_t(LayoutBits(source.layout) / 8);
        const uint32_t colourCount = target.colours ? target.colourCount : 0;
        // As in Codec, a flag marks the first search, since key 0 is black. The remembered colour
        // carries over from one row to the next.
        bool known = false;
        uint32_t knownKey = 0;
        uint8_t knownIndex = 0;
        for (size_t yi = 0; yi < yTable.size(); ++yi) {
            const int32_t along = yTable[yi];
            if (along < 0) continue;
            // Adding xFirst directly is right only because an Index8 pixel is one byte; the inner
            // loop then indexes from the first drawn column.
            uint8_t* targetRow = target.top + ptrdiff_t(yFirst + int32_t(yi)) * target.stride + xFirst;
            const uint8_t* sourceRow = source.top + ptrdiff_t(along) * source.stride;
            for (size_t xi = 0; xi < xTable.size(); ++xi) {
                const int32_t sx = xTable[xi];
                if (sx < 0) continue;
                const uint8_t* pixel = sourceRow + ptrdiff_t(sx) * sourceBytes;
                const uint32_t key = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16;
                if (!known || key != knownKey) {
                    knownKey = key;
                    knownIndex = uint8_t(
                        NearestColourIndex(target.colours, colourCount, pixel[2], pixel[1], pixel[0]));
                    known = true;
                }
                targetRow[xi] = knownIndex;
            }
        }
        return true;
    }

    // A plain copy of whole bytes at one scale along x takes each row's run in one move.
    bool runs = byteCopy && !swap;
    // A run needs source columns that rise by one per target pixel, such as 5, 6, 7; mirrored or
    // scaled rows fail here.
    for (size_t xi = 0; runs && xi < xTable.size(); ++xi) runs = xTable[xi] == xTable[0] + int32_t(xi);
    // Needed besides the step test: a table of -1, 0, 1 also rises by one, yet its first pixel
    // lies outside the source.
    runs = runs && xTable[0] >= 0;

    // Plain copies along unswapped rows into whole-byte pixels: copies of 1 to 4 bytes and the
    // conversions between the byte-per-channel colour layouts take a row loop of their own, and a target
    // row whose source row is the one before's (every enlargement) repeats that row when each of its
    // pixels was written and the target's memory is not the source's.
    const bool sourceOnly = !swap && !runs && ropIndex == 0xCC && bits % 8 == 0;
    const auto colourBytes = [](PixelLayout layout) -> size_t {
        return layout == PixelLayout::Bgr24                                     ? 3
               : layout == PixelLayout::Bgrx32 || layout == PixelLayout::Bgra32 ? 4
                                                                                : 0;
    };
    using RowCopy = void (*)(uint8_t*, const uint8_t*, const int32_t*, size_t);
    RowCopy copyRow = nullptr;
    if (sourceOnly && byteCopy) {
        copyRow = pixelBytes == 1   ? &CopyPixelsRow<1>
                  : pixelBytes == 2 ? &CopyPixelsRow<2>
                  : pixelBytes == 3 ? &CopyPixelsRow<3>
                  : pixelBytes == 4 ? &CopyPixelsRow<4>
                                    : nullptr;
    }
    const size_t colourIn = colourBytes(source.layout), colourOut = colourBytes(target.layout);
    // Equal layouts are already covered by byteCopy, so this takes pairs such as Bgr24 to Bgra32
    // or Bgrx32 to Bgra32.
    const bool convertColour = sourceOnly && !sameRaw && colourIn != 0 && colourOut != 0;
    // Chooses the fourth byte: a Bgra32 target takes the source's alpha or 0, matching absentAlpha
    // in the slow path, while a Bgrx32 target takes 255 as FromColour gives it.
    const bool targetAlpha = target.layout == PixelLayout::Bgra32;
    const bool sourceAlpha = source.layout == PixelLayout::Bgra32;
    auto convertRow = [&](uint8_t* out, const uint8_t* row) {
        const size_t count = xTable.size();
        if (colourIn == 3 && colourOut == 4)
            ConvertColourRow<3, 4>(out, row, xTable.data(), count, targetAlpha, sourceAlpha);
        else if (colourIn == 4 && colourOut == 4)
            ConvertColourRow<4, 4>(out, row, xTable.data(), count, targetAlpha, sourceAlpha);
        else if (colourIn == 4 && colourOut == 3)
            ConvertColourRow<4, 3>(out, row, xTable.data(), count, targetAlpha, sourceAlpha);
        else
            ConvertColourRow<3, 3>(out, row, xTable.data(), count, targetAlpha, sourceAlpha);
    };
    bool everyColumn = true;
    for (const int32_t sx : xTable) everyColumn = everyColumn && sx >= 0;
    // A skipped column shows what was there before, which may differ from row to row, so repeating
    // a row would copy wrong pixels. With shared memory, drawing one row could change the source
    // for the next.
    const bool repeatRows = sourceOnly && everyColumn && !MemoryOverlaps(target, source);
    const uint8_t* lastRow = nullptr; // the target row drawn last, and its source row
    // Rows with a negative coordinate are skipped before the comparison, so -1 matches none and
    // the first row is always drawn in full.
    int32_t lastAlong = -1;

    for (size_t yi = 0; yi < yTable.size(); ++yi) {
        const int32_t along = yTable[yi];
        if (along < 0) continue;
        uint8_t* targetRow = target.top + ptrdiff_t(yFirst + int32_t(yi)) * target.stride;
        // Two source rows enlarged to four give 0, 0, 1, 1: the second and fourth target rows are
        // copies of the one above and need no conversion.
        if (repeatRows && along == lastAlong) {
            const ptrdiff_t from = ptrdiff_t(xFirst) * ptrdiff_t(pixelBytes);
            // Only the drawn span is repeated, so pixels left and right of it stay as they were.
            std::memcpy(targetRow + from, lastRow + from, xTable.size() * pixelBytes);
            continue;
        }
        lastRow = targetRow;
        lastAlong = along;
        if (copyRow != nullptr) {
            copyRow(targetRow + ptrdiff_t(xFirst) * ptrdiff_t(pixelBytes),
                    source.top + ptrdiff_t(along) * source.stride, xTable.data(), xTable.size());
        } else if (convertColour) {
            convertRow(targetRow + ptrdiff_t(xFirst) * ptrdiff_t(pixelBytes),
                       source.top + ptrdiff_t(along) * source.stride);
        } else if (runs) {
            // The source and target may be the same bitmap, and a row shifted sideways onto itself
            // overlaps, which memmove allows and memcpy does not.
            std::memmove(targetRow + ptrdiff_t(xFirst) * ptrdiff_t(pixelBytes),
                         source.top + ptrdiff_t(along) * source.stride +
                             ptrdiff_t(xTable[0]) * ptrdiff_t(pixelBytes),
                         xTable.size() * pixelBytes);
        } else if (!swap) {
            const uint8_t* sourceRow = source.top + ptrdiff_t(along) * source.stride;
            for (size_t xi = 0; xi < xTable.size(); ++xi) {
                const int32_t sx = xTable[xi];
                if (sx >= 0) putPixel(targetRow, xFirst + int32_t(xi), sourceRow, sx);
            }
        } else {
            // With axes swapped, along is a fixed source column and the table walks source rows,
            // so the source row address is worked out again for each pixel.
            for (size_t xi = 0; xi < xTable.size(); ++xi) {
                const int32_t sy = xTable[xi];
                if (sy >= 0)
                    putPixel(targetRow, xFirst + int32_t(xi), source.top + ptrdiff_t(sy) * source.stride,
                             along);
            }
        }
    }
    return true;
}

} // namespace gdi
