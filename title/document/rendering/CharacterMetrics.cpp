// Font-unit scales, character metrics, kerning and tab placement.
#include "title/document/rendering/CharacterMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "title/document/model/FontEngineCalls.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/Module.h"
#include "title/document/rendering/GraphicPaths.h"

namespace restrel {

namespace {

double FontUnits(const LayoutRecord& layout) {
    const LayoutState* state = layout.state.get();
    // The ascent and descent belong to whichever font the layout has open, so the font of a text
    // description must be opened before its scales are asked for. Without a layout state the
    // height counts as 1.
    return state ? double(state->fontAscent) + double(state->fontDescent) + 1.0 : 1.0;
}

// Where a run starts under a stop of the given kind; any other kind leaves it where it was.
double Aligned(int32_t kind, double position, const TabRun& run) {
    switch (kind) {
    case 0:
        return position;
    case 1:
        // With a stop at 100 and a run 30 wide whose decimal point lies at 20, kind 1 starts the
        // run at 85, kind 2 at 70 and kind 3 at 80.
        return position - run.width / 2.0;
    case 2:
        return position - run.width;
    case 3:
        return position - run.widthToDecimal;
    default:
        return run.start;
    }
}

} // namespace

FontUnitScales GetFontUnitScales(const LayoutRecord& layout, const TextDescriptionRecord& td) {
    const double h = FontUnits(layout);
    return {layout.pSCREENAR * td.txWidth / h, td.txHeight / h};
}

double GetAscentShare(const LayoutRecord& layout, const TextDescriptionRecord& td) {
    const double ascent = layout.state ? double(layout.state->fontAscent) : 0.0;
    // With an ascent of 1499 and a descent of 500 the height is 2000, so a text height of 100
    // gives 74.95.
    return td.txHeight * ascent / FontUnits(layout);
}

bool GetCharacterMetrics(LayoutRecord& layout, uint16_t code, CharacterMetrics& out) {
    // Clearing first means that each failing return below leaves zeros, not the values of an
    // earlier character.
    out = CharacterMetrics{};
    if (code == 9) {
        out.bottom = -1;
        return true;
    }
    if (!layout.state || !layout.state->openFont || !EngineCalls().getCharMetrics) return false;
    uint8_t record[12] = {};
    if (!EngineCalls().getCharMetrics(layout.state->openFont, code, record)) return false;
    // The record holds six signed 16-bit values, low byte first; putting them together from bytes
    // makes the result independent of the host's byte order. Bytes FF FF give -1.
    auto field = [&record](size_t at) { return int16_t(uint16_t(record[at] | record[at + 1] << 8)); };
    out = {field(0), field(2), field(4), field(6), field(8), field(10)};
    return true;
}

PairKerningReader::PairKerningReader(LayoutRecord& layout, bool vertical)
    : layout_(layout), vertical_(vertical),
      on_(WithModuleMutex([] { return Module().settings && Module().settings->pairKerning != 0; })) {}

double PairKerningReader::operator()(const TextCharacter& first, const TextCharacter& second) {
    if (!on_ || first.logoReference != 0 || second.logoReference != 0) return 0.0;
    if (first.textDescription != second.textDescription) return 0.0;
    if (!open_ || open_->id != first.textDescription) {
        // Cleared before the font is opened, so that after a failure the next pair tries again and
        // does not take the wrong font for the right one. Only the description's id is compared:
        // nothing else may open another font on this layout between two calls.
        open_ = nullptr;
        const TextDescriptionRecord* td = layout_.tables.textDescriptions.Find(first.textDescription);
        if (!td || !OpenLayoutFont(layout_, td, vertical_)) return 0.0;
        open_ = td;
        // Only valid after the font is open, because the scale comes from that font's ascent and
        // descent.
        scale_ = GetFontUnitScales(layout_, *td).x;
    }
    if (!EngineCalls().getKerning) return 0.0;
    return double(EngineCalls().getKerning(layout_.state->openFont, first.code, second.code)) * scale_;
}

double GetKerning(LayoutRecord& layout, bool vertical, const TextCharacter& first,
                  const TextCharacter& second) {
    // Each call reads the switch and opens the font anew; a loop over a line should keep one
    // reader instead.
    return PairKerningReader(layout, vertical)(first, second);
}

double GetKerningAt(LayoutRecord& layout, const TE_RECORD& line, size_t index) {
    // Written as index + 1 because size() - 1 would wrap round on an empty line. The last
    // character has no right neighbour and so no kerning.
    if (index + 1 >= line.characters.size()) return 0.0;
    return GetKerning(layout, line.verticalText != 0, line.characters[index], line.characters[index + 1]);
}

uint32_t CountLeadingTabs(const TE_RECORD& line) {
    uint32_t count = 0;
    while (count < line.characters.size() && line.characters[count].code == 9) ++count;
    return count;
}

bool GetCharacterQuadOnSpline(const std::vector<double>& flattened, double centre, double advance,
                              double height, double aspect, PathQuad& quad) {
    LineTrace::Point point, normal;
    if (!LineTrace::PointAtLength(flattened, centre, point, normal)) return false;
    const double angle = std::atan2(normal.y, normal.x) - kQuarterTurn;
    // Back by half the advance along the path: the side vector of the normal.
    const LineTrace::Point half{advance / 2.0 * normal.y, -advance / 2.0 * normal.x};
    // For a normal of (0, 1) and an advance of 10, half is (5, 0): the foot lies 5 before the
    // path's point, and adding twice half reaches the far side.
    const LineTrace::Point foot{point.x - half.x, point.y - half.y};
    Point2 top{foot.x, foot.y - height};
    RotatePointAbout(top, {foot.x, foot.y}, angle, aspect);
    // The fifth point repeats the first, so the overlap test can walk four edges from i to i + 1
    // without wrapping.
    quad.points = {foot,
                   {top.x, top.y},
                   {top.x + 2.0 * half.x, top.y + 2.0 * half.y},
                   {foot.x + 2.0 * half.x, foot.y + 2.0 * half.y},
                   foot};
    return true;
}

bool GetCharacterAnchorOnSpline(const std::vector<double>& flattened, double s, double a, double w, double k,
                                LineTrace::Point origin, double e, SplineAnchor& out) {
    LineTrace::Point point, direction;
    if (!LineTrace::PointAtLength(flattened, s + (a - w) / 2.0, point, direction)) return false;
    const double f = std::atan2(direction.y, direction.x) - kQuarterTurn;
    Point2 lift{0.0, k + e};
    RotatePointAbout(lift, {}, f, 1.0);
    out.anchor = {point.x + origin.x + lift.x, point.y + origin.y + lift.y};
    const Point2 side = SideOffset({direction.x, direction.y}, a - w);
    out.foot = {out.anchor.x - side.x, out.anchor.y - side.y};
    // The sign is turned round on the way out: 0.5 radians along the path becomes about -28.6
    // degrees.
    out.angle = -f * kRadiansToDegrees;
    return true;
}

int SegmentTest(LineTrace::Point p1, LineTrace::Point p2, LineTrace::Point p3, LineTrace::Point p4) {
    auto side = [](LineTrace::Point a, LineTrace::Point b, LineTrace::Point p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    const bool point12 = p1 == p2, point34 = p3 == p4;
    if (point12 && point34) return p1 == p3 ? 2 : 0;
    if (!point12) {
        const double s3 = side(p1, p2, p3), s4 = side(p1, p2, p4);
        // Both ends strictly on one side means apart. A zero means an end lies on the other's
        // line, so segments that merely touch go on and can count as crossing.
        if (s3 != 0.0 && s4 != 0.0 && (s3 > 0.0) == (s4 > 0.0)) return 0;
    }
    if (!point34) {
        const double s1 = side(p3, p4, p1), s2 = side(p3, p4, p2);
        if (s1 != 0.0 && s2 != 0.0 && (s1 > 0.0) == (s2 > 0.0)) return 0;
    }
    const double denominator = (p2.x - p1.x) * (p4.y - p3.y) - (p2.y - p1.y) * (p4.x - p3.x);
    // A segment shrunk to a point also makes this zero, and is then judged below as a point on the
    // other's line.
    if (denominator != 0.0) return 1;
    // On one line: they lie together only where they share a stretch. Segments that follow each other
    // on a line (the feet of neighbouring characters on a straight path) are apart, or every character
    // of a straight path would be pushed on to the path's end.
    const LineTrace::Point d =
        point12 ? LineTrace::Point{p4.x - p3.x, p4.y - p3.y} : LineTrace::Point{p2.x - p1.x, p2.y - p1.y};
    auto along = [&d, &p1](LineTrace::Point p) { return (p.x - p1.x) * d.x + (p.y - p1.y) * d.y; };
    const double a1 = along(p1), a2 = along(p2), a3 = along(p3), a4 = along(p4);
    // The positions are scaled by the length of d, so only the sign counts. Segments 0 to 10 and 8
    // to 18 give 100 - 80 = 20 and lie together; 0 to 10 and 10 to 20 give 0 and are apart, unless
    // one of them is a point.
    const double shared =
        std::min(std::max(a1, a2), std::max(a3, a4)) - std::max(std::min(a1, a2), std::min(a3, a4));
    return shared > 0.0 || ((point12 || point34) && shared == 0.0) ? 2 : 0;
}

bool QuadsOverlap(const PathQuad& a, const PathQuad& b) {
    int collinear = 0;
    for (size_t i = 0; i < 4; ++i) {
        for (size_t j = 0; j < 4; ++j) {
            const int test = SegmentTest(a.points[i], a.points[i + 1], b.points[j], b.points[j + 1]);
            // The count runs over all sixteen edge pairs, so two collinear pairs need not share an
            // edge.
            if (test == 1 || (test == 2 && ++collinear == 2)) return true;
        }
    }
    return false;
}

double SpacingOnSpline(const std::vector<double>& flattened, double x, double advance, double height,
                       double aspect, PathQuad& previous, bool& havePrevious) {
    double spacing = 0.0;
    PathQuad quad;
    if (!GetCharacterQuadOnSpline(flattened, x + advance / 2.0, advance, height, aspect, quad)) return 0.0;
    while (havePrevious && QuadsOverlap(quad, previous)) {
        // On a straight path with the previous character at 0 to 10 and this one of equal height
        // starting at 9.6, the tries are 9.85 and 10.1, and the spacing is 0.5.
        spacing += 0.25;
        PathQuad next;
        // Stepping past the path's end also stops the loop. The spacing then includes that last
        // step, while the quad kept is the last one found on the path.
        if (!GetCharacterQuadOnSpline(flattened, x + spacing + advance / 2.0, advance, height, aspect, next))
            break;
        quad = next;
    }
    previous = quad;
    havePrevious = true;
    return spacing;
}

void EnsureCharacterSurface(GRSurface& slot, const GRSurfaceRecord& description) {
    // A surface already in the slot is kept even when the description differs.
    if (!slot) slot = GRCreateSurface(&description);
}

void PlaceTabbedRuns(const std::vector<TabStop>& stops, std::vector<TabRun>& runs, double start, double limit,
                     const TabDefaults& defaults) {
    double cur = start;
    size_t i = 0;
    size_t nextStop = 0;
    // A spacing of 0 or less (or not a number) gives no implicit stops: such runs start where they are.
    const bool implicitStops = defaults.implicitSpacing > 0.0 && std::isfinite(defaults.implicitSpacing);
    // The limit is tested against the end of the previous run, so a run that starts before it may
    // still reach past it.
    for (; i < runs.size() && cur < limit; ++i) {
        TabRun& run = runs[i];
        // A stop places one run: a run of no width (a leading tab) would otherwise leave the next one on
        // the same stop and the tab would move nothing.
        const TabStop* stop = nullptr;
        // The index only moves forward and is advanced once more after a hit, so stops passed over
        // or used are not looked at again; this relies on the stops being sorted. A stop exactly
        // at the current position is taken.
        for (; nextStop < stops.size() && !stop; ++nextStop)
            if (!(stops[nextStop].tabPos < cur)) stop = &stops[nextStop];
        if (stop) {
            run.start = Aligned(stop->tabJust, stop->tabPos, run);
        } else if (implicitStops) {
            const double first = defaults.firstImplicit, spacing = defaults.implicitSpacing;
            // With the first implicit stop at 50 and a spacing of 50, a position of 120 goes to
            // 150. A position of exactly 100 also goes to 150, so here, unlike with the given
            // stops, the tab always moves on.
            const double position =
                cur < first ? first : first + (std::floor((cur - first) / spacing) + 1.0) * spacing;
            run.start = Aligned(defaults.implicitType, position, run);
        } else {
            run.start = cur;
        }
        // Alignment can pull a run back over the one before: a run 80 wide ending at a stop at 100
        // would start at 20. If the previous run ends at 60 and the gap is 5, it starts at 65.
        if ((stop || implicitStops) && defaults.minimumGapOn)
            run.start = std::max(run.start, cur + defaults.minimumGap);
        cur = run.start + run.width;
    }
    // The index carries on from the loop above, so only the runs not yet placed are set to the
    // limit.
    for (; i < runs.size(); ++i) runs[i].start = limit;
}

} // namespace restrel
