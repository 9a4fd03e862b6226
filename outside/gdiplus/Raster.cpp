// Pixel rows of every bitmap format read and written as 32-bit ARGB colours.
#include "outside/gdiplus/Raster.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace gdiplus {

// Converts runs of pixels between the bitmap formats and 32-bit ARGB, blends colours over them and
// protects pixels outside a clip. ReadRow and WriteRow pick the conversion by the view's format,
// and BlendRow joins them through SourceOver. Premultiplied formats are converted on the way in
// and out, so callers handle straight alpha only. A ClipKeeper saves what lies outside the clip
// when built and puts it back when destroyed, so drawing has to happen within its lifetime. A
// format added to this list also needs cases in both row functions, whose defaults read opaque
// black and write nothing.
bool IsKnownPixelFormat(PixelFormat format) {
    switch (format) {
    case PixelFormat1bppIndexed:
    case PixelFormat4bppIndexed:
    case PixelFormat8bppIndexed:
    case PixelFormat16bppGrayScale:
    case PixelFormat16bppRGB555:
    case PixelFormat16bppRGB565:
    case PixelFormat16bppARGB1555:
    case PixelFormat24bppRGB:
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB:
    case PixelFormat48bppRGB:
    case PixelFormat64bppARGB:
    case PixelFormat64bppPARGB:
        return true;
    default:
        return false;
    }
}

