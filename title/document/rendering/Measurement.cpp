// Character measurement and the line layout cache.
#include "title/document/rendering/Measurement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "title/document/model/Fonts.h"
#include "title/document/rendering/CharacterClasses.h"
#include "title/document/rendering/GraphicPaths.h"

namespace restrel {

namespace {

constexpr double kDegrees = 0.01745328888888889;
constexpr double kLineEnd = std::numeric_limits<double>::max();

// The characters before the terminator.
uint32_t MeasuredCount(const TE_RECORD& line) {
    return line.characters.empty() ? 0 : uint32_t(line.characters.size() - 1);
}

void BuildSegments(const TE_RECORD& line, uint32_t count, std::vector<TabSegment>& segments) {
    TabSegment current;
    bool sawPoint = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t code = line.characters[i].code;
        if (current.count == 0) current.first = i;
        current.last = i;
        ++current.count;
        if (code == '.' && !sawPoint) {
            sawPoint = true;
            current.beforeDecimalPoint = current.count - 1;
        }
        if (!sawPoint) current.beforeDecimalPoint = current.count;
        if (code == 9) {
            segments.push_back(current);
            current = TabSegment{};
            sawPoint = false;
        }
    }
    if (current.count > 0) segments.push_back(current);
}

void PlaceSegments(LayoutRecord& layout, const TE_RECORD& line, MeasuredLine& cache) {
    if (cache.segments.empty()) return;
    const TextChain* chain = FindChain(layout, line.chainKey);
    const TextChain plain;
    const TextChain& c = chain ? *chain : plain;
    const double startOffset = 0.0;
    std::vector<TabStop> stops = c.tabs;
    if (line.verticalText)
        for (TabStop& stop : stops) stop.tabPos *= layout.pSCREENAR;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop& a, const TabStop& b) { return a.tabPos < b.tabPos; });
    stops.insert(stops.begin(), TabStop{0, startOffset});
    std::vector<TabRun> runs;
    for (const TabSegment& s : cache.segments) {
        const double from = cache.extents[s.first].first;
        TabRun run;
        run.width = cache.extents[s.last].second - from;
        run.widthToDecimal =
            s.beforeDecimalPoint == 0 ? 0.0 : cache.extents[s.first + s.beforeDecimalPoint - 1].second - from;
        runs.push_back(run);
    }
    TabDefaults defaults;
    defaults.implicitSpacing = defaults.firstImplicit = c.implicitTabSpacing;
    defaults.implicitType = c.implicitTabType;
    defaults.minimumGapOn = c.tabModeStyle == 1;
    PlaceTabbedRuns(stops, runs, startOffset, kLineEnd, defaults);
    for (size_t i = 0; i < runs.size(); ++i) cache.segments[i].offset = runs[i].start - startOffset;
}

const TabSegment* SegmentOf(const MeasuredLine& cache, uint32_t index) {
    for (const TabSegment& s : cache.segments)
        if (s.first <= index && index <= s.last) return &s;
    return nullptr;
}

double PlacedX(const MeasuredLine& cache, uint32_t index, bool end) {
    const uint32_t count = uint32_t(cache.extents.size());
    if (count == 0) return 0.0;
    if (index >= count) {
        index = count - 1;
        end = true;
    }
    const TabSegment* segment = SegmentOf(cache, index);
    if (!segment) return 0.0;
    const auto& [start, stop] = cache.extents[index];
    return (end ? stop : start) + segment->offset - cache.extents[segment->first].first;
}

