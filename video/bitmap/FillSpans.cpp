// The fill-span routines as one pixel loop per family, format and weight plane: integer arithmetic on
// widened bytes, divisions rounding down; 16-bit colour weights are stored without a limit, as a
// second opaque layer over the same pixel stores 8192.
#include "video/bitmap/FillSpans.h"

#include <algorithm>

#include "video/bitmap/bmp_image.h"

namespace zephrel {

namespace {

// Four ways of writing a row share one template, FillSpan, which family, format and weight plane
// specialise at compile time. The Choose functions turn run-time format codes into table entries,
// and each wrapper in those tables fits FillSpan to one function-pointer type. Blend takes its
// pixels from a rendered row, the other families from one flat colour; Blend and Edge also read
// coverage per pixel. Where a weight plane exists, Blend, Edge and Mix average old and new pixel
// by their weights and store the grown weight for the next layer.
enum class Family { Blend, Edge, Mix, Fill };
enum class Plane { None, Weight8, Weight16 };

// Plane::None must be dealt with before the call, because it would fall through to the 16-bit
// read.
uint32_t ReadWeight(const uint8_t* weight, Plane plane, int32_t x) {
    if (plane == Plane::Weight8) return weight[x];
    return uint32_t(weight[2 * x] | weight[2 * x + 1] << 8);
}
void WriteWeight(uint8_t* weight, Plane plane, int32_t x, uint32_t value) {
    if (plane == Plane::Weight8) {
        weight[x] = uint8_t(value);
    } else {
        weight[2 * x] = uint8_t(value);
        weight[2 * x + 1] = uint8_t(value >> 8);
    }
}

// The bytes a pixel owns and the colour's byte for each: four of a 32-bit pixel; Y, U and V of an
// even YUY2 pixel, Y alone of an odd one.
struct PixelBytes {
    int count;
    // Offsets count from the start of the row, not from the pixel, and only the first count
    // entries mean anything.
    int32_t offset[4];
    uint32_t colour[4];
};
template <int32_t Format> PixelBytes BytesOf(int32_t x, uint32_t colour) {
    if constexpr (Format == kFormatRgbq) {
        return {4,
                {4 * x, 4 * x + 1, 4 * x + 2, 4 * x + 3},
                {colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, colour >> 24}};
    } else {
        // Pixel 3 owns byte 6 alone, while pixel 2 owns bytes 4, 5 and 7. A span ending on an even
        // pixel therefore needs a row that holds the whole pair.
        if (x % 2 != 0) return {1, {2 * x, 0, 0, 0}, {colour >> 16 & 0xFF, 0, 0, 0}};
        return {
            3, {2 * x, 2 * x + 1, 2 * x + 3, 0}, {colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF, 0}};
    }
}

// Pointers a family does not read may be null: temp outside Blend, coverage for Mix and Fill,
// weight with Plane::None. A range with last below first writes nothing.
template <int32_t Format, Plane Kind, Family F>
void FillSpan(uint8_t* dst, uint8_t* weight, const uint8_t* temp, const uint16_t* coverage, uint32_t colour,
              uint32_t opacity, int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; ++x) {
        const PixelBytes bytes = BytesOf<Format>(x, colour);
        const uint32_t c = F == Family::Blend || F == Family::Edge ? coverage[x] : 4096;
        const auto value = [&](int i) {
            return F == Family::Blend ? uint32_t(temp[bytes.offset[i]]) : bytes.colour[i];
        };
        if constexpr (Kind == Plane::None) {
            for (int i = 0; i < bytes.count; ++i) {
                uint8_t& d = dst[bytes.offset[i]];
                const uint32_t n = value(i);
                if constexpr (F == Family::Blend) {
                    // With n 200, d 100 and c 1024 this is (204800 + 307200) >> 12 = 125. Coverage
                    // above 4096 would wrap the unsigned difference.
                    d = uint8_t((n * c + d * (4096 - c)) >> 12);
                } else if constexpr (F == Family::Edge) {
                    const uint32_t a = (c * opacity) >> 12;
                    d = uint8_t((d * (4096 - a) + n * a) >> 12);
                } else if constexpr (F == Family::Mix) {
                    d = uint8_t((d * (4096 - opacity) + n * opacity) >> 12);
                } else {
                    d = uint8_t(n);
                }
            }
            continue;
        }
        // An opaque fill replaces the pixel whatever its weight was, so the old weight is not
        // read.
        if constexpr (F == Family::Fill) {
            for (int i = 0; i < bytes.count; ++i) dst[bytes.offset[i]] = uint8_t(value(i));
            WriteWeight(weight, Kind, x, Kind == Plane::Weight8 ? kFullWeight8 : kFullWeight16);
            continue;
        }
        // The new pixel's weight a and the stored one, in the unit the mix divides in.
        const uint32_t w = ReadWeight(weight, Kind, x);
        // Both weights must be in one unit before they are added. Blend works in 4096ths and
        // scales an 8-bit weight up by 32; Edge and Mix bring a down to the plane's unit instead,
        // where full coverage at full opacity gives 2^24 >> 17 = 128.
        uint32_t a = 0, stored = 0, mixWeight = w;
        if constexpr (F == Family::Blend) {
            a = c;
            if constexpr (Kind == Plane::Weight8) mixWeight = 32 * w;
        } else if constexpr (F == Family::Edge) {
            a = Kind == Plane::Weight8 ? (c * opacity) >> 17 : (c * opacity) >> 12;
        } else {
            a = Kind == Plane::Weight8 ? opacity >> 5 : opacity;
        }
        const uint32_t s = mixWeight + a;
        // A stored weight of 0 means the pixel holds nothing yet, so the new bytes replace it even
        // when a is 0; this also keeps a zero s out of the division below. In an 8-bit plane a
        // first coverage below 32 is stored as 0, and the next layer starts afresh.
        if (w == 0) {
            stored = F == Family::Blend && Kind == Plane::Weight8 ? c >> 5 : a;
        } else if constexpr (F == Family::Blend) {
            stored = Kind == Plane::Weight8 ? std::min<uint32_t>(s, 4096) >> 5 : std::min<uint32_t>(s, 4096);
        } else {
            stored = Kind == Plane::Weight8 ? std::min<uint32_t>(s, kFullWeight8) : s;
        }
        for (int i = 0; i < bytes.count; ++i) {
            uint8_t& d = dst[bytes.offset[i]];
            // An 8-bit weight of 64 blended at coverage 2048 gives mixWeight 2048 and s 4096, so
            // old 100 and new 200 become 150.
            d = uint8_t(w == 0 ? value(i) : (d * mixWeight + value(i) * a) / s);
        }
        WriteWeight(weight, Kind, x, stored);
    }
}

template <int32_t Format, Plane Kind>
void BlendSpan(uint8_t* dst, uint8_t* weight, const uint8_t* temp, const uint16_t* coverage, int32_t first,
               int32_t last) {
    // Blend never looks at colour or opacity, hence the two zeros.
    FillSpan<Format, Kind, Family::Blend>(dst, weight, temp, coverage, 0, 0, first, last);
}
template <int32_t Format, Plane Kind>
void EdgeSpan(uint8_t* dst, uint8_t* weight, uint32_t colour, int32_t opacity, int32_t first, int32_t last,
              const uint16_t* coverage) {
    FillSpan<Format, Kind, Family::Edge>(dst, weight, nullptr, coverage, colour, uint32_t(opacity), first,
                                         last);
}
template <int32_t Format, Plane Kind, Family F>
void InteriorSpan(uint8_t* dst, uint8_t* weight, uint32_t colour, int32_t opacity, int32_t first,
                  int32_t last) {
    // The null coverage is acceptable only because F is Mix or Fill here.
    FillSpan<Format, Kind, F>(dst, weight, nullptr, nullptr, colour, uint32_t(opacity), first, last);
}

// A 16-bit weight plane mapped onto another: the rendered weight, scaled by coverage, is added and
// limited to full.
void AccumulateWeights(uint8_t* dst, uint8_t*, const uint8_t* temp, const uint16_t* coverage, int32_t first,
                       int32_t last) {
    for (int32_t x = first; x <= last; ++x) {
        const uint32_t d = ReadWeight(dst, Plane::Weight16, x);
        const uint32_t t = ReadWeight(temp, Plane::Weight16, x);
        // From d 3000, a rendered 4096 at coverage 2048 adds 2048, and the sum 5048 is limited to
        // 4096.
        WriteWeight(dst, Plane::Weight16, x, std::min<uint32_t>(4096, d + ((t * coverage[x]) >> 12)));
    }
}

// The result is a column of the tables below; -1 marks a format without routines and must be
// tested before indexing.
int PlaneIndex(int32_t weightFormat) {
    return weightFormat < 0                  ? 0
           : weightFormat == kFormatWeight8  ? 1
           : weightFormat == kFormatWeight16 ? 2
                                             : -1;
}

// Rows: destination format 0, 1; columns: no plane, 8-bit plane, 16-bit plane.
constexpr EdgeBlend kBlends[2][3] = {
    {&BlendSpan<kFormatYuy2, Plane::None>, &BlendSpan<kFormatYuy2, Plane::Weight8>,
     &BlendSpan<kFormatYuy2, Plane::Weight16>},
    {&BlendSpan<kFormatRgbq, Plane::None>, &BlendSpan<kFormatRgbq, Plane::Weight8>,
     &BlendSpan<kFormatRgbq, Plane::Weight16>},
};
// Laid out as kBlends: the format code itself is the row index, so the row order must follow the
// codes.
constexpr FlatEdge kEdges[2][3] = {
    {&EdgeSpan<kFormatYuy2, Plane::None>, &EdgeSpan<kFormatYuy2, Plane::Weight8>,
     &EdgeSpan<kFormatYuy2, Plane::Weight16>},
    {&EdgeSpan<kFormatRgbq, Plane::None>, &EdgeSpan<kFormatRgbq, Plane::Weight8>,
     &EdgeSpan<kFormatRgbq, Plane::Weight16>},
};
constexpr FlatInterior kFills[2][3] = {
    {&InteriorSpan<kFormatYuy2, Plane::None, Family::Fill>,
     &InteriorSpan<kFormatYuy2, Plane::Weight8, Family::Fill>,
     &InteriorSpan<kFormatYuy2, Plane::Weight16, Family::Fill>},
    {&InteriorSpan<kFormatRgbq, Plane::None, Family::Fill>,
     &InteriorSpan<kFormatRgbq, Plane::Weight8, Family::Fill>,
     &InteriorSpan<kFormatRgbq, Plane::Weight16, Family::Fill>},
};
constexpr FlatInterior kMixes[2][3] = {
    {&InteriorSpan<kFormatYuy2, Plane::None, Family::Mix>,
     &InteriorSpan<kFormatYuy2, Plane::Weight8, Family::Mix>,
     &InteriorSpan<kFormatYuy2, Plane::Weight16, Family::Mix>},
    {&InteriorSpan<kFormatRgbq, Plane::None, Family::Mix>,
     &InteriorSpan<kFormatRgbq, Plane::Weight8, Family::Mix>,
     &InteriorSpan<kFormatRgbq, Plane::Weight16, Family::Mix>},
};

// This check also bounds the row index into the two-row tables.
bool ColourFormat(int32_t format) {
    return format == kFormatYuy2 || format == kFormatRgbq;
}

} // namespace