namespace detail {
namespace {

// Put together byte by byte, low byte first, so the result depends neither on the host's byte
// order nor on the address being aligned.
uint16_t Load16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
void Store16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// 5-bit and 6-bit channels widen by repeating their high bits, so that full scale reads 255.
uint8_t Widen5(uint32_t v) {
    // Full scale 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132; a plain shift would stop at
    // 248.
    return uint8_t((v << 3) | (v >> 2));
}
uint8_t Widen6(uint32_t v) {
    // Here 63 gives 252 | 3 = 255.
    return uint8_t((v << 2) | (v >> 4));
}

uint8_t Grey(ARGB c) {
    // The weights add up to 256, so the shift by 8 divides by their sum and white stays 255; the
    // 128 rounds to nearest.
    return uint8_t((RedOf(c) * 77u + GreenOf(c) * 150u + BlueOf(c) * 29u + 128u) >> 8);
}

ARGB PaletteEntry(const RasterView& view, uint32_t index) {
    // An index past the palette, or a view without one, reads as opaque black instead of reaching
    // outside the array.
    if (view.palette && index < uint32_t(view.paletteCount)) return view.palette[index];
    return 0xFF000000u;
}

// Remembers the last colour looked up, since runs of one colour are the common case.
class NearestCache {
public:
    // Keeps a reference, so the view must outlive the cache. The palette must not change meanwhile
    // either, or a remembered index goes stale.
    explicit NearestCache(const RasterView& view) : view_(view) {}
    uint8_t Find(ARGB colour) {
        // The palette search compares only red, green and blue, so forcing alpha to 255 lets
        // colours that differ in alpha alone share the remembered answer.
        colour |= 0xFF000000u;
        if (!valid_ || colour != last_) {
            last_ = colour;
            index_ = NearestPaletteIndex(view_.palette, view_.paletteCount, colour);
            valid_ = true;
        }
        return index_;
    }

private:
    const RasterView& view_;
    ARGB last_ = 0;
    uint8_t index_ = 0;
    bool valid_ = false;
};

// On a little-endian host an ARGB value lies in memory as blue, green, red, alpha, the byte order
// of the 24-bit and 32-bit rows. Whole words can then be copied; other hosts take the per-byte
// loops.
constexpr bool kRowsLittleEndian = std::endian::native == std::endian::little;

// Pixels of kFromBytes bytes (blue, green, red first) widened or copied to four bytes with alpha 255.
template <int kFromBytes> void WidenToOpaque(const uint8_t* from, uint8_t* to, int32_t count) {
    int32_t i = 0;
    if constexpr (kRowsLittleEndian) {
        // Four bytes are read per pixel, so from three-byte pixels the last one is done apart to stay
        // inside the row.
        for (; i + (kFromBytes == 3 ? 1 : 0) < count; ++i) {
            uint32_t v;
            std::memcpy(&v, from + kFromBytes * size_t(i), 4);
            // With three-byte pixels the top byte read belongs to the next pixel; the OR
            // overwrites it with full alpha.
            v |= 0xFF000000u;
            std::memcpy(to + 4 * size_t(i), &v, 4);
        }
    }
    // Finishes the last three-byte pixel after the word loop, or does the whole row on a
    // big-endian host.
    for (; i < count; ++i) {
        to[4 * i] = from[kFromBytes * i];
        to[4 * i + 1] = from[kFromBytes * i + 1];
        to[4 * i + 2] = from[kFromBytes * i + 2];
        to[4 * i + 3] = 255;
    }
}

// Four-byte pixels narrowed to blue, green, red.
void Narrow4To3Plain(const uint8_t* from, uint8_t* to, int32_t count) {
    int32_t i = 0;
    if constexpr (kRowsLittleEndian) {
        // Four pixels at a time: two 8-byte reads give 12 bytes, written as 8 and 4.
        auto six = [](uint64_t two) { return (two & 0xFFFFFFu) | ((two >> 8) & 0xFFFFFF000000u); };
        for (; i + 4 <= count; i += 4) {
            uint64_t first, second;
            std::memcpy(&first, from + 4 * size_t(i), 8);
            std::memcpy(&second, from + 4 * size_t(i) + 8, 8);
            first = six(first);
            second = six(second);
            // The low word takes all six bytes of the first pair and two of the second; the high
            // word takes the remaining four, 12 bytes in all and none beyond the four pixels.
            const uint64_t low = first | (second << 48);
            const uint32_t high = uint32_t(second >> 16);
            std::memcpy(to + 3 * size_t(i), &low, 8);
            std::memcpy(to + 3 * size_t(i) + 8, &high, 4);
        }
        // Four bytes are written per pixel (the fourth is the next pixel's, written next); the
        // last pixel is done apart to stay inside the row.
        for (; i + 1 < count; ++i) {
            uint32_t v;
            std::memcpy(&v, from + 4 * size_t(i), 4);
            std::memcpy(to + 3 * size_t(i), &v, 4);
        }
    }
    for (; i < count; ++i) {
        to[3 * i] = from[4 * i];
        to[3 * i + 1] = from[4 * i + 1];
        to[3 * i + 2] = from[4 * i + 2];
    }
}

#if defined(__x86_64__)
// Narrow4To3Plain sixteen pixels at a time with a byte shuffle (SSSE3, taken only where the processor has
// it): each 16-byte load keeps its pixels' first three bytes as 12, and three stores take four loads.
__attribute__((target("ssse3"))) void Narrow4To3Shuffled(const uint8_t* from, uint8_t* to, int32_t count) {
    // An index of -1 makes the shuffle write zero, so the top four bytes of each result are clear
    // and the neighbouring load can be ORed into them.
    const __m128i keep = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const uint8_t* in = from + 4 * size_t(i);
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), keep);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)), keep);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32)), keep);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48)), keep);
        uint8_t* out = to + 3 * size_t(i);
        // The 48 output bytes are split as 12 of a and 4 of b, then 8 of b and 8 of c, then 4 of c
        // and 12 of d. The byte shifts drop what an earlier store has already written.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                         _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                         _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    // The plain version takes the remaining 0 to 15 pixels, so this function handles any count
    // without writing past the row.
    Narrow4To3Plain(from + 4 * size_t(i), to + 3 * size_t(i), count - i);
}

// WidenToOpaque<3> sixteen pixels at a time with a byte shuffle (SSSE3, taken only where the processor
// has it): four 16-byte loads 12 bytes apart spread their pixels to four bytes each. The last load
// reads 4 bytes past its pixels, so the loop stops two pixels short of the row's end.
__attribute__((target("ssse3"))) void Expand3To4Shuffled(const uint8_t* from, uint8_t* to, int32_t count) {
    // Each -1 leaves a zero in the alpha place, which the OR with the alpha mask then fills with
    // 255.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    int32_t i = 0;
    // The fourth load starts at byte 36 and ends at byte 52. Seventeen pixels hold only 51 bytes,
    // so eighteen (54 bytes) is the smallest count that keeps it inside the row.
    for (; i + 18 <= count; i += 16) {
        const uint8_t* in = from + 3 * size_t(i);
        uint8_t* out = to + 4 * size_t(i);
        for (int q = 0; q < 4; ++q) {
            const __m128i v =
                _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12 * q)), spread);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * q), _mm_or_si128(v, alpha));
        }
    }
    WidenToOpaque<3>(from + 3 * size_t(i), to + 4 * size_t(i), count - i);
}
#endif

