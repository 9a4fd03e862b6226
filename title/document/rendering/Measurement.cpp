// Character measurement and the line layout cache.
#include "title/document/rendering/Measurement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "title/document/model/Fonts.h"
#include "title/document/model/References.h"
#include "title/document/rendering/Boxes.h"
#include "title/document/rendering/CharacterClasses.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/LogoImages.h"

namespace restrel {

namespace {

// Measures characters from font metrics or logo images and keeps, for each line, a cache of where
// its characters stand. RemeasureTextObject refreshes the character measures and marks the cache
// stale; LineLayout or RefreshLineLayout then rebuilds it through Build, which sets extents, tab
// segments and midpoints in that order, each step using the one before. CharacterX and
// CharacterIndexAt read the result. The cache state steers this: stale is rebuilt on demand,
// current is used as it is, and scaled holds stretched copies of saved positions.
// EnterScaledLineLayout must come before ScaleLineLayout, which does nothing in the other states.
constexpr double kLineEnd = std::numeric_limits<double>::max();

// Splits the characters into segments that each include the tab ending them. For "ab", a tab and
// "1.5", the first has 3 characters, all counted as before the decimal point, and the second has 3
// with 1 before it. A line ending in a tab gets no empty segment after it.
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
    const TextChain* chain = FindChainOfObject(layout, line.chainKey);
    const TextChain plain;
    const TextChain& c = chain ? *chain : plain;
    const double startOffset = 0.0;
    // A copy, since the positions are scaled and sorted here while the chain's own tabs must stay
    // as they are.
    std::vector<TabStop> stops = c.tabs;
    if (line.verticalText)
        for (TabStop& stop : stops) stop.tabPos *= layout.pSCREENAR;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop& a, const TabStop& b) { return a.tabPos < b.tabPos; });
    // The line start goes in as a stop of its own, ahead of the sorted ones, so it has to be added
    // after the sort.
    stops.insert(stops.begin(), TabStop{0, startOffset});
    std::vector<TabRun> runs;
    for (const TabSegment& s : cache.segments) {
        TabRun run;
        run.width = RangeWidth(cache.extents, s.first, size_t(s.last) + 1);
        // The width up to the decimal point, or of the whole segment when it has none.
        run.widthToDecimal = RangeWidth(cache.extents, s.first, size_t(s.first) + s.beforeDecimalPoint);
        runs.push_back(run);
    }
    TabDefaults defaults;
    defaults.implicitSpacing = defaults.firstImplicit = c.implicitTabSpacing;
    defaults.implicitType = c.implicitTabType;
    defaults.minimumGapOn = c.tabModeStyle == 1;
    PlaceTabbedRuns(stops, runs, startOffset, kLineEnd, defaults);
    // Runs were added in segment order, so the same index joins a run to its segment.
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
    // An index past the last character means the end of the line, whichever side was asked for.
    if (index >= count) {
        index = count - 1;
        end = true;
    }
    const TabSegment* segment = SegmentOf(cache, index);
    if (!segment) return 0.0;
    const auto& [start, stop] = cache.extents[index];
    // Extents run on as if there were no tab stops, so the position is taken relative to the
    // segment's first character and moved to the segment's offset. A character starting at 42 in a
    // segment whose extents begin at 30, with offset 100, lands at 112.
    return (end ? stop : start) + segment->offset - cache.extents[segment->first].first;
}

void BuildMidpoints(MeasuredLine& cache) {
    cache.midpoints.clear();
    const uint32_t count = uint32_t(cache.extents.size());
    for (uint32_t i = 0; i < count; ++i)
        cache.midpoints.push_back({i, (PlacedX(cache, i, false) + PlacedX(cache, i, true)) / 2.0});
    auto byX = [](const Midpoint& a, const Midpoint& b) { return a.x < b.x; };
    // CharacterIndexAt does a binary search on x, so the midpoints must ascend even where the
    // placed characters do not.
    if (!std::is_sorted(cache.midpoints.begin(), cache.midpoints.end(), byX))
        std::stable_sort(cache.midpoints.begin(), cache.midpoints.end(), byX);
    // This last entry answers for positions right of the final midpoint with the index after the
    // last character.
    cache.midpoints.push_back({count, kLineEnd});
}