EdgeBlend ChooseEdgeBlend(int32_t destinationFormat, int32_t weightFormat) {
    // Tested first, so a weight destination gets its routine even with a weightFormat that
    // PlaneIndex rejects.
    if (destinationFormat == kFormatWeight16) return &AccumulateWeights;
    const int plane = PlaneIndex(weightFormat);
    return ColourFormat(destinationFormat) && plane >= 0 ? kBlends[destinationFormat][plane] : nullptr;
}
FlatEdge ChooseFlatEdge(int32_t destinationFormat, int32_t weightFormat) {
    const int plane = PlaneIndex(weightFormat);
    return ColourFormat(destinationFormat) && plane >= 0 ? kEdges[destinationFormat][plane] : nullptr;
}
FlatInterior ChooseFlatInterior(int32_t destinationFormat, int32_t weightFormat, int32_t opacity) {
    const int plane = PlaneIndex(weightFormat);
    if (!ColourFormat(destinationFormat) || plane < 0) return nullptr;
    // Without a plane, mixing at 4096 would give the same bytes as filling. With one it would
    // average with the old pixel, so the fill is a different result and not just a faster one.
    return opacity == 4096 ? kFills[destinationFormat][plane] : kMixes[destinationFormat][plane];
}

} // namespace zephrel