#if defined(__x86_64__)
bool HasSsse3() {
    // The processor is asked once and the answer kept. The shuffled functions are compiled for
    // SSSE3 whatever the build's own target, so they may be called only after this returns true.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

} // namespace

// Rows need no alignment on any path. The output must not share memory with the input, since four
// bytes are written for every three read and would overrun pixels still to come.
void ExpandBgr24(const uint8_t* from, uint8_t* to, int32_t count) {
#if defined(__x86_64__)
    if (HasSsse3()) return Expand3To4Shuffled(from, to, count);
#endif
    WidenToOpaque<3>(from, to, count);
}

void OpaqueBgrx32(const uint8_t* from, uint8_t* to, int32_t count) {
    WidenToOpaque<4>(from, to, count);
}

void NarrowToBgr24(const uint8_t* from, uint8_t* to, int32_t count) {
#if defined(__x86_64__)
    if (HasSsse3()) return Narrow4To3Shuffled(from, to, count);
#endif
    Narrow4To3Plain(from, to, count);
}

int32_t PaddedRowBytes(int32_t width, PixelFormat format) {
    // Widened to 64 bits before multiplying, so a large width cannot overflow ahead of the range
    // check below.
    const int64_t bits = int64_t(width) * GetPixelFormatSize(format);
    // Rounds up to whole 32-bit units: a row of 72 bits gives (72 + 31) / 32 = 3 units, so 12
    // bytes.
    const int64_t bytes = ((bits + 31) / 32) * 4;
    // Zero stands for failure as well as for a width of 0, so a caller that must tell them apart
    // has to check the width itself.
    if (width < 0 || bytes > INT32_MAX) return 0;
    return int32_t(bytes);
}