void Build(LayoutRecord& layout, TE_RECORD& line, MeasuredLine& cache) {
    // The old extents and segments are kept for RefreshLineLayout, which compares them with the
    // new ones.
    cache.previousExtents = std::move(cache.extents);
    cache.previousSegments = std::move(cache.segments);
    cache.extents.clear();
    cache.midpoints.clear();
    cache.segments.clear();
    // A build leaves the scaled state.
    cache.savedExtents.clear();
    cache.savedSegments.clear();
    const uint32_t count = MeasuredCharacterCount(line);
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
        // Advance without its tracking part; the measuring code keeps this difference equal to the
        // bare width, and the tracking comes back in the second loop.
        const double width = c.advance - c.advanceAdjustment;
        if (onPath) {
            const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
            x += SpacingOnSpline(path.flattened, x, width, td ? td->txHeight : 0.0, layout.pSCREENAR,
                                 previous, havePrevious);
        }
        cache.extents.emplace_back(x, x + width);
        // The entry after the last counted character is read too, so the line must hold at least
        // one more than count.
        x += width + kerning(c, line.characters[i + 1]);
    }
    // Then each character moves right by the tracking and trailing kerning of those before it and the
    // leading kerning of those up to it.
    double before = 0.0;
    // With tracking 1 on three characters and a leading kerning of 2 on the second, the shifts are
    // 0, 3 and 4.
    for (uint32_t i = 0; i < count; ++i) {
        const TextCharacter& c = line.characters[i];
        const double shift = before + c.kerning;
        cache.extents[i].first += shift;
        cache.extents[i].second += shift;
        before = shift + c.advanceAdjustment + c.postKerning;
    }
    // Tab placement needs the final extents, and the midpoints need the segment offsets, so these
    // two calls cannot change places or move up.
    PlaceSegments(layout, line, cache);
    BuildMidpoints(cache);
    for (CachedBox& box : line.boxes) box.valid = 0;
    cache.state = LineLayoutState::kCurrent;
}

MeasuredLine& CacheOf(TE_RECORD& line) {
    // A missing layout or one of another type is replaced by a new MeasuredLine, so the result
    // always refers to a real cache.
    auto* cache = dynamic_cast<MeasuredLine*>(line.lineLayout.get());
    if (!cache) {
        line.lineLayout = std::make_unique<MeasuredLine>();
        cache = static_cast<MeasuredLine*>(line.lineLayout.get());
    }
    return *cache;
}

// Stretches the kept extents and segment offsets of a scaled cache by factor.
void Stretch(TE_RECORD& line, MeasuredLine& cache, double factor) {
    if (cache.state != LineLayoutState::kScaled) return;
    // Each stretch starts from the saved positions, so factors do not pile up: 2 and then 3 gives
    // three times the saved size, not six.
    cache.extents = cache.savedExtents;
    for (auto& [start, end] : cache.extents) {
        start *= factor;
        end *= factor;
    }
    cache.segments = cache.savedSegments;
    for (TabSegment& segment : cache.segments) segment.offset *= factor;
    BuildMidpoints(cache);
    for (CachedBox& box : line.boxes) box.valid = 0;
}

double Sign(double value) {
    return value > 0.0 ? 1.0 : value < 0.0 ? -1.0 : 0.0;
}

