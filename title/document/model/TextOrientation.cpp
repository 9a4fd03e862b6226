// Text direction, alignment and caret lines.
#include "title/document/model/TextOrientation.h"

#include <algorithm>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/CharacterMetrics.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/ObjectBounds.h"

namespace restrel {

namespace {

// Reads and switches the direction of a text line, sets its alignment, and works out the caret,
// baseline and tab segments drawn over it. Each entry point looks its line up by id and returns 0
// when there is none. The setters take a change record before they touch the line and hand it over
// after the last change. The guides are computed as if the text were not rotated, then turned by
// the negated effective angle about the chain position or the line's origin. Box and block chains
// are handled as one unit, through the first line.
constexpr uint32_t kGuideBoundFlags = 0x20D;
constexpr uint32_t kTabBoundFlags = kBoundTabs | kBoundUnrotated | kBoundLineAlone;

Point2 Sum(Point2 a, Point2 b) {
    return {a.x + b.x, a.y + b.y};
}

// The cached boxes are dropped and the layout marked stale after the new measurement, because both
// were computed for the old direction.
void Measured(LayoutRecord& layout, TE_RECORD& line) {
    line.remeasure |= 3;
    static_cast<void>(RemeasureTextObject(layout, line));
    for (CachedBox& box : line.boxes) box.valid = 0;
    MarkLineLayoutStale(line);
}

// Every line of a box or block chain takes the direction and turns a quarter about the point the chain
// stands at while its text runs across, so that switching back restores every line.
void TurnChainLines(LayoutRecord& layout, TextChain& chain, uint8_t vertical, Point2 across) {
    for (TE_RECORD* line : chain.lines) {
        // The new direction is stored before measuring, so that the measurement is made with it.
        line->verticalText = vertical;
        Measured(layout, *line);
        // Both switches must be given the same point in across. Only then does the turn by -90
        // undo the turn by 90.
        const Point2 at = TurnPoint(line->GetOrigin(), across, vertical ? 90.0 : -90.0, layout.pSCREENAR);
        static_cast<void>(SetObjectPosition(layout, *line, at, 0));
    }
}

void Emit(SegmentCallback& callback, Point2 a, Point2 b) {
    const double start[2] = {a.x, a.y}, end[2] = {b.x, b.y};
    callback.Segment(start, end);
}

} // namespace

uint8_t GetVerticalText(LayoutRecord* layout, uint32_t id, uint8_t* vertical) {
    const TE_RECORD* line = layout && vertical ? LookupTextObject(*layout, id) : nullptr;
    if (!line) return 0;
    *vertical = line->verticalText ? 1 : 0;
    return 1;
}

uint8_t SetVerticalText(LayoutRecord* layout, uint32_t id, uint8_t vertical, uint8_t swap) {
    TE_RECORD* line = layout ? LookupTextObject(*layout, id) : nullptr;
    if (!line) return 0;
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*line);
    // Reduced to 0 or 1 first, so that a nonzero value other than 1 still compares equal to a line
    // that is already vertical.
    vertical = vertical ? 1 : 0;
    if (vertical == (line->verticalText ? 1 : 0)) return 1;
    TextChain* chain = FindChainOfTextObject(*layout, id, nullptr);
    const double aspect = layout->pSCREENAR;
    // A later line of a box or block chain takes only the flag and a mark for remeasuring. The
    // chain is turned when its first line is switched; turning it here too would move it again for
    // each line a caller visits.
    if (IsBoxOrBlockLine(*line) && chain && chain->lines.front() != line) {
        line->verticalText = vertical;
        line->remeasure |= 3;
        return 1;
    }
    if (chain && line->enclosingType == kBoxText) {
        const Point2 position{chain->positionX, chain->positionY};
        // The box's width along the text, turned with it: to vertical text the box stands at its
        // top-right corner, and back again at its top-left.
        const Point2 along = TurnPoint(Point2{ChainWidth(*layout, *chain), 0.0}, {}, -line->rotation, aspect);
        // With no rotation, a box at x 10 whose width along the text is 100 moves to x 110 for
        // vertical text, and 110 - 100 brings it back to 10.
        const Point2 moved =
            vertical ? Sum(position, along) : Point2{position.x - along.x, position.y - along.y};
        chain->positionX = moved.x;
        chain->positionY = moved.y;
        // The point passed on is the chain's horizontal position in both directions: the old one
        // when going vertical, the new one when coming back.
        TurnChainLines(*layout, *chain, vertical, vertical ? position : moved);
        RecordObjectChange(*layout, change);
        return 1;
    }
    if (chain && line->enclosingType == kBlockText) {
        const Point2 position{chain->positionX, chain->positionY};
        const double turn = vertical ? line->rotation - 90.0 : line->rotation + 90.0;
        const Point2 moved = TurnPoint(position, line->anchor, -turn, aspect);
        chain->positionX = moved.x;
        chain->positionY = moved.y;
        TurnChainLines(*layout, *chain, vertical, vertical ? position : moved);
        RecordObjectChange(*layout, change);
        return 1;
    }
    if (swap) {
        double t = 0.0;
        if (chain && !chain->tabs.empty()) {
            // The number of leading tabs picks the stop, held to the last one when the line has
            // more tabs than the chain has stops.
            const size_t index = std::min<size_t>(CountLeadingTabs(*line), chain->tabs.size() - 1);
            t = chain->tabs[index].tabPos;
        }
        const double width = double(layout->pXPIXELS);
        const Point2 old = line->GetOrigin();
        // The two forms undo each other. With width 1280, t 50 and origin (100, 200), vertical
        // gives (1080, 150), and switching back gives (200 - 50 = 150 taken from y, 1280 - 1080 =
        // 200) only after y is read as 150, so x is 150 - 50 = 100 and y is 200.
        const Point2 swapped = vertical ? Point2{width - old.y, t + old.x} : Point2{old.y - t, width - old.x};
        static_cast<void>(SetObjectPosition(*layout, *line, swapped, 0));
    }
    line->verticalText = vertical;
    Measured(*layout, *line);
    // A free line can still belong to a chain, whose other lines depend on its new measurements.
    if (chain) static_cast<void>(ReflowChain(*layout, *chain));
    RecordObjectChange(*layout, change);
    return 1;
}

