// Character classes, the turn rules, turned metrics, the placement table and the point turn.
#include "title/fonts/tirrel/VerticalGlyphs.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "title/fonts/tirrel/GlyphOutlines.h"

namespace tirrel {
namespace {

// Two sorted tables, built from .def files and checked at compile time, give each UTF-16 unit its
// class and some codes a placement. The class, with a few fixed code lists, decides whether a
// character is turned in a vertical line. For a turned glyph the rest computes metrics from its
// box, and for its outline a centre, a displacement and the final points. The displacement depends
// on the extent of points already turned without one, so an outline takes two passes through
// VerticalPoint.
struct ClassRun {
    uint16_t first;
    uint16_t value;
};

// A run reaches from its first code to just before the next run's, so only changes of class are
// listed.
constexpr ClassRun kClassRuns[] = {
#define TIRREL_CLASS_RUN(first, value) {first, value},
#include "title/fonts/tirrel/CharClasses.def"
#undef TIRREL_CLASS_RUN
};

struct PlacementRow {
    uint16_t code;
    double a, b; // multiples of W and of H
};

constexpr PlacementRow kPlacements[] = {
#define TIRREL_PLACEMENT(code, a, b) {code, a, b},
#include "title/fonts/tirrel/VerticalPlacement.def"
#undef TIRREL_PLACEMENT
};

// Both searches below need strictly ascending codes, and CharClass also needs a run starting at 0
// so that there is one to step back to.
constexpr bool RunsSorted() {
    for (size_t i = 1; i < std::size(kClassRuns); ++i)
        if (kClassRuns[i - 1].first >= kClassRuns[i].first) return false;
    for (size_t i = 1; i < std::size(kPlacements); ++i)
        if (kPlacements[i - 1].code >= kPlacements[i].code) return false;
    return kClassRuns[0].first == 0;
}
static_assert(RunsSorted(), "the class runs and placements are sorted by code");

constexpr uint16_t kFullWidthSymbols[] = {
    0x00A7, 0x00A8, 0x00B0, 0x00B1, 0x00B4, 0x00B6, 0x00D7, 0x00F7, 0x0401, 0x0451, 0x2010, 0x2018, 0x2019,
    0x201C, 0x201D, 0x2020, 0x2021, 0x2025, 0x2026, 0x2030, 0x2032, 0x2033, 0x203B, 0x203E, 0x2103, 0x2109,
    0x2113, 0x2116, 0x2121, 0x212B, 0x2282, 0x2283, 0x2286, 0x2287, 0x22A5, 0x22BF, 0x2312};
constexpr uint16_t kFullWidthRanges[][2] = {
    {0x0391, 0x03C9}, {0x0410, 0x044F}, {0x2153, 0x2183}, {0x2190, 0x21F3}, {0x2200, 0x227F},
    {0x2460, 0x24EA}, {0x2500, 0x26FF}, {0x2700, 0x27BF}, {0x3200, 0x33FF}, {0xE000, 0xEFFF}};
// Control codes below 32 that are not friendly by the first rule (0xFFFC and 0xFFFD are never below 32).
constexpr uint32_t kUnfriendlyControls[] = {7, 8, 9, 10, 13, 22, 23, 24, 25, 26};

// 16.16 fixed point to a fraction: 32768 gives 0.5.
double Em(int32_t fixed) {
    return fixed / 65536.0;
}

uint16_t Category(uint16_t value) {
    return (value >> 8) & 0xF;
}

} // namespace

uint16_t CharClass(uint32_t code) {
    if (code > 0xFFFF) return 0;
    // Finds the first run starting after the code; the one before it covers the code. With runs
    // starting at 0x20 and 0x30, code 0x25 finds 0x30 and steps back to 0x20.
    const ClassRun* next = std::upper_bound(std::begin(kClassRuns), std::end(kClassRuns), code,
                                            [](uint32_t c, const ClassRun& run) { return c < run.first; });
    return std::prev(next)->value;
}

bool IsFullWidthSymbol(uint32_t code) {
    if (std::find(std::begin(kFullWidthSymbols), std::end(kFullWidthSymbols), code) !=
        std::end(kFullWidthSymbols))
        return true;
    for (const auto& range : kFullWidthRanges)
        if (range[0] <= code && code <= range[1]) return true;
    return false;
}

bool IsVerticalFriendly(uint32_t code) {
    if (code < 32 && std::find(std::begin(kUnfriendlyControls), std::end(kUnfriendlyControls), code) ==
                         std::end(kUnfriendlyControls))
        return true;
    if (code == 32) return true;
    const uint16_t value = CharClass(code);
    if ((value & kClassWide) == 0) {
        // The mask keeps category and subcategory: 0x501 is category 5, subcategory 1. These
        // refusals apply only to characters that aren't wide, and must precede the acceptances
        // below.
        const uint16_t kind = value & 0xF0F;
        if (kind == 0x501 || kind == 0x502) return false;
        if ((0x30 <= code && code <= 0x39) || (0xFF10 <= code && code <= 0xFF19)) return false;
        if (code == 0x00AD || code == 0x200B || code == 0xFEFF || code == 7 || code == 0xFFFD) return false;
    }
    // Code 0x1A gets this far because the control list keeps it out of the first rule; 0x18 and
    // 0x19 are likewise accepted only at the end.
    if (Category(value) == 3 || (value & kClassWide) != 0 || code == 0x1A) return true;
    if ((value & kClassNarrow) != 0 && Category(value) == 5 && (value & 0xF) == 10) return true;
    if (0xFE30 <= code && code <= 0xFE44) return true;
    return code == 0xFFFC || code == 0x18 || code == 0x19;
}

bool IsRotatedInVertical(uint32_t code, uint32_t writingScript, bool check) {
    const uint16_t value = CharClass(code);
    if ((value & (kClassWide | kClassNarrow)) != 0) return true;
    if (check && !IsVerticalFriendly(code)) return true;
    return writingScript == 1 && IsFullWidthSymbol(code);
}

PointD RotateAboutCentre(double x, double y, double cx, double cy, double angle) {
    // The factor is pi / 180. At 90 degrees (3, 1) about (1, 1) goes to (1, 3), up to rounding.
    const double r = angle * 0.017453292519943334, c = std::cos(r), s = std::sin(r);
    return {c * x - s * y + (1 - c) * cx + s * cy, (1 - c) * cy + s * x + c * y - s * cx};
}

PointD VerticalPlacement(uint32_t code, int32_t width, int32_t height) {
    const PlacementRow* found =
        std::lower_bound(std::begin(kPlacements), std::end(kPlacements), code,
                         [](const PlacementRow& row, uint32_t c) { return row.code < c; });
    // The search gives the first row not below the code, so an unlisted code finds a later row or
    // the end and must be rejected.
    if (found == std::end(kPlacements) || found->code != code) return {};
    return {found->a * width, found->b * height};
}

GlyphMetrics TurnedGlyphMetrics(const RawGlyphMetrics& raw, int32_t unitsPerEm, bool fixedDash) {
    const double upem = unitsPerEm;
    // The sign change turns y upwards; 64 bits keep it and the differences below from overflowing.
    const int64_t b1 = -int64_t{raw.b1}, b3 = -int64_t{raw.b3};
    const double gx = (Em(raw.b0) + (int64_t{raw.b2} - raw.b0) / 65536.0 / 2) * upem;
    const double gy = (b1 / 65536.0 + (b3 - b1) / 65536.0 / 2) * upem;
    const PointD p0{Em(raw.b0) * upem, b1 / 65536.0 * upem}, p1{Em(raw.b2) * upem, b3 / 65536.0 * upem};
    const PointD q0 = RotateAboutCentre(p0.x, p0.y, gx, gy, 90),
                 q1 = RotateAboutCentre(p1.x, p1.y, gx, gy, 90);
    const int32_t across = TruncToInt32(q1.x - q0.x);
    int32_t width = across, height = TruncToInt32(q1.y - q0.y);
    // An empty extent falls back to the glyph's advance on the other axis. The value in across
    // stays 0 and still becomes the advance.
    if (width == 0) width = TruncToInt32(Em(raw.ay) * upem);
    if (height == 0) height = TruncToInt32(Em(raw.ax) * upem);
    GlyphMetrics metrics;
    // Doubling in unsigned arithmetic wraps rather than overflowing a signed value. A box 500 wide
    // and 1000 high turns to about 1000 by 500 and is stored as about 2000 by 1000.
    metrics.width = static_cast<int32_t>(static_cast<uint32_t>(width) * 2u);
    metrics.height = static_cast<int32_t>(static_cast<uint32_t>(height) * 2u);
    metrics.left = TruncToInt32(q0.x);
    metrics.rise = TruncToInt32(2 * p0.y);
    metrics.advance = static_cast<int16_t>(static_cast<uint16_t>(across));
    metrics.sixth =
        static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(metrics.height) + uint32_t(raw.e2)));
    // Replaces all but rise, and takes left from the box before the turn.
    if (fixedDash) {
        metrics.left = TruncToInt32(p0.x);
        metrics.width = metrics.height = 1500;
        metrics.advance = metrics.sixth = 1501;
    }
    return metrics;
}