// A character that shows a logo: the logo's image at the description's width per image height, from
// the ascent line down over the description's size.
void MeasureLogoCharacter(LayoutRecord& layout, TextCharacter& c, const TextDescriptionRecord& td,
                          bool vertical, const FontUnitScales& scale) {
    const LogoSize image = LogoPixelSize(layout, uint32_t(c.logoReference), false);
    // An image of 200 by 100 at a text width of 50 gives k = 0.5 and a width of 100.
    const double k = td.txWidth / double(image.height);
    const double width = k * double(image.width);
    const double ascentLine = layout.state ? double(layout.state->fontAscent) : 0.0;
    const double aspect = layout.pSCREENAR;
    c.glyphWidth = width;
    c.glyphHeight = td.txHeight;
    c.leftOffset = 0.0;
    c.ascent = ascentLine * scale.y;
    c.verticalShift = 0.0;
    const double slant = td.txSlant * kDegreesToRadians;
    if (!vertical) {
        const double grow = std::tan(std::fabs(slant)) * aspect * k * c.leftOffset;
        c.glyphWidth += grow;
        if (slant < 0.0) c.leftOffset -= grow;
    } else if (td.txHeight != 0.0 && td.txWidth != 0.0) {
        const double q = std::tan(std::fabs(slant)) / (td.txWidth / td.txHeight);
        c.verticalShift = -Sign(slant) * q / aspect * width;
    }
    const double tracking = td.txKern * 0.01 * scale.x * 2048.0;
    c.advance = std::max(0.0, width + tracking);
    // Width 100 with tracking -120 gives advance 0 and adjustment -100, so advance minus
    // adjustment is still 100, as Build expects.
    c.advanceAdjustment = c.advance - width;
}

} // namespace

void TracePathOfLine(LayoutRecord& layout, TE_RECORD& line, LineTrace::Pathv& path) {
    ControlPathFrame frame;
    frame.open = true;
    frame.height = 1.0;
    frame.aspect = layout.pSCREENAR;
    // The characters are set on the unrotated spline; the whole object is turned afterwards.
    if (std::fabs(line.rotation) > 1e-6) {
        // The rotation is undone on a copy; the line keeps its own control points.
        ControlPoints unrotated = line.controlPoints;
        RotateControlPoints(unrotated, line.size, -line.rotation);
        TraceControlPointPath(path, unrotated, frame);
        return;
    }
    TraceControlPointPath(path, line.controlPoints, frame);
}