uint8_t SetLineAlignment(LayoutRecord* layout, uint32_t id, int32_t alignment) {
    TE_RECORD* line = layout ? LookupTextObject(*layout, id) : nullptr;
    if (!line) return 0;
    TextChain* chain = FindChainOfTextObject(*layout, id, nullptr);
    // Only the first line of a box or block chain carries the chain's alignment.
    if (IsBoxOrBlockLine(*line) && chain && chain->lines.front() != line) return 1;
    if (line->Alignment == alignment) return 1;
    ChangeScopes scopes(*layout);
    // SetChainAlignment records a change for every line it alters, so none is made here.
    if (IsBoxOrBlockLine(*line)) {
        static_cast<void>(SetChainAlignment(*layout, *line, alignment));
        return 1;
    }
    const ChangeRecord change = MakeChangeRecord(*line);
    line->Alignment = alignment;
    // During loading only the value is stored; the anchor and the flow are left alone.
    if (!(layout->state && layout->state->loading)) {
        // The anchor is taken from where the line stands now, so a free line changes its alignment
        // point here and not its place. This has to come before the flow runs.
        ComputeAnchor(*layout, *line, true);
        if (chain) static_cast<void>(ReflowChain(*layout, *chain));
    }
    RecordObjectChange(*layout, change);
    return 1;
}

