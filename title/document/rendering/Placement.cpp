// Character placement on a baseline and along a spline.
#include "title/document/rendering/Placement.h"

#include <algorithm>
#include <cmath>

#include "title/document/model/Fonts.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/CharacterMetrics.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

namespace {

// The description's ascent share of its size, from the font the description names.
double AscentShare(LayoutRecord& layout, const TE_RECORD& line, const TextDescriptionRecord& td) {
    static_cast<void>(OpenLayoutFont(layout, &td, line.verticalText != 0));
    return GetAscentShare(layout, td);
}

Point2 Turned(Point2 p, Point2 centre, double radians, double aspect) {
    RotatePointAbout(p, centre, radians, aspect);
    return p;
}

// Where two segments cross; false when they do not.
bool EdgesCross(Point2 a0, Point2 a1, Point2 b0, Point2 b1, Point2& x) {
    const double dx = a1.x - a0.x, dy = a1.y - a0.y, ex = b1.x - b0.x, ey = b1.y - b0.y;
    const double cross = dx * ey - dy * ex;
    if (std::fabs(cross) <= 1e-12) return false;
    const double u = ((b0.x - a0.x) * ey - (b0.y - a0.y) * ex) / cross;
    const double v = ((b0.x - a0.x) * dy - (b0.y - a0.y) * dx) / cross;
    if (u < 0.0 || u > 1.0 || v < 0.0 || v > 1.0) return false;
    x = {a0.x + u * dx, a0.y + u * dy};
    return true;
}

// One side of a run of cells: the edge from corner `from` to corner `to` of each, neighbours whose edges
// cross meeting at the crossing.
void AppendChain(std::vector<Point2>& out, const std::vector<CharacterQuad>& quads, size_t from, size_t to) {
    Point2 start = quads.front()[from];
    for (size_t k = 0; k < quads.size(); ++k) {
        out.push_back(start);
        Point2 x;
        if (k + 1 < quads.size() &&
            EdgesCross(start, quads[k][to], quads[k + 1][from], quads[k + 1][to], x)) {
            start = x;
            continue;
        }
        out.push_back(quads[k][to]);
        if (k + 1 < quads.size()) start = quads[k + 1][from];
    }
}

} // namespace

CharacterPlace PlaceCharacter(LayoutRecord& layout, TE_RECORD& line, uint32_t index) {
    const Point2 origin = line.GetOrigin();
    CharacterPlace place;
    place.x = origin.x + CharacterX(layout, line, index, false);
    place.baseline = place.top = origin.y;
    if (line.characters.empty()) return place;
    const bool past = index >= line.characters.size();
    const TextCharacter& c = line.characters[past ? line.characters.size() - 1 : index];
    const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
    if (!td) return place;
    place.baseline = origin.y + td->baselineShift + (past ? 0.0 : c.baselineShift);
    place.top = place.baseline - AscentShare(layout, line, *td);
    return place;
}