void MeasureCharacter(LayoutRecord& layout, TextCharacter& c, const TextDescriptionRecord& td,
                      bool vertical) {
    if (c.code == 9) {
        // A tab keeps its code, style and description and gets the constructor's values for the
        // rest; its extent on the line comes from the tab stops.
        c = TextCharacter(c.code, c.style, c.textDescription);
        return;
    }
    FontUnitScales scale = GetFontUnitScales(layout, td);
    // A reference to a logo that cannot be found falls through, and the character is measured by
    // its code.
    if (c.logoReference != 0 && FindLogo(&layout, uint32_t(c.logoReference))) {
        MeasureLogoCharacter(layout, c, td, vertical, scale);
        return;
    }
    uint16_t code = c.code;
    if (td.txSCapsOn && td.txSCaps > 0.0) {
        // Small capitals: a lower-case letter is measured as its capital at the small-capital size.
        const uint16_t upper = UpperCaseCode(code);
        if (upper != code) {
            code = upper;
            // At a small-capital size of 70 a lower-case letter takes the capital's metrics times
            // 0.7. The character's own code stays unchanged, and a code that is its own upper case
            // keeps the full size.
            scale.x *= td.txSCaps * 0.01;
            scale.y *= td.txSCaps * 0.01;
        }
    }
    CharacterMetrics m;
    // No description is passed here, so the matching font must already be open on the layout, as
    // RemeasureTextObject arranges.
    static_cast<void>(GetCharacterMetrics(layout, code, m));
    const double slant = vertical ? 0.0 : td.txSlant * kDegreesToRadians;
    const double ascentLine = layout.state ? double(layout.state->fontAscent) : 0.0;
    double slantOffset = 0.0;
    // The leftmost slanted point comes from the bottom of the ink for a positive slant and from
    // its top for a negative one. With the ascent line at 1500 and a bottom at 1800, the factor is
    // -300, so a descender reaches further left.
    if (std::fabs(slant) >= 0.001)
        slantOffset = std::tan(slant) * (slant < 0.0 ? ascentLine - m.top : ascentLine - m.bottom);
    c.leftOffset = (slantOffset + m.leftBearing) * scale.x;
    c.ascent = (ascentLine - m.top) * scale.y;
    c.glyphHeight = double(m.bottom - m.top) * scale.y;
    const double inkWidth = (double(m.bottom - m.top) + 1.0) * std::tan(std::fabs(slant)) + m.inkWidth;
    // Characters without ink keep a width of 0, whatever the slant would add.
    c.glyphWidth = m.inkWidth != 0 && inkWidth > 0.0 ? scale.x * inkWidth : 0.0;
    // The engine's advance meets the layout's units in integer steps.
    const double d = double(int32_t(m.advance) * 25 / 96) * scale.x;
    c.verticalShift = 0.0;
    // In vertical text the slant shears along the column, so it changes height, ascent and
    // vertical shift here and was taken as 0 for the horizontal measures above. The zero tests
    // protect the divisions.
    if (vertical && td.txHeight != 0.0 && td.txWidth != 0.0) {
        const double tdSlant = td.txSlant * kDegreesToRadians;
        const double q = std::tan(std::fabs(tdSlant)) / (td.txWidth / td.txHeight);
        const double aspect = layout.pSCREENAR;
        c.glyphHeight += q * c.glyphWidth / aspect;
        c.ascent += tdSlant >= 0.0 ? q * (d - c.leftOffset) / aspect
                                   : -q * (d - (c.glyphWidth + c.leftOffset)) / aspect;
        c.verticalShift = -Sign(tdSlant) * q / aspect * d;
    }
    const double tracking = td.txKern * 0.01 * scale.x * 2048.0;
    if (tracking > -d) {
        c.advanceAdjustment = tracking;
        c.advance = d + tracking;
        if (!(c.advance > 0.0)) c.advance = c.code == 0 ? 0.0 : kLeastAdvance;
    } else {
        // Tracking that would eat up the whole advance ends at the least advance, and the
        // adjustment is set so that their difference is still d. A character with d = 0 and no
        // tracking comes here as well.
        c.advanceAdjustment = kLeastAdvance - d;
        c.advance = kLeastAdvance;
    }
}

bool RemeasureTextObject(LayoutRecord& layout, TE_RECORD& line) {
    // Bit 16 on its own is cleared without measuring anything.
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
        // The font is opened again only when the description changes. The flag is needed because
        // the first description may be 0, the starting value of current.
        if (first || c.textDescription != current) {
            current = c.textDescription;
            first = false;
            td = layout.tables.textDescriptions.Find(current);
            static_cast<void>(OpenLayoutFont(layout, td, vertical));
        }
        // Characters whose description is not found keep their earlier measures.
        if (td) MeasureCharacter(layout, c, *td, vertical);
    }
    line.remeasure = 0;
    for (CachedBox& box : line.boxes) box.valid = 0;
    MarkLineLayoutStale(line);
    return true;
}

bool RemeasureTextObjectRecorded(LayoutRecord& layout, TE_RECORD& line) {
    ObjectBatchScope batch(layout);
    // The record is made before measuring and handed over afterwards, whether or not anything was
    // measured.
    const ChangeRecord change = MakeChangeRecord(line);
    const bool measured = RemeasureTextObject(layout, line);
    RecordObjectChange(layout, change);
    return measured;
}

MeasuredLine& LineLayout(LayoutRecord& layout, TE_RECORD& line) {
    MeasuredLine& cache = CacheOf(line);
    // A build made here does not set the chain's relayout flag; RefreshLineLayout does that, and
    // only if it finds the cache still stale.
    if (cache.state == LineLayoutState::kStale) Build(layout, line, cache);
    return cache;
}

void SetLayoutState(TE_RECORD& line, LineLayoutState state) {
    if (auto* cache = dynamic_cast<MeasuredLine*>(line.lineLayout.get())) cache->state = state;
}