uint8_t ReadIndex(const RasterView& view, int32_t x, int32_t y) {
    const uint8_t* row = view.Row(y);
    switch (view.format) {
    case PixelFormat1bppIndexed:
        // The leftmost pixel sits in the highest bit: x = 10 is in byte 1, shifted down by 7 - 2 =
        // 5.
        return uint8_t((row[x >> 3] >> (7 - (x & 7))) & 1);
    case PixelFormat4bppIndexed:
        // Even pixels use the high half of the byte, odd ones the low half.
        return uint8_t((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
    case PixelFormat8bppIndexed:
        return row[x];
    default:
        return 0;
    }
}

// Changes only the bits of pixel x, as the same byte may hold its neighbours. Index bits beyond
// the format's depth are dropped: 5 written at 1 bit per pixel stores 1.
void WriteIndex(const RasterView& view, int32_t x, int32_t y, uint8_t index) {
    uint8_t* row = view.Row(y);
    switch (view.format) {
    case PixelFormat1bppIndexed: {
        const uint8_t mask = uint8_t(0x80u >> (x & 7));
        row[x >> 3] = uint8_t((row[x >> 3] & ~mask) | ((index & 1) ? mask : 0));
        break;
    }
    case PixelFormat4bppIndexed:
        if (x & 1)
            row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (index & 0x0F));
        else
            row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
        break;
    case PixelFormat8bppIndexed:
        row[x] = index;
        break;
    default:
        break;
    }
}

// Fills out with count colours in straight alpha, whatever the format. Neither x, y nor count is
// checked against the view here, so the caller has to clip first.
void ReadRow(const RasterView& view, int32_t x, int32_t y, int32_t count, ARGB* out) {
    const uint8_t* row = view.Row(y);
    switch (view.format) {
    case PixelFormat1bppIndexed:
    case PixelFormat4bppIndexed:
    case PixelFormat8bppIndexed:
        for (int32_t i = 0; i < count; ++i) out[i] = PaletteEntry(view, ReadIndex(view, x + i, y));
        break;
    case PixelFormat16bppGrayScale:
        for (int32_t i = 0; i < count; ++i) {
            // Keeps the high byte of the 16-bit sample. WriteRow stores g * 257, which repeats g
            // in both bytes, so an 8-bit level survives the round trip.
            const uint8_t g = uint8_t(Load16(row + 2 * (x + i)) >> 8);
            out[i] = MakeARGB(255, g, g, g);
        }
        break;
    case PixelFormat16bppRGB555:
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t p = Load16(row + 2 * (x + i));
            out[i] = MakeARGB(255, Widen5((p >> 10) & 31), Widen5((p >> 5) & 31), Widen5(p & 31));
        }
        break;
    case PixelFormat16bppRGB565:
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t p = Load16(row + 2 * (x + i));
            out[i] = MakeARGB(255, Widen5((p >> 11) & 31), Widen6((p >> 5) & 63), Widen5(p & 31));
        }
        break;
    case PixelFormat16bppARGB1555:
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t p = Load16(row + 2 * (x + i));
            // The single alpha bit becomes 0 or 255. The colour bits are kept even when the pixel
            // is transparent.
            out[i] = MakeARGB((p & 0x8000) ? 255 : 0, Widen5((p >> 10) & 31), Widen5((p >> 5) & 31),
                              Widen5(p & 31));
        }
        break;
    case PixelFormat24bppRGB:
        if constexpr (kRowsLittleEndian) {
            // Blue, green, red, alpha in memory order is the ARGB value.
            ExpandBgr24(row + 3 * size_t(x), reinterpret_cast<uint8_t*>(out), count);
            break;
        }
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = row + 3 * (x + i);
            out[i] = MakeARGB(255, p[2], p[1], p[0]);
        }
        break;
    case PixelFormat32bppRGB:
        if constexpr (kRowsLittleEndian) {
            OpaqueBgrx32(row + 4 * size_t(x), reinterpret_cast<uint8_t*>(out), count);
            break;
        }
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = row + 4 * (x + i);
            out[i] = MakeARGB(255, p[2], p[1], p[0]);
        }
        break;
    case PixelFormat32bppARGB:
        if (std::endian::native == std::endian::little) {
            // Blue, green, red, alpha in memory order is the ARGB value.
            std::memcpy(out, row + 4 * size_t(x), 4 * size_t(count));
            break;
        }
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = row + 4 * (x + i);
            out[i] = MakeARGB(p[3], p[2], p[1], p[0]);
        }
        break;
    case PixelFormat32bppPARGB:
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = row + 4 * (x + i);
            // Goes back to straight alpha, the form SourceOver expects; blending premultiplied
            // values there would apply alpha twice.
            out[i] = Unpremultiply(MakeARGB(p[3], p[2], p[1], p[0]));
        }
        break;
    case PixelFormat48bppRGB:
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = row + 6 * (x + i);
            // Samples are stored blue, green, red with two bytes each, so red is at offset 4. Only
            // the high byte of each is kept.
            out[i] = MakeARGB(255, uint8_t(Load16(p + 4) >> 8), uint8_t(Load16(p + 2) >> 8),
                              uint8_t(Load16(p) >> 8));
        }
        break;
    case PixelFormat64bppARGB:
    case PixelFormat64bppPARGB:
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = row + 8 * (x + i);
            const ARGB c = MakeARGB(uint8_t(Load16(p + 6) >> 8), uint8_t(Load16(p + 4) >> 8),
                                    uint8_t(Load16(p + 2) >> 8), uint8_t(Load16(p) >> 8));
            // The colour is already down to 8 bits per channel here, so dividing by a low alpha
            // gives coarse steps.
            out[i] = view.format == PixelFormat64bppPARGB ? Unpremultiply(c) : c;
        }
        break;
    default:
        std::fill(out, out + count, 0xFF000000u);
        break;
    }
}