PointD TurnCentre(const int32_t emBox[4], int32_t unitsPerEm) {
    // The y terms are negated because the em box has y upwards: with 1000 units per em, a box from
    // (0, -0.25) to (1, 0.75) gives (500, -250).
    return {(Em(emBox[2]) + Em(emBox[0])) / 2 * unitsPerEm, (-Em(emBox[3]) - Em(emBox[1])) / 2 * unitsPerEm};
}

PointD TurnDisplacement(uint32_t code, const int32_t emBox[4], int32_t unitsPerEm, double minY, double maxY) {
    const double wide = 0.8 * (Em(emBox[2]) - Em(emBox[0])) * unitsPerEm;
    const int32_t w = TruncToInt32(wide), h = TruncToInt32(0.25 * (Em(emBox[3]) - Em(emBox[1])) * unitsPerEm);
    const PointD placed = VerticalPlacement(code, w, h);
    // The second term centres the span on wide / 2: with wide 800, no placement and points from
    // -700 to -100, it is 400 + 400 = 800, moving them to 100 to 700. The placement's axes are
    // swapped, as the glyph is turned.
    return {placed.y, wide / 2 + placed.x - (minY + (maxY - minY) / 2)};
}

OutlinePoint VerticalPoint(int32_t x, int32_t y, int32_t unitsPerEm, PointD centre, PointD displacement) {
    const double u = Em(x) * unitsPerEm, v = -Em(y) * unitsPerEm;
    // This is RotateAboutCentre at 90 degrees with cosine 0 and sine 1 put in exactly. About (500,
    // -250), the point u 250, v -500 goes to (750, -500) before displacement.
    return {RoundTo16_16(centre.x + centre.y - v + displacement.x),
            RoundTo16_16(centre.y - centre.x + u + displacement.y)};
}

} // namespace tirrel