uint8_t EnumBaselines(LayoutRecord* layout, uint32_t id, SegmentCallback* callback) {
    TE_RECORD* line = layout && callback ? LookupTextObject(*layout, id) : nullptr;
    // A line on a spline has no straight baseline to report.
    if (!line || line->enclosingType == kSplineText) return 0;
    const double aspect = layout->pSCREENAR;
    const double angle = EffectiveAngle(*line);
    TextChain* chain = IsBoxOrBlockLine(*line) ? FindChainOfTextObject(*layout, id, nullptr) : nullptr;
    const Bounds b = line->GetBounds(*layout, kGuideBoundFlags);
    if (!chain) {
        const Point2 origin = line->GetOrigin();
        Emit(*callback, TurnPoint({b.left, line->txBase}, origin, -angle, aspect),
             TurnPoint({b.right, line->txBase}, origin, -angle, aspect));
        return 1;
    }
    const Point2 position{chain->positionX, chain->positionY};
    for (TE_RECORD* each : chain->lines) {
        if (!LineFitsInBox(*layout, *chain, *each)) continue;
        // Turning the origin by the positive angle gives its height in the unrotated chain. All
        // segments then share the left and right edges measured from the line that was asked for.
        const double y = TurnPoint(each->GetOrigin(), position, angle, aspect).y;
        Emit(*callback, TurnPoint({b.left, y}, position, -angle, aspect),
             TurnPoint({b.right, y}, position, -angle, aspect));
    }
    return 1;
}

uint8_t EnumTabLines(LayoutRecord* layout, uint32_t id, SegmentCallback* callback) {
    TE_RECORD* line = layout && callback ? LookupTextObject(*layout, id) : nullptr;
    if (!line || line->enclosingType == kSplineText) return 0;
    TextChain* chain = FindChainOfTextObject(*layout, id, nullptr);
    // A line without a chain has no tab stops; that counts as success with no segments.
    if (!chain) return 1;
    const double aspect = layout->pSCREENAR;
    const double angle = EffectiveAngle(*line);
    const Bounds b = line->GetBounds(*layout, kTabBoundFlags);
    std::vector<double> positions;
    // The positions are copied, so sorting them leaves the chain's own list in its order.
    for (const TabStop& tab : chain->tabs)
        positions.push_back(tab.tabPos * (line->verticalText ? aspect : 1.0));
    std::sort(positions.begin(), positions.end());
    const bool linked = IsBoxOrBlockLine(*line);
    const Point2 pivot = linked ? Point2{chain->positionX, chain->positionY} : line->GetOrigin();
    for (double p : positions) {
        // Stops outside the measured width give no guide: at width 300 a stop at 0 is drawn and
        // one at 300 is not.
        if (p < 0.0 || p >= b.right - b.left) continue;
        const double x = (linked ? chain->positionX : line->XPos) + p;
        const double top = linked ? chain->positionY : b.top;
        const double bottom = linked ? chain->positionY + chain->sizeY : b.bottom;
        Emit(*callback, TurnPoint({x, top}, pivot, -angle, aspect),
             TurnPoint({x, bottom}, pivot, -angle, aspect));
    }
    return 1;
}

uint8_t GetCaretLine(LayoutRecord* layout, uint32_t id, int32_t offset, double* bottom, double* top,
                     double* angle) {
    if (!layout || !bottom || !top) return 0;
    // The offset is passed by reference and comes back relative to the line found. With lines of 5
    // and 8 records, offset 7 on the first becomes offset 2 on the second.
    TE_RECORD* line = LookupTextObjectAt(*layout, id, offset);
    if (!line || offset >= int32_t(line->characters.size())) return 0;
    TextChain* chain = FindChainOfTextObject(*layout, line->GetId(), nullptr);
    if (chain && !LineFitsInBox(*layout, *chain, *line)) return 0;
    // The character before the caret gives the size; at a line's start the first one does.
    const uint32_t n = uint32_t(offset);
    // The range check above ensures at least one record, so index 0 exists, and the test for n > 0
    // keeps the unsigned subtraction from wrapping.
    const uint32_t reference = n > 0 ? n - 1 : 0;
    const auto [upper, lower] = CaretSegment(*layout, *line, n, line->characters[reference].textDescription);
    bottom[0] = lower.x;
    bottom[1] = lower.y;
    top[0] = upper.x;
    top[1] = upper.y;
    // The angle is optional. A straight line reports its effective angle negated, a spline line
    // the path's angle at the caret.
    if (angle)
        *angle = line->enclosingType == kSplineText ? LocateCharacter(*layout, *line, n).second
                                                    : -EffectiveAngle(*line);
    return 1;
}

} // namespace restrel