// Stores colours without blending: formats with no alpha simply drop it, so a half-transparent red
// lands as full red. Translucent colours should go through BlendRow. As in ReadRow, the range is
// the caller's to keep.
void WriteRow(const RasterView& view, int32_t x, int32_t y, int32_t count, const ARGB* in) {
    uint8_t* row = view.Row(y);
    switch (view.format) {
    case PixelFormat1bppIndexed:
    case PixelFormat4bppIndexed:
    case PixelFormat8bppIndexed: {
        // Made anew for each row, so it never outlives the view or a palette change between calls.
        NearestCache nearest(view);
        for (int32_t i = 0; i < count; ++i) WriteIndex(view, x + i, y, nearest.Find(in[i]));
        break;
    }
    case PixelFormat16bppGrayScale:
        for (int32_t i = 0; i < count; ++i) Store16(row + 2 * (x + i), uint16_t(Grey(in[i]) * 257u));
        break;
    case PixelFormat16bppRGB555:
        for (int32_t i = 0; i < count; ++i) {
            const ARGB c = in[i];
            Store16(row + 2 * (x + i),
                    uint16_t(((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) | (BlueOf(c) >> 3)));
        }
        break;
    case PixelFormat16bppRGB565:
        for (int32_t i = 0; i < count; ++i) {
            const ARGB c = in[i];
            Store16(row + 2 * (x + i),
                    uint16_t(((RedOf(c) >> 3) << 11) | ((GreenOf(c) >> 2) << 5) | (BlueOf(c) >> 3)));
        }
        break;
    case PixelFormat16bppARGB1555:
        for (int32_t i = 0; i < count; ++i) {
            const ARGB c = in[i];
            // Alpha is cut at the midpoint: 128 and above stores as opaque, 127 and below as
            // transparent.
            Store16(row + 2 * (x + i), uint16_t((AlphaOf(c) >= 128 ? 0x8000 : 0) | ((RedOf(c) >> 3) << 10) |
                                                ((GreenOf(c) >> 3) << 5) | (BlueOf(c) >> 3)));
        }
        break;
    case PixelFormat24bppRGB:
        if constexpr (kRowsLittleEndian) {
            NarrowToBgr24(reinterpret_cast<const uint8_t*>(in), row + 3 * size_t(x), count);
            break;
        }
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* p = row + 3 * (x + i);
            p[0] = BlueOf(in[i]);
            p[1] = GreenOf(in[i]);
            p[2] = RedOf(in[i]);
        }
        break;
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB:
        if (std::endian::native == std::endian::little && view.format == PixelFormat32bppARGB) {
            // An ARGB value in memory order is blue, green, red, alpha.
            std::memcpy(row + 4 * size_t(x), in, 4 * size_t(count));
            break;
        }
        for (int32_t i = 0; i < count; ++i) {
            ARGB c = in[i];
            // This format has no alpha, so its spare byte is set to 255 whatever the colour
            // carried.
            if (view.format == PixelFormat32bppRGB) c |= 0xFF000000u;
            if (view.format == PixelFormat32bppPARGB) c = Premultiply(c);
            uint8_t* p = row + 4 * (x + i);
            p[0] = BlueOf(c);
            p[1] = GreenOf(c);
            p[2] = RedOf(c);
            p[3] = AlphaOf(c);
        }
        break;
    case PixelFormat48bppRGB:
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* p = row + 6 * (x + i);
            Store16(p, uint16_t(BlueOf(in[i]) * 257u));
            Store16(p + 2, uint16_t(GreenOf(in[i]) * 257u));
            Store16(p + 4, uint16_t(RedOf(in[i]) * 257u));
        }
        break;
    case PixelFormat64bppARGB:
    case PixelFormat64bppPARGB:
        for (int32_t i = 0; i < count; ++i) {
            // Premultiplied at 8 bits first and then widened by 257, so 255 becomes 65535 and 128
            // becomes 32896.
            const ARGB c = view.format == PixelFormat64bppPARGB ? Premultiply(in[i]) : in[i];
            uint8_t* p = row + 8 * (x + i);
            Store16(p, uint16_t(BlueOf(c) * 257u));
            Store16(p + 2, uint16_t(GreenOf(c) * 257u));
            Store16(p + 4, uint16_t(RedOf(c) * 257u));
            Store16(p + 6, uint16_t(AlphaOf(c) * 257u));
        }
        break;
    default:
        break;
    }
}