void MarkForRelayout(TE_RECORD& line) {
    const auto* cache = dynamic_cast<const MeasuredLine*>(line.lineLayout.get());
    // A scaled cache is left alone, while MarkLineLayoutStale overrides that state too.
    if (cache && cache->state != LineLayoutState::kScaled) SetLayoutState(line, LineLayoutState::kStale);
}

void MarkLineLayoutStale(TE_RECORD& line) {
    SetLayoutState(line, LineLayoutState::kStale);
}

void InvalidateLineLayoutFrom(TE_RECORD& line, uint32_t n) {
    auto* cache = dynamic_cast<MeasuredLine*>(line.lineLayout.get());
    if (!cache) return;
    if (n < cache->extents.size()) cache->extents.resize(n);
    // A segment reaching n or beyond goes as a whole: with segments 0 to 5 and 6 to 9, n = 4 drops
    // both. The shortened lists become the previous ones in the next build, so RefreshLineLayout
    // sees a change even if the positions come out the same.
    std::erase_if(cache->segments, [n](const TabSegment& s) { return s.last >= n; });
    cache->state = LineLayoutState::kStale;
}

bool RefreshLineLayout(LayoutRecord& layout, TE_RECORD& line) {
    MeasuredLine& cache = CacheOf(line);
    if (cache.state != LineLayoutState::kStale) return false;
    Build(layout, line, cache);
    if (cache.extents == cache.previousExtents && cache.segments == cache.previousSegments) return false;
    // A quiet cache leaves the chain's flag alone, but the caller is still told of the change.
    if (!cache.quiet)
        if (TextChain* chain = FindChainOfObject(layout, line.chainKey)) chain->relayout = 1;
    return true;
}

void EnterScaledLineLayout(LayoutRecord& layout, TE_RECORD& line, const int32_t values[4]) {
    MeasuredLine& cache = LineLayout(layout, line);
    // Entering again replaces only the scale values; saving once more would take stretched
    // positions for the originals.
    if (cache.state != LineLayoutState::kScaled) {
        cache.savedExtents = cache.extents;
        cache.savedSegments = cache.segments;
    }
    std::copy_n(values, 4, cache.scaleValues);
    cache.state = LineLayoutState::kScaled;
}

void ScaleLineLayout(LayoutRecord& layout, TE_RECORD& line, double width) {
    MeasuredLine& cache = CacheOf(line);
    if (cache.state != LineLayoutState::kScaled || cache.scaleValues[0] <= 0) return;
    // A starting width of 200 and a new width of 300 give 1.5; the test above keeps the divisor
    // positive.
    const double factor = width / double(cache.scaleValues[0]);
    TextChain* chain = FindChainOfObject(layout, line.chainKey);
    if (chain && (line.enclosingType == kBoxText || line.enclosingType == kBlockText)) {
        // Box and block text stretches every line of its chain by the same factor, and lines not
        // yet scaled first enter that state with the same values.
        for (TE_RECORD* member : chain->lines) {
            MeasuredLine& other = CacheOf(*member);
            if (other.state != LineLayoutState::kScaled)
                EnterScaledLineLayout(layout, *member, cache.scaleValues);
            Stretch(*member, other, factor);
        }
        return;
    }
    Stretch(line, cache, factor);
}

double CharacterX(LayoutRecord& layout, TE_RECORD& line, uint32_t index, bool end) {
    return PlacedX(LineLayout(layout, line), index, end);
}

uint32_t CharacterIndexAt(LayoutRecord& layout, TE_RECORD& line, double x) {
    const std::vector<Midpoint>& midpoints = LineLayout(layout, line).midpoints;
    // With midpoints at 5 and 15, x = 4 gives index 0, x = 7 gives 1 and x = 20 gives 2, the place
    // after the last character. A position exactly on a midpoint belongs to that character.
    auto at = std::lower_bound(midpoints.begin(), midpoints.end(), x,
                               [](const Midpoint& m, double value) { return m.x < value; });
    if (at == midpoints.end()) return midpoints.empty() ? 0 : midpoints.back().index;
    return at->index;
}

} // namespace restrel