void Build(LayoutRecord& layout, TE_RECORD& line, MeasuredLine& cache) {
    cache.extents.clear();
    cache.midpoints.clear();
    cache.segments.clear();
    const uint32_t count = MeasuredCount(line);
    BuildSegments(line, count, cache.segments);
    double x = 0.0;
    PairKerningReader kerning(layout, line.verticalText != 0);
    // On a path each character keeps clear of the one before.
    const bool onPath = line.enclosingType == kSplineText;
    LineTrace::Pathv path;
    if (onPath) TracePathOfLine(layout, line, path);
    PathQuad previous;
    bool havePrevious = false;
    for (uint32_t i = 0; i < count; ++i) {
        const TextCharacter& c = line.characters[i];
        const double width = c.advance - c.advanceAdjustment;
        if (onPath) {
            const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
            x += SpacingOnPath(path.flattened, x, width, td ? td->txHeight : 0.0, layout.pSCREENAR, previous,
                               havePrevious);
        }
        cache.extents.emplace_back(x, x + width);
        x += width + kerning(c, line.characters[i + 1]);
    }
    // Then each character moves right by the tracking and trailing kerning of those before it and the
    // leading kerning of those up to it.
    double before = 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        const TextCharacter& c = line.characters[i];
        const double shift = before + c.kerning;
        cache.extents[i].first += shift;
        cache.extents[i].second += shift;
        before = shift + c.advanceAdjustment + c.postKerning;
    }
    PlaceSegments(layout, line, cache);
    for (uint32_t i = 0; i < count; ++i)
        cache.midpoints.push_back({i, (PlacedX(cache, i, false) + PlacedX(cache, i, true)) / 2.0});
    auto byX = [](const Midpoint& a, const Midpoint& b) { return a.x < b.x; };
    if (!std::is_sorted(cache.midpoints.begin(), cache.midpoints.end(), byX))
        std::stable_sort(cache.midpoints.begin(), cache.midpoints.end(), byX);
    cache.midpoints.push_back({count, kLineEnd});
    for (CachedBox& box : line.boxes) box.valid = 0;
    cache.stale = false;
}

} // namespace

void TracePathOfLine(LayoutRecord& layout, TE_RECORD& line, LineTrace::Pathv& path) {
    ControlPathFrame frame;
    frame.open = true;
    frame.height = 1.0;
    frame.aspect = layout.pSCREENAR;
    TraceControlPointPath(path, line.controlPoints, frame);
}

std::vector<PathPlacement> PlaceCharactersOnPath(LayoutRecord& layout, TE_RECORD& line) {
    std::vector<PathPlacement> placed;
    LineTrace::Pathv path;
    TracePathOfLine(layout, line, path);
    const uint32_t count = MeasuredCount(line);
    for (uint32_t i = 0; i < count; ++i) {
        const TextCharacter& c = line.characters[i];
        const double centre = CharacterX(layout, line, i, false) + (c.advance - c.advanceAdjustment) / 2.0;
        LineTrace::Point point, normal;
        if (!LineTrace::PointAtLength(path.flattened, centre, point, normal)) break; // past the path's end
        const double turn = std::atan2(normal.y, normal.x) - 1.570796;
        placed.push_back({i, {point.x, point.y}, -turn * 57.29579143313326});
    }
    return placed;
}