uint32_t SetPathCharacters(LayoutRecord& layout, TE_RECORD& line, std::vector<PathCharacter>& records) {
    LineTrace::Pathv path;
    TracePathOfLine(layout, line, path);
    const uint32_t count = MeasuredCharacterCount(line);
    if (records.size() != count) records.assign(count, PathCharacter{});
    const double aspect = layout.pSCREENAR;
    for (uint32_t i = 0; i < count; ++i) {
        const TextCharacter& c = line.characters[i];
        const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
        const double shift = td ? td->baselineShift : 0.0;
        const double x = CharacterX(layout, line, i, false);
        // The anchor at the cell start, lifted by the description's baseline offset across the path.
        SplineAnchor on;
        if (!GetCharacterAnchorOnSpline(path.flattened, x, 0.0, 0.0, shift, {}, 0.0, on))
            return i; // past the path's end
        PathCharacter& record = records[i];
        const double angle = -on.angle; // the path's angle on the screen, turning clockwise
        const double radians = angle / kRadiansToDegrees;
        const Point2 anchor{on.anchor.x, on.anchor.y};
        // The corners follow the turn of the path since the last pass.
        for (Point2& corner : record.corners)
            corner = Turned(corner, record.anchor, (angle - record.pathAngle) / kRadiansToDegrees, aspect);
        record.character = c;
        record.offset = x;
        record.vertical = line.verticalText;
        record.pathAngle = angle;
        record.drawingAngle = line.verticalText ? angle + 90.0 : angle;
        record.anchor = anchor;
        if (std::fabs(c.glyphWidth) > 0.0001 && std::fabs(c.glyphHeight) > 0.0001) {
            Point2 corner = Turned({c.leftOffset, -(c.ascent + c.verticalShift)}, {}, radians, aspect);
            corner = {anchor.x + corner.x, anchor.y + corner.y};
            const Point2 ends[4] = {corner,
                                    {corner.x + c.glyphWidth, corner.y},
                                    {corner.x + c.glyphWidth, corner.y + c.glyphHeight},
                                    {corner.x, corner.y + c.glyphHeight}};
            CachedBox box{corner.x, corner.y, corner.x, corner.y, 1};
            for (Point2 end : ends) {
                const Point2 p = Turned(end, corner, radians, aspect);
                box.left = std::min(box.left, p.x);
                box.top = std::min(box.top, p.y);
                box.right = std::max(box.right, p.x);
                box.bottom = std::max(box.bottom, p.y);
            }
            record.box = box;
        }
    }
    return count;
}

bool PathCharacterQuad(LayoutRecord& layout, TE_RECORD& line, const LineTrace::Pathv& path, uint32_t index,
                       CharacterQuad& quad) {
    if (index >= MeasuredCharacterCount(line)) return false;
    const TextCharacter& c = line.characters[index];
    const double advance = c.advance - c.advanceAdjustment;
    LineTrace::Point point, normal;
    if (!LineTrace::PointAtLength(path.flattened, CharacterX(layout, line, index, false) + advance / 2.0,
                                  point, normal))
        return false;
    const double aspect = layout.pSCREENAR;
    double radians = std::atan2(normal.y, normal.x) - kQuarterTurn;
    // A column of vertical text stands a further quarter turn from the path.
    if (line.verticalText) radians += kQuarterTurn;
    const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
    const double size = td ? td->txHeight : 0.0;
    const double up = td ? AscentShare(layout, line, *td) : 0.0;
    const double shift = c.verticalShift + c.baselineShift + (td ? td->baselineShift : 0.0);
    // Back by half the advance along the path, then off it by the shifts.
    const Point2 half{advance / 2.0 * normal.y, -advance / 2.0 * normal.x};
    const Point2 moved = OffsetVector(shift, radians, aspect);
    const Point2 foot{point.x - half.x + moved.x, point.y - half.y + moved.y};
    const Point2 top = Turned({foot.x, foot.y - up}, foot, radians, aspect);
    const Point2 bottom = Turned({foot.x, foot.y + (size - up)}, foot, radians, aspect);
    quad = {top, Point2{top.x + 2.0 * half.x, top.y + 2.0 * half.y},
            Point2{bottom.x + 2.0 * half.x, bottom.y + 2.0 * half.y}, bottom};
    return true;
}

std::vector<Point2> PathSelectionOutline(LayoutRecord& layout, TE_RECORD& line, uint32_t first,
                                         uint32_t end) {
    LineTrace::Pathv path;
    TracePathOfLine(layout, line, path);
    std::vector<CharacterQuad> quads;
    for (uint32_t i = first; i < end; ++i) {
        CharacterQuad quad;
        if (!PathCharacterQuad(layout, line, path, i, quad)) break;
        quads.push_back(quad);
    }
    std::vector<Point2> outline;
    if (quads.empty()) return outline;
    AppendChain(outline, quads, 0, 1);
    std::reverse(quads.begin(), quads.end());
    AppendChain(outline, quads, 2, 3);
    const Point2 at = line.GetOrigin();
    for (Point2& p : outline) p = {p.x + at.x, p.y + at.y};
    return outline;
}

} // namespace restrel