// Works through the row in pieces so that the pixels below fit a fixed stack buffer; 600 pixels go
// as 256, 256 and 88. Each piece decides alone whether it must be blended, so one translucent
// colour slows down only its own piece.
void BlendRow(const RasterView& view, int32_t x, int32_t y, int32_t count, const ARGB* in) {
    constexpr int32_t kChunk = 256;
    ARGB below[kChunk];
    for (int32_t start = 0; start < count; start += kChunk) {
        const int32_t n = std::min(kChunk, count - start);
        ARGB all = 0xFFFFFFFFu; // the colours ANDed together: alpha 255 when every one is opaque
        for (int32_t i = 0; i < n; ++i) all &= in[start + i];
        // Opaque colours replace what is below, just as SourceOver would, so reading the old
        // pixels can be skipped.
        if (AlphaOf(all) == 255) {
            WriteRow(view, x + start, y, n, in + start);
            continue;
        }
        ReadRow(view, x + start, y, n, below);
        for (int32_t i = 0; i < n; ++i) below[i] = SourceOver(in[start + i], below[i]);
        WriteRow(view, x + start, y, n, below);
    }
}

// Blends two straight-alpha colours and returns straight alpha. Half-transparent red (alpha 128)
// over opaque black has dw = 255 * 127 = 32385 and outA255 = 65025, which gives red 128 and alpha
// 255. An opaque target always stays opaque.
ARGB SourceOver(ARGB source, ARGB target) {
    const uint32_t sa = AlphaOf(source);
    if (sa == 255) return source;
    // Besides saving work, this keeps outA255 above zero for the division below.
    if (sa == 0) return target;
    const uint32_t da = AlphaOf(target);
    // Destination weight in 1/65025 steps: da * (255 - sa).
    const uint32_t dw = da * (255 - sa);
    const uint32_t outA255 = sa * 255 + dw; // alpha times 255
    auto channel = [&](uint8_t s, uint8_t d) {
        // At most 255 * 65025, about 16.6 million, so 32 bits hold the sum.
        const uint32_t num = uint32_t(s) * sa * 255 + uint32_t(d) * dw;
        return uint8_t((num + outA255 / 2) / outA255);
    };
    const uint8_t outA = uint8_t((outA255 + 127) / 255);
    return MakeARGB(outA, channel(RedOf(source), RedOf(target)), channel(GreenOf(source), GreenOf(target)),
                    channel(BlueOf(source), BlueOf(target)));
}

uint8_t NearestPaletteIndex(const ARGB* palette, int32_t count, ARGB colour) {
    // Without a palette the answer is index 0, so callers get a usable number but no sign of
    // failure.
    if (!palette || count <= 0) return 0;
    uint32_t best = UINT32_MAX;
    int32_t bestIndex = 0;
    // Stops at 256 entries because the result has to fit one byte.
    for (int32_t i = 0; i < count && i < 256; ++i) {
        const int32_t dr = int32_t(RedOf(palette[i])) - RedOf(colour);
        const int32_t dg = int32_t(GreenOf(palette[i])) - GreenOf(colour);
        const int32_t db = int32_t(BlueOf(palette[i])) - BlueOf(colour);
        const uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
        // The strict comparison leaves ties to the lowest index, so duplicate palette colours
        // always resolve to the first of them.
        if (d < best) {
            best = d;
            bestIndex = i;
            if (d == 0) break;
        }
    }
    return uint8_t(bestIndex);
}

ARGB Premultiply(ARGB colour) {
    const uint32_t a = AlphaOf(colour);
    if (a == 255) return colour;
    // Rounds to nearest: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100. Unpremultiply
    // turns that 100 into 199, so a round trip may lose a step.
    auto mul = [a](uint8_t c) { return uint8_t((c * a + 127) / 255); };
    return MakeARGB(uint8_t(a), mul(RedOf(colour)), mul(GreenOf(colour)), mul(BlueOf(colour)));
}