void MeasureCharacter(LayoutRecord& layout, TextCharacter& c, const TextDescriptionRecord& td,
                      bool vertical) {
    if (c.code == 9) {
        c = TextCharacter(c.code, c.style, c.textDescription);
        return;
    }
    FontUnitScales scale = GetFontUnitScales(layout, td);
    uint16_t code = c.code;
    if (td.txSCapsOn && td.txSCaps > 0.0) {
        // Small capitals: a lower-case letter is measured as its capital at the small-capital size.
        const uint16_t upper = UpperCaseCode(code);
        if (upper != code) {
            code = upper;
            scale.x *= td.txSCaps * 0.01;
            scale.y *= td.txSCaps * 0.01;
        }
    }
    CharacterMetrics m;
    static_cast<void>(GetCharacterMetrics(layout, code, m));
    const double slant = vertical ? 0.0 : td.txSlant * kDegrees;
    const double ascentLine = layout.state ? double(layout.state->fontAscent) : 0.0;
    double slantOffset = 0.0;
    if (std::fabs(slant) >= 0.001)
        slantOffset = std::tan(slant) * (slant < 0.0 ? ascentLine - m.top : ascentLine - m.bottom);
    c.leftOffset = (slantOffset + m.leftBearing) * scale.x;
    c.ascent = (ascentLine - m.top) * scale.y;
    c.glyphHeight = double(m.bottom - m.top) * scale.y;
    const double inkWidth = (double(m.bottom - m.top) + 1.0) * std::tan(std::fabs(slant)) + m.inkWidth;
    c.glyphWidth = m.inkWidth != 0 && inkWidth > 0.0 ? scale.x * inkWidth : 0.0;
    // The engine's advance meets the layout's units in integer steps.
    const double d = double(int32_t(m.advance) * 25 / 96) * scale.x;
    c.verticalShift = 0.0;
    if (vertical && td.txHeight != 0.0 && td.txWidth != 0.0) {
        const double tdSlant = td.txSlant * kDegrees;
        const double q = std::tan(std::fabs(tdSlant)) / (td.txWidth / td.txHeight);
        const double aspect = layout.pSCREENAR;
        c.glyphHeight += q * c.glyphWidth / aspect;
        c.ascent += tdSlant >= 0.0 ? q * (d - c.leftOffset) / aspect
                                   : -q * (d - (c.glyphWidth + c.leftOffset)) / aspect;
        c.verticalShift = -(tdSlant > 0.0 ? 1.0 : tdSlant < 0.0 ? -1.0 : 0.0) * q / aspect * d;
    }
    const double tracking = td.txKern * 0.01 * scale.x * 2048.0;
    if (tracking > -d) {
        c.advanceAdjustment = tracking;
        c.advance = d + tracking;
        if (!(c.advance > 0.0)) c.advance = c.code == 0 ? 0.0 : kLeastAdvance;
    } else {
        c.advanceAdjustment = kLeastAdvance - d;
        c.advance = kLeastAdvance;
    }
}

bool RemeasureTextObject(LayoutRecord& layout, TE_RECORD& line) {
    if ((line.remeasure & ~16u) == 0) {
        line.remeasure = 0;
        return false;
    }
    const bool vertical = line.verticalText != 0;
    const TextDescriptionRecord* td = nullptr;
    uint32_t current = 0;
    bool first = true;
    for (TextCharacter& c : line.characters) {
        if (c.code == 0) continue;
        if (first || c.textDescription != current) {
            current = c.textDescription;
            first = false;
            td = layout.tables.textDescriptions.Find(current);
            static_cast<void>(OpenLayoutFont(layout, td, vertical));
        }
        if (td) MeasureCharacter(layout, c, *td, vertical);
    }
    line.remeasure = 0;
    for (CachedBox& box : line.boxes) box.valid = 0;
    MarkLineLayoutStale(line);
    return true;
}

MeasuredLine& LineLayout(LayoutRecord& layout, TE_RECORD& line) {
    auto* cache = dynamic_cast<MeasuredLine*>(line.lineLayout.get());
    if (!cache) {
        line.lineLayout = std::make_unique<MeasuredLine>();
        cache = static_cast<MeasuredLine*>(line.lineLayout.get());
    }
    if (cache->stale) Build(layout, line, *cache);
    return *cache;
}

void MarkLineLayoutStale(TE_RECORD& line) {
    if (auto* cache = dynamic_cast<MeasuredLine*>(line.lineLayout.get())) cache->stale = true;
}

double CharacterX(LayoutRecord& layout, TE_RECORD& line, uint32_t index, bool end) {
    return PlacedX(LineLayout(layout, line), index, end);
}

uint32_t CharacterIndexAt(LayoutRecord& layout, TE_RECORD& line, double x) {
    const std::vector<Midpoint>& midpoints = LineLayout(layout, line).midpoints;
    auto at = std::lower_bound(midpoints.begin(), midpoints.end(), x,
                               [](const Midpoint& m, double value) { return m.x < value; });
    if (at == midpoints.end()) return midpoints.empty() ? 0 : midpoints.back().index;
    return at->index;
}

} // namespace restrel
