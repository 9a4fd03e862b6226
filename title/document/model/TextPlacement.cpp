// Placing text lines and chain boxes, and text positions.
#include "title/document/model/TextPlacement.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/rendering/Placement.h"

namespace restrel {

namespace {

// The bounds of the line alone, unturned: where its own characters lie about its origin.
constexpr uint32_t kLineAloneUnturned = kBoundLineAlone | kBoundUnrotated;
// The widths of a chain's lines, and a line's bound size.
constexpr uint32_t kChainLineWidthFlags = 141;
constexpr uint32_t kLineSizeFlags = 5;
constexpr uint32_t kBlockSizeFlags = 517;

// The tolerance applies to each axis separately. It keeps rounding left by the turns from counting
// as a move and causing needless repositioning.
bool SamePlace(Point2 a, Point2 b) {
    return std::fabs(a.x - b.x) <= kPlacementEpsilon && std::fabs(a.y - b.y) <= kPlacementEpsilon;
}

// The first line decides the kind for the whole chain; an empty chain counts as normal text.
uint32_t ChainKind(const TextChain& chain) {
    return chain.lines.empty() || !chain.lines.front() ? kNormalText : chain.lines.front()->enclosingType;
}

// True when the chain has no fixed bottom edge: any kind other than a box, or a box that may grow.
// Its size is then measured rather than read, and none of its lines is hidden.
bool IsGrowingOrOpen(const TextChain& chain) {
    return ChainKind(chain) != kBoxText || chain.boxCanGrow;
}

TextChain* ChainOfPlacedLine(LayoutRecord& layout, const TE_RECORD& line) {
    return FindChainOfTextObject(layout, line.GetId(), nullptr);
}

// The editing pair of an object pair in its chain.
void SetEditingPair(TextChain& chain, TextPosition& p) {
    p.editingId = p.objectId;
    p.editingOffset = p.objectOffset;
    // Free lines are edited under their own id, so the copied pair stands.
    if (chain.lines.empty() || !IsBoxOrBlockLine(*chain.lines.front())) return;
    int32_t before = 0;
    for (const TE_RECORD* line : chain.lines) {
        if (line->GetId() == p.objectId) break;
        before += int32_t(line->characters.size());
    }
    // Box and block chains are edited as one text under the first line's id. With lines of 5 and 8
    // records, offset 2 in the second line becomes offset 7 in the first.
    p.editingId = chain.lines.front()->GetId();
    p.editingOffset = before + p.objectOffset;
}

// The tallest baseline offset of the line's text descriptions.
double FirstBaselineOffset(LayoutRecord& layout, const TE_RECORD& line) {
    double offset = 0.0;
    bool any = false;
    for (const TextCharacter& c : line.characters) {
        const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
        if (!td) continue;
        const double b = BaselineOffset(layout, *td, line.verticalText != 0);
        // The any flag lets the first value found replace the initial 0 even when it is negative.
        // With no known text description the result stays 0.
        if (!any || b > offset) offset = b;
        any = true;
    }
    return offset;
}

// Where the line's own alignment point lies now: the edge (or middle) of its characters on its
// baseline, turned with the line about its origin.
Point2 CurrentAnchor(LayoutRecord& layout, TE_RECORD& line, int32_t alignment) {
    // Measured without rotation, so the edges lie along the baseline. For edges 100 and 180 the
    // point is at 100, 140 or 180 for alignment 0, 1 or 2.
    const Bounds b = line.GetBounds(layout, kLineAloneUnturned);
    double x = b.left;
    if (alignment == 1) x = (b.left + b.right) / 2.0;
    if (alignment == 2) x = b.right;
    return TurnPoint(Point2{x, line.txBase}, line.GetOrigin(), -EffectiveAngle(line), layout.pSCREENAR);
}

// Moves the line so that its alignment point comes to its stored anchor.
void MoveToAnchor(LayoutRecord& layout, TE_RECORD& line) {
    const Point2 now = CurrentAnchor(layout, line, LineAlignment(layout, line));
    const Point2 origin = line.GetOrigin();
    // The origin moves by the gap between the stored and the current anchor: with anchor x 300,
    // current x 280 and origin x 200, the new origin x is 220.
    const Point2 moved{origin.x + line.anchor.x - now.x, origin.y + line.anchor.y - now.y};
    if (!SamePlace(moved, origin)) static_cast<void>(SetObjectPosition(layout, line, moved, 0));
    line.replace = 0;
}

// The point at a length along a traced path and the path's angle there in degrees; the path's start
// (or (0, 0)) when the length passes its end.
std::pair<Point2, double> PointOnPath(const LineTrace::Pathv& path, double length) {
    LineTrace::Point point, normal;
    if (!LineTrace::PointAtLength(path.flattened, length, point, normal)) return {Point2{}, 0.0};
    // The path yields a normal, so a quarter turn is taken off its angle to get the direction of
    // the path itself.
    const double radians = std::atan2(normal.y, normal.x) - kQuarterTurn;
    return {Point2{point.x, point.y}, radians * kRadiansToDegrees};
}

std::vector<uint16_t> FittingLines(LayoutRecord& layout, TextChain& chain) {
    std::vector<uint16_t> ids;
    for (TE_RECORD* line : chain.lines)
        if (line && LineFitsInBox(layout, chain, *line)) ids.push_back(line->GetId());
    // Sorted by id because the symmetric difference in ResizeChainBox needs both of its ranges in
    // order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

bool IsBoxOrBlockLine(const TE_RECORD& line) {
    return line.enclosingType == kBoxText || line.enclosingType == kBlockText;
}

TextPosition TextPosition::FromChain(LayoutRecord& layout, uint32_t chainKey, int32_t chainOffset) {
    TextPosition p;
    TextChain* chain = FindChainOfObject(layout, int32_t(chainKey));
    if (!chain || chain->lines.empty()) return p;
    const int32_t end = ChainCharacterCount(layout, chainKey);
    p.chainKey = chainKey;
    // An offset outside the chain is pulled to its nearest end instead of being refused, unlike in
    // FromId.
    p.chainOffset = std::clamp(chainOffset, 0, end);
    const ObjectOffset at = ObjectOffsetOf(*chain, p.chainOffset);
    // A fresh position is returned because p already holds the chain key and offset; callers must
    // not see it half filled.
    if (at.object == 0) return TextPosition{};
    p.objectId = at.object;
    p.objectOffset = at.offset;
    SetEditingPair(*chain, p);
    return p;
}

// Treats the offset as counted from the start of line id and running on through the lines after
// it. The caller's offset is rewritten only when a line is found.
TE_RECORD* LookupTextObjectAt(LayoutRecord& layout, uint32_t id, int32_t& offset) {
    const TextPosition at = TextPosition::FromId(layout, id, offset, false);
    TE_RECORD* line = LookupTextObject(layout, at.objectId);
    if (line) offset = at.objectOffset;
    return line;
}

TextPosition TextPosition::FromId(LayoutRecord& layout, uint32_t id, int32_t offset, bool objectForm) {
    TextPosition p;
    TextChain* chain = FindChainOfTextObject(layout, id, nullptr);
    if (!chain) return p;
    offset = std::max(offset, 0);
    size_t i = FindObjectInChain(*chain, id);
    if (i >= chain->lines.size()) return p;
    // In object form the offset stays with the given line and has no upper check. Otherwise it is
    // carried forward through the chain.
    if (!objectForm) {
        for (; i < chain->lines.size(); ++i) {
            const int32_t records = int32_t(chain->lines[i]->characters.size());
            // An offset equal to the record count belongs to the next line: with 5 records, offset
            // 4 stays and offset 5 becomes offset 0 of the line after.
            if (offset < records) break;
            offset -= records;
        }
        // Past the last line's records the walk has left the chain.
        if (i == chain->lines.size()) return p;
    }
    p.chainKey = uint32_t(chain->key);
    p.objectId = chain->lines[i]->GetId();
    p.objectOffset = offset;
    p.chainOffset = ChainOffsetOf(*chain, p.objectId, offset).offset;
    SetEditingPair(*chain, p);
    return p;
}

// The sum is the upper limit FromChain clamps to; an unknown chain counts as 0.
int32_t ChainCharacterCount(LayoutRecord& layout, uint32_t chainKey) {
    const TextChain* chain = FindChainOfObject(layout, int32_t(chainKey));
    if (!chain) return 0;
    int32_t sum = 0;
    for (const TE_RECORD* line : chain->lines)
        if (line) sum += GetLineCharCount(*line);
    return sum;
}

// Falls back to the line itself for free lines and for a chain that cannot be found, so the
// returned reference is always usable.
TE_RECORD& ChainHead(LayoutRecord& layout, TE_RECORD& line) {
    if (!IsBoxOrBlockLine(line)) return line;
    TextChain* chain = ChainOfPlacedLine(layout, line);
    return chain && !chain->lines.empty() && chain->lines.front() ? *chain->lines.front() : line;
}

Point2 ChainOrigin(LayoutRecord& layout, const TE_RECORD& line) {
    const TextChain* chain = ChainOfPlacedLine(layout, line);
    return chain ? Point2{chain->positionX, chain->positionY} : Point2{};
}

// This is the point the line turns about: the chain position for box and block lines, the cursor
// for spline lines, the line's own origin for the rest. With raw set, the own origin is given
// whatever the kind.
Point2 TextObjectOrigin(LayoutRecord& layout, const TE_RECORD& line, bool raw) {
    if (!raw && IsBoxOrBlockLine(line)) return ChainOrigin(layout, line);
    if (!raw && line.enclosingType == kSplineText) return line.cursor;
    return line.GetOrigin();
}

// Spline text reports 0 because the path gives each character its own angle; turning the line as
// well would apply a rotation twice.
double EffectiveAngle(const TE_RECORD& line) {
    if (line.enclosingType == kSplineText) return 0.0;
    return line.GetRotation();
}

double ChainWidth(LayoutRecord& layout, TextChain& chain) {
    // sizeX is stored divided by the aspect, as ResizeChainBox does it, so it is multiplied back
    // here: 80 at an aspect of 1.25 gives 100.
    if (ChainKind(chain) == kBoxText) return chain.sizeX * layout.pSCREENAR;
    double widest = 0.0;
    for (TE_RECORD* line : chain.lines) {
        if (!line) continue;
        const Bounds b = line->GetBounds(layout, kChainLineWidthFlags);
        widest = std::max(widest, b.right - b.left);
    }
    return widest;
}

Point2 ChainBoxSize(LayoutRecord& layout, TextChain& chain, bool block) {
    // Only a box of fixed size can answer from its stored size; the others are measured through
    // the bounds of their first line.
    if (!IsGrowingOrOpen(chain)) return {chain.sizeX * layout.pSCREENAR, chain.sizeY};
    if (chain.lines.empty() || !chain.lines.front()) return {};
    if (!IsBoxOrBlockLine(*chain.lines.front())) return {}; // an unchained kind has no box
    const uint32_t flags = block && ChainKind(chain) == kBlockText ? kBlockSizeFlags : kLineSizeFlags;
    const Bounds b = chain.lines.front()->GetBounds(layout, flags);
    return {b.right - b.left, b.bottom - b.top};
}

// Box and block lines answer with the first line's alignment, so a later line's own field has no
// say in placement.
int32_t LineAlignment(LayoutRecord& layout, TE_RECORD& line) {
    return ChainHead(layout, line).Alignment;
}

Point2 ChainFirstLineOrigin(LayoutRecord& layout, TextChain& chain) {
    const Point2 box{chain.positionX, chain.positionY};
    if (chain.lines.empty() || !chain.lines.front()) return box;
    TE_RECORD& first = *chain.lines.front();
    Point2 p = box;
    const int32_t alignment = first.Alignment;
    // For a box at x 50 and width 200, the point lies at 50, 150 or 250 for alignment 0, 1 or 2
    // before it is turned about the corner. The drop to the first baseline is not included.
    if (alignment == 1) p.x += ChainWidth(layout, chain) / 2.0;
    if (alignment == 2) p.x += ChainWidth(layout, chain);
    return TurnPoint(p, box, -EffectiveAngle(first), layout.pSCREENAR);
}

// Each branch finds the point in unrotated coordinates, and the last step turns it about the
// line's reference point. Box lines take x from the box edges, block lines from the chain's
// anchor, and other lines from their own bounds.
Point2 LineAnchor(LayoutRecord& layout, TE_RECORD& line, int32_t alignment) {
    const double aspect = layout.pSCREENAR;
    const double angle = EffectiveAngle(line);
    TextChain* chain = IsBoxOrBlockLine(line) ? ChainOfPlacedLine(layout, line) : nullptr;
    Point2 p;
    if (chain && line.enclosingType == kBoxText) {
        // The box's own width, in the units of the line's positions (the width the flow fits lines
        // in), not the box's width on the screen.
        const double width = chain->sizeX;
        p.x = chain->positionX + (alignment == 1 ? width / 2.0 : alignment == 2 ? width : 0.0);
        p.y = LineOffsetInChain(layout, line);
    } else if (chain) {
        const Point2 box{chain->positionX, chain->positionY};
        // The chain's anchor is stored already turned, so it is turned back by the positive angle
        // first. Only x is used, since y depends on the line.
        p.x = TurnPoint(Point2{chain->anchorX, chain->anchorY}, box, angle, aspect).x;
        p.y = LineOffsetInChain(layout, line);
    } else {
        const Bounds b = line.GetBounds(layout, kLineAloneUnturned);
        p.x = alignment == 1 ? (b.left + b.right) / 2.0 : alignment == 2 ? b.right : b.left;
        p.y = line.txBase;
    }
    return TurnPoint(p, TextObjectOrigin(layout, line, false), -angle, aspect);
}

double LineOffsetInChain(LayoutRecord& layout, TE_RECORD& line) {
    const TextChain* chain = ChainOfPlacedLine(layout, line);
    if (!chain || chain->lines.empty()) return line.txBase;
    double y = chain->positionY + FirstBaselineOffset(layout, *chain->lines.front());
    // The lines from the second up to this one add their steps; the first line adds none (the loop
    // below would add every line's when it never meets the first).
    if (chain->lines.front() == &line) return y;
    for (size_t i = 1; i < chain->lines.size(); ++i) {
        y += LineHeight(layout, *chain->lines[i]) + chain->leading;
        if (chain->lines[i] == &line) break;
    }
    return y;
}

// Records where the alignment point should be and moves nothing. The replace flag is cleared
// because a newly computed anchor needs no placing. Without thisLineOnly the first line is done,
// then the whole chain of a box or block line.
void ComputeAnchor(LayoutRecord& layout, TE_RECORD& line, bool thisLineOnly) {
    if (thisLineOnly) {
        line.anchor = LineAnchor(layout, line, LineAlignment(layout, line));
        line.replace = 0;
        return;
    }
    ComputeAnchor(layout, ChainHead(layout, line), true);
    // While loading, the work stops after the chain's first line.
    if (layout.state && layout.state->loading) return;
    if (!IsBoxOrBlockLine(line)) return;
    if (TextChain* chain = ChainOfPlacedLine(layout, line))
        for (TE_RECORD* each : chain->lines)
            if (each) ComputeAnchor(layout, *each, true);
}

// Does nothing unless replace is set. The unnamed argument has no effect: a box or block line
// brings its whole chain to the stored anchors, so the anchors of the other lines must be worth
// moving to.
void PlaceLine(LayoutRecord& layout, TE_RECORD& line, bool) {
    if (!line.replace) return;
    TextChain* chain = IsBoxOrBlockLine(line) ? ChainOfPlacedLine(layout, line) : nullptr;
    if (chain) {
        for (TE_RECORD* each : chain->lines)
            if (each) MoveToAnchor(layout, *each);
    } else {
        MoveToAnchor(layout, line);
    }
    line.replace = 0;
}

void MarkAndPlaceLine(LayoutRecord& layout, TE_RECORD& line, bool thisLineOnly) {
    line.replace = 1;
    PlaceLine(layout, line, thisLineOnly);
}

// Returns false, with nothing touched or recorded, when the first line already has this alignment.
bool SetChainAlignment(LayoutRecord& layout, TE_RECORD& line, int32_t alignment) {
    TE_RECORD& head = ChainHead(layout, line);
    if (head.Alignment == alignment) return false;
    ObjectBatchScope batch(layout);
    TextChain* chain = ChainOfPlacedLine(layout, head);
    std::vector<TE_RECORD*> lines = chain ? chain->lines : std::vector<TE_RECORD*>{&head};
    // The first line has to come first: placement reads the alignment from it, so the later lines
    // are already placed by the new value. Placing one line moves the whole chain, so a later line
    // may first go to its old anchor and settle when its own turn comes.
    for (TE_RECORD* each : lines) {
        if (!each) continue;
        const ChangeRecord change = MakeChangeRecord(*each);
        each->Alignment = alignment;
        ComputeAnchor(layout, *each, true);
        MarkAndPlaceLine(layout, *each, true);
        each->contentChanged = 1;
        for (CachedBox& box : each->boxes) box.valid = 0;
        RecordObjectChange(layout, change);
    }
    return true;
}

void ResizeChainBox(LayoutRecord& layout, TE_RECORD& line, Point2 size) {
    if (!IsBoxOrBlockLine(line)) return;
    TextChain* chain = ChainOfPlacedLine(layout, line);
    if (!chain || !layout.state) return;
    // The width arrives in screen units and is stored divided by the aspect: 100 at 1.25 becomes
    // 80. The comparison below relies on this being done first.
    size.x /= layout.pSCREENAR;
    if (SamePlace(size, Point2{chain->sizeX, chain->sizeY})) return;
    ObjectBatchScope batch(layout);
    // Taken before the size changes, as the fit of each line depends on the chain's height.
    const std::vector<uint16_t> before = FittingLines(layout, *chain);
    chain->sizeX = size.x;
    chain->sizeY = size.y;
    // Only a box flows its text to its size; for a block the new size is just stored.
    if (line.enclosingType == kBoxText) {
        const Point2 first = ChainFirstLineOrigin(layout, *chain);
        chain->anchorX = first.x;
        chain->anchorY = first.y;
        for (TE_RECORD* each : chain->lines)
            if (each) each->contentChanged = 1;
        static_cast<void>(ReflowChain(layout, *chain));
        const std::vector<uint16_t> after = FittingLines(layout, *chain);
        std::vector<uint16_t> changed;
        std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                      std::back_inserter(changed));
        for (uint16_t id : changed)
            if (TE_RECORD* each = LookupTextObject(layout, id)) {
                ChangeRecord record = MakeChangeRecord(*each);
                record.kind = 1; // drawn again: it came into the box or left it
                RecordObjectChange(layout, record);
            }
    }
    // The change is filed under the first line's id, or under the given line's base id when the
    // chain is empty.
    const uint16_t base = chain->lines.empty() ? line.GetBaseId() : chain->lines.front()->GetId();
    layout.state->changeSets[kChangedObjectKeys][base] |= 1;
}

bool SetBoxOrigin(LayoutRecord& layout, TE_RECORD& line, Point2 point) {
    if (!IsBoxOrBlockLine(line)) return false;
    TextChain* chain = ChainOfPlacedLine(layout, line);
    if (!chain) return false;
    const Point2 old{chain->positionX, chain->positionY};
    if (SamePlace(point, old)) return false;
    chain->positionX = point.x;
    chain->positionY = point.y;
    // Must follow the new position, since the chain's anchor is derived from it.
    const Point2 first = ChainFirstLineOrigin(layout, *chain);
    chain->anchorX = first.x;
    chain->anchorY = first.y;
    // The anchors of a block's lines are shifted by the same distance as the block, then the lines
    // are brought to them. A box needs only the restacking below.
    if (line.enclosingType == kBlockText) {
        for (TE_RECORD* each : chain->lines)
            if (each)
                each->anchor = Point2{each->anchor.x + point.x - old.x, each->anchor.y + point.y - old.y};
        MarkAndPlaceLine(layout, line, false);
    }
    StackLines(layout, *chain);
    return true;
}

// Only the baseline counts, so descenders may reach below the edge. With positionY 100 and sizeY
// 50, a baseline at 150 fits and one at 151 does not. The turn by the positive angle makes the
// test hold for rotated boxes.
bool LineFitsInBox(LayoutRecord& layout, TextChain& chain, TE_RECORD& line) {
    if (IsGrowingOrOpen(chain)) return true;
    const Point2 box{chain.positionX, chain.positionY};
    const Point2 baseline = TurnPoint(line.GetOrigin(), box, EffectiveAngle(line), layout.pSCREENAR);
    return baseline.y <= chain.positionY + chain.sizeY;
}

void StackLines(LayoutRecord& layout, TextChain& chain) {
    if (chain.lines.empty() || !chain.lines.front()) return;
    TE_RECORD& first = *chain.lines.front();
    const double aspect = layout.pSCREENAR;
    if (IsBoxOrBlockLine(first)) {
        // The first-line origin lowered onto the first baseline.
        first.anchor = LineAnchor(layout, first, first.Alignment);
        MarkAndPlaceLine(layout, first, true);
    }
    // Runs front to back because each line is placed from the origin of the one before it, which
    // must already be final.
    for (size_t i = 1; i < chain.lines.size(); ++i) {
        TE_RECORD& previous = *chain.lines[i - 1];
        TE_RECORD& line = *chain.lines[i];
        if (line.enclosingType == kSplineText) continue;
        const double step = LineHeight(layout, previous) + chain.leading;
        const Point2 at = previous.GetOrigin();
        const Point2 below = TurnPoint(Point2{at.x, at.y + step}, at, -EffectiveAngle(line), aspect);
        if (!SamePlace(below, line.GetOrigin())) static_cast<void>(SetObjectPosition(layout, line, below, 0));
    }
    if (ChainKind(chain) == kBlockText)
        for (TE_RECORD* each : chain.lines)
            if (each) each->contentChanged = 1;
}

bool PlaceFirstLineAtAnchor(LayoutRecord& layout, TextChain& chain) {
    TE_RECORD* first = chain.lines.empty() ? nullptr : chain.lines.front();
    if (!first || !IsBoxOrBlockLine(*first)) return false;
    // The anchor is refreshed first, since the chain's position or size may have changed since it
    // was stored. The result tells the caller whether the line moved.
    first->anchor = LineAnchor(layout, *first, first->Alignment);
    const Point2 now = CurrentAnchor(layout, *first, first->Alignment);
    const Point2 origin = first->GetOrigin();
    const Point2 moved{origin.x + first->anchor.x - now.x, origin.y + first->anchor.y - now.y};
    if (SamePlace(moved, origin)) return false;
    // Moved in place, as the flow moves the lines after it: the flow records what changed itself.
    first->XPos = moved.x;
    first->txBase = moved.y;
    first->cursor = moved;
    // The coordinates are written directly, so the cached boxes still describe the old place and
    // have to be dropped here.
    for (CachedBox& box : first->boxes) box.valid = 0;
    return true;
}

// On a spline the character's x serves as a length along the traced path. Elsewhere the character
// is placed on the unrotated baseline and then turned about the line's origin.
std::pair<Point2, double> LocateCharacter(LayoutRecord& layout, TE_RECORD& line, uint32_t index) {
    if (line.enclosingType == kSplineText) {
        LineTrace::Pathv path;
        TracePathOfLine(layout, line, path);
        const auto [point, angle] = PointOnPath(path, CharacterX(layout, line, index, false));
        return {point, angle};
    }
    const CharacterPlace place = PlaceCharacter(layout, line, index);
    const double angle = EffectiveAngle(line);
    return {TurnPoint(Point2{place.x, place.baseline}, line.GetOrigin(), -angle, layout.pSCREENAR), angle};
}

// Null at the end of the chain, and for a line that has no chain.
TE_RECORD* NextLine(LayoutRecord& layout, const TE_RECORD& line) {
    TextChain* chain = ChainOfPlacedLine(layout, line);
    if (!chain) return nullptr;
    const size_t i = FindObjectInChain(*chain, line.GetId());
    return i + 1 < chain->lines.size() ? chain->lines[i + 1] : nullptr;
}

TE_RECORD* PreviousLine(LayoutRecord& layout, const TE_RECORD& line) {
    TextChain* chain = ChainOfPlacedLine(layout, line);
    if (!chain) return nullptr;
    const size_t i = FindObjectInChain(*chain, line.GetId());
    return i > 0 && i < chain->lines.size() ? chain->lines[i - 1] : nullptr;
}

double ChainLeading(LayoutRecord& layout, const TE_RECORD& line) {
    const TextChain* chain = ChainOfPlacedLine(layout, line);
    return chain ? chain->leading : 0.0;
}

// The point is taken by value, so the caller's copy stays as it was. In this code the negated text
// angle leads from unrotated coordinates to the layout, and the positive angle leads back.
Point2 TurnPoint(Point2 p, Point2 centre, double degrees, double aspect) {
    RotatePointAbout(p, centre, degrees * kDegreesToRadians, aspect);
    return p;
}

// Takes radians, unlike TurnPoint, and turns a vector of the given length along y about (0, 0).
Point2 OffsetVector(double length, double radians, double aspect) {
    Point2 v{0.0, length};
    RotatePointAbout(v, {}, radians, aspect);
    return v;
}

uint32_t CharacterAtPoint(LayoutRecord& layout, TE_RECORD& line, Point2 point) {
    const double aspect = layout.pSCREENAR;
    const Point2 origin = line.GetOrigin();
    // The point is brought into the line's unrotated frame, where its distance from the origin
    // along x is enough to find the character on a straight line.
    const Point2 p = TurnPoint(point, origin, EffectiveAngle(line), aspect);
    if (line.enclosingType != kSplineText) return CharacterIndexAt(layout, line, p.x - origin.x);
    LineTrace::Pathv path;
    TracePathOfLine(layout, line, path);
    uint32_t best = 0;
    double bestDistance = 99999.0;
    for (uint32_t i = 0; i < MeasuredCharacterCount(line); ++i) {
        // Distances go to the middle of each character: x 40 with an advance of 10 is tested at
        // 45.
        const double middle = CharacterX(layout, line, i, false) + line.characters[i].advance / 2.0;
        const Point2 on = PointOnPath(path, middle).first;
        const double d = std::hypot(on.x - p.x, on.y - p.y);
        // The strict comparison keeps the earlier of two equally near characters. A line with no
        // measured characters gives index 0.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::pair<Point2, Point2> CaretSegment(LayoutRecord& layout, TE_RECORD& line, uint32_t index, uint32_t td) {
    const auto [base, angle] = LocateCharacter(layout, line, index);
    // A text description of 0 asks for that of the character at the index, held to the last record
    // when the index is past the end.
    if (td == 0 && !line.characters.empty())
        td = line.characters[std::min<size_t>(index, line.characters.size() - 1)].textDescription;
    const TextDescriptionRecord* description = layout.tables.textDescriptions.Find(td);
    // Without a description or usable metrics the caret shrinks to a single point on the baseline;
    // callers still get a valid position.
    if (!description) return {base, base};
    int32_t ascent = 0, descent = 0;
    if (!GetFontMetrics(layout, *description, ascent, descent, line.verticalText != 0) ||
        ascent + descent <= 0)
        return {base, base};
    const double h = description->txHeight;
    // The text height is shared out in the ratio of the font's metrics: ascent 800 and descent 200
    // with height 50 give 40 above the baseline and 10 below.
    const double up = double(ascent) * h / (double(ascent) + descent);
    const double down = double(descent) * h / (double(ascent) + descent);
    Point2 top{base.x, base.y - up}, bottom{base.x, base.y + down};
    if (!line.verticalText) {
        const double lean =
            std::tan(description->txSlant * kDegreesToRadians) * layout.pSCREENAR * description->txWidth;
        // The caret leans with slanted text. Each end takes its share of the lean, so with 40 of
        // 50 above the baseline the top shifts by 0.8 of it and the bottom by 0.2 the other way.
        top.x += lean * up / h;
        bottom.x -= lean * down / h;
    }
    return {TurnPoint(top, base, -angle, layout.pSCREENAR),
            TurnPoint(bottom, base, -angle, layout.pSCREENAR)};
}

void RefreshTextObject(LayoutRecord& layout, TE_RECORD& line) {
    // With fewer than two records nothing is measured or recorded. The pending bits are cleared,
    // and only the boxes and the anchor are renewed.
    if (line.characters.size() < 2) {
        line.remeasure &= ~3u;
        for (CachedBox& box : line.boxes) box.valid = 0;
        ComputeAnchor(layout, line, true);
        return;
    }
    // Made before the measurement alters the line, but handed over only after the anchor is final.
    const ChangeRecord change = MakeChangeRecord(line);
    line.remeasure |= 3;
    static_cast<void>(RemeasureTextObject(layout, line));
    static_cast<void>(RefreshLineLayout(layout, line));
    for (CachedBox& box : line.boxes) box.valid = 0;
    ComputeAnchor(layout, line, true);
    ChangeRecord record = change;
    record.kind = 1;
    RecordObjectChange(layout, record);
}

// Sets the flag only and records no change; null is returned when the id has no line.
TE_RECORD* MarkContentChanged(LayoutRecord& layout, uint32_t id) {
    TE_RECORD* line = LookupTextObject(layout, id);
    if (line) line->contentChanged = 1;
    return line;
}

} // namespace restrel