ARGB Unpremultiply(ARGB colour) {
    const uint32_t a = AlphaOf(colour);
    if (a == 255) return colour;
    // Avoids dividing by zero; whatever colour a fully transparent pixel carried comes back as 0.
    if (a == 0) return 0;
    // The cap matters for stored channels larger than their alpha: 200 at alpha 100 would come to
    // 510 and wrap in a byte.
    auto div = [a](uint8_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255u + a / 2) / a)); };
    return MakeARGB(uint8_t(a), div(RedOf(colour)), div(GreenOf(colour)), div(BlueOf(colour)));
}

} // namespace detail
} // namespace gdiplus

namespace gdiplus::detail {

// Cuts the clip to the view: X = -10 with Width = 30 leaves columns 0 to 19. An empty overlap
// gives an empty rectangle, and a negative size counts as zero.
Rect ClipInside(const RasterView& view, bool clipped, const Rect& clip) {
    if (!clipped) return Rect{0, 0, view.width, view.height};
    const int64_t x0 = std::max<int64_t>(clip.X, 0), y0 = std::max<int64_t>(clip.Y, 0);
    // The right and bottom edges are added in 64 bits, since X + Width can pass the 32-bit range.
    const int64_t x1 = std::min<int64_t>(int64_t(clip.X) + std::max(clip.Width, 0), view.width);
    const int64_t y1 = std::min<int64_t>(int64_t(clip.Y) + std::max(clip.Height, 0), view.height);
    if (x0 >= x1 || y0 >= y1) return Rect{};
    return Rect{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

ClipKeeper::ClipKeeper(const RasterView& view, bool clipped, const Rect& clip) : view_(view) {
    if (!clipped || !view.scan0) return;
    const Rect inside = ClipInside(view, clipped, clip);
    if (inside.Width <= 0 || inside.Height <= 0) {
        // With no pixel inside the clip nothing is saved; active_ stays false, so the destructor
        // writes nothing back.
        nothing_ = true;
        return;
    }
    left_ = inside.X, top_ = inside.Y, right_ = inside.X + inside.Width, bottom_ = inside.Y + inside.Height;
    // A clip covering the whole view has no pixels outside it, so the copy is skipped.
    if (left_ == 0 && top_ == 0 && right_ == view.width && bottom_ == view.height) return;
    active_ = true;
    // Must run after the four edges are set, as Walk reads them to find what lies outside.
    Walk(true);
}

ClipKeeper::~ClipKeeper() {
    // Writes through the view, so the pixel memory has to stay valid, with the same layout, until
    // this object is gone.
    if (active_) Walk(false);
}

// Visits the pixels outside the clip row by row, in runs, saving or restoring their bytes (their
// indexes for formats below 8 bits, whose bytes hold pixels on both sides of an edge).
void ClipKeeper::Walk(bool save) {
    const int32_t bits = GetPixelFormatSize(view_.format);
    // Reading position in kept_. There are no markers between runs, so saving and restoring must
    // visit the same runs in the same order.
    size_t at = 0;
    auto run = [&](int32_t y, int32_t x0, int32_t x1) {
        if (x0 >= x1) return;
        if (bits < 8) {
            for (int32_t x = x0; x < x1; ++x) {
                // Each index takes a whole byte in kept_, even for formats that pack several into
                // one.
                if (save)
                    kept_.push_back(ReadIndex(view_, x, y));
                else
                    WriteIndex(view_, x, y, kept_[at++]);
            }
            return;
        }
        const size_t bytes = size_t(bits / 8);
        uint8_t* row = view_.Row(y) + size_t(x0) * bytes;
        const size_t n = size_t(x1 - x0) * bytes;
        if (save) {
            kept_.insert(kept_.end(), row, row + n);
        } else {
            std::memcpy(row, kept_.data() + at, n);
            at += n;
        }
    };
    for (int32_t y = 0; y < view_.height; ++y) {
        // Rows above or below the clip are kept whole, the others only left and right of it: in a
        // view 10 wide with a clip over columns 3 to 6, the runs are 0 to 2 and 7 to 9.
        if (y < top_ || y >= bottom_) {
            run(y, 0, view_.width);
        } else {
            run(y, 0, left_);
            run(y, right_, view_.width);
        }
    }
}

} // namespace gdiplus::detail
