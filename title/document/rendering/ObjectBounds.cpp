// Bounds of text lines, chains and graphics by bound flags, and the content extent of a layout.
#include "title/document/rendering/ObjectBounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "title/document/rendering/Boxes.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/Placement.h"

namespace restrel {

namespace {

// Answers where text lines, chains and graphics lie, by joining character boxes into line boxes,
// line boxes into chain unions and object bounds into the content extent of the layout. Results
// are cached at each of these three levels: ComputeLineBoxes fills the line's boxes and marks its
// chain's unions stale, and ChainContentBounds rebuilds those unions when they are next asked for.
// Boxes are built unturned, and rotation is applied as the last step of a bounds query.
// ContentExtentForEffect reads the cached extent without computing it, so ComputeContentExtent has
// to run first.
constexpr double kEffectsGrowth = 2.0;

// Joins margins side by side by the larger value, not by sum: a left of 3 and a left of 5 give 5,
// because both effects start from the same character edge.
void TakeLarger(BoxMargins& into, const BoxMargins& m) {
    into.left = std::max(into.left, m.left);
    into.top = std::max(into.top, m.top);
    into.right = std::max(into.right, m.right);
    into.bottom = std::max(into.bottom, m.bottom);
}

void Scale(BoxMargins& m, double factor) {
    m.left *= factor;
    m.top *= factor;
    m.right *= factor;
    m.bottom *= factor;
}

Bounds ToBounds(const CachedBox& box) {
    return Bounds{box.left, box.top, box.right, box.bottom};
}

// Setting valid here is what lets later queries read the box without computing it again, so a box
// is stored only once it is complete.
void Store(CachedBox& box, const Bounds& b) {
    box.left = b.left;
    box.top = b.top;
    box.right = b.right;
    box.bottom = b.bottom;
    box.valid = 1;
}

void Grow(Bounds& box, const BoxMargins& m) {
    GrowBox(box, m.left, m.top, m.right, m.bottom);
}

// These two kinds are bounded through their TextChain; lines of other kinds are bounded one by
// one.
bool IsLinkedChainKind(uint32_t kind) {
    return kind == kBoxText || kind == kBlockText;
}

// The chain's three unions over its lines, each line measured alone: face + tabs, extended face and
// effects + tabs without snapping. A line whose boxes had to be computed makes the unions stale.
Bounds ChainContentBounds(LayoutRecord& layout, TextChain& chain, uint32_t flags) {
    // Each set holds 0x80, the line measured alone. The last is 0x80 + 0x10 + 0x8 + 0x2: alone,
    // unsnapped, with tabs and effects. The order matches the index chosen at the end of the
    // function.
    static constexpr uint32_t kUnionFlags[3] = {0x89, 0x289, 0x9A};
    for (TE_RECORD* line : chain.lines)
        for (uint32_t f : kUnionFlags)
            if (line && !line->boxes[CachedBoxForFlags(f)].valid) {
                // One call fills all five boxes of the line, so the remaining flag sets then find
                // theirs valid.
                ComputeLineBoxes(layout, *line);
                chain.boundsStale = 1;
            }
    if (chain.boundsStale) {
        // Each line's box in the chain's own frame: the chain turns as a whole afterwards.
        const Point2 position{chain.positionX, chain.positionY};
        for (int u = 0; u < 3; ++u) {
            Bounds all{};
            bool first = true;
            for (TE_RECORD* line : chain.lines) {
                if (!line) continue;
                // The first line's box is taken as it is and later ones are joined to it; null
                // entries are skipped without using up the first place.
                const Bounds b = GetTextObjectBox(layout, *line, position, kUnionFlags[u]);
                all = first ? b : UnionBoxes(all, b);
                first = false;
            }
            chain.bounds[u][0] = all.left;
            chain.bounds[u][1] = all.top;
            chain.bounds[u][2] = all.right;
            chain.bounds[u][3] = all.bottom;
        }
        // Cleared only after the three unions are stored. ComputeLineBoxes sets the mark again as
        // soon as a line of the chain is recomputed.
        chain.boundsStale = 0;
    }
    // Effects win over the extended face when both flags are set: 0x202 picks union 2. With
    // neither flag the face union is answered, tabs included, even when kBoundTabs is not set.
    const int u = (flags & kBoundEffects) ? 2 : (flags & kBoundExtendedFace) ? 1 : 0;
    return Bounds{chain.bounds[u][0], chain.bounds[u][1], chain.bounds[u][2], chain.bounds[u][3]};
}

// The bounds of the characters of a line on a spline, set along its path from the line's position;
// the pivot is the middle of the path's box.
Bounds PathLineBounds(LayoutRecord& layout, TE_RECORD& line, uint32_t flags, Point2& pivot) {
    std::vector<PathCharacter> records;
    const uint32_t placed = SetPathCharacters(layout, line, records);
    const Point2 origin = line.GetOrigin();
    Bounds box{};
    // Only the characters that SetPathCharacters placed are read, and those without a valid box
    // add nothing. The boxes are relative to the line, so its origin is added once after the
    // union.
    for (uint32_t i = 0; i < placed; ++i)
        if (records[i].box.valid) box = UnionBoxes(box, ToBounds(records[i].box));
    if (!IsEmptyBox(box))
        box = Bounds{box.left + origin.x, box.top + origin.y, box.right + origin.x, box.bottom + origin.y};
    if (flags & kBoundEffects) GrowBox(box, kEffectsGrowth, kEffectsGrowth, kEffectsGrowth, kEffectsGrowth);
    pivot = PathLinePivot(layout, line);
    return box;
}

} // namespace

// Takes the middle of the flattened path's box and adds the line's origin: a path spanning x 10 to
// 30 on a line at x 100 turns about x 120. PathLineBounds hands this point on as its pivot.
Point2 PathLinePivot(LayoutRecord& layout, TE_RECORD& line) {
    LineTrace::Pathv path;
    TracePathOfLine(layout, line, path);
    const std::array<double, 4> p = LineTrace::ListBounds(path.flattened);
    const Point2 origin = line.GetOrigin();
    return Point2{origin.x + (p[0] + p[2]) / 2.0, origin.y + (p[1] + p[3]) / 2.0};
}

// Collects margins in two sets, one for ordinary fragments and one for extended shadow fragments.
// The shadow set counts only if the style's last fragment is an extended shadow; otherwise the
// face set is returned alone.
BoxMargins StyleMargins(const LayoutRecord& layout, uint32_t style, uint32_t textDescription, bool vertical) {
    BoxMargins face, shadow;
    const StyleRecord* s = const_cast<LayoutRecord&>(layout).tables.styles.Find(style);
    const TextDescriptionRecord* td =
        const_cast<LayoutRecord&>(layout).tables.textDescriptions.Find(textDescription);
    if (!s || !td) return face;
    const double size = td->txHeight;
    const bool absolute = s->positionDominance != 0;
    // A column of text turns its fragments a quarter further.
    const double objectAngle = vertical ? -90.0 : 0.0;
    for (const Fragment& f : s->fragments)
        ShadowMargins(f, *s, size, objectAngle, f.isExtendedShadowFragment ? shadow : face);
    // Neither ratio can shrink the margins, since each is held to at least 1. A screen ratio of
    // 1.2 with a text width 1.5 times its height gives 1.8; a narrow text width of 0.5 counts as
    // 1. A size of zero skips the division.
    const double factor =
        std::max(1.0, layout.pSCREENAR) * std::max(1.0, size > 0.0 ? td->txWidth / size : 1.0);
    Scale(face, factor);
    Scale(shadow, factor);
    if (s->fragments.empty() || !s->fragments.back().isExtendedShadowFragment) return face;
    // A soft shadow blurs around its own offset.
    const Fragment& soft = s->fragments.back();
    // A softness of 0 still blurs by 2.5, and a softness of 10 blurs by 5.
    const double blur = (s->shadow_softness * 0.1 + 1.0) * 2.5;
    // Relative offsets are in 1/320 of the text height: an offset of 8 at height 40 becomes 1.
    const double offset = absolute ? soft.offset : soft.offset * size * 0.003125;
    // The blur is measured as if it were a fragment of its own. Its size and offset are already
    // final, so it goes with a temporary style whose positionDominance is set, the same test that
    // makes an offset absolute above.
    Fragment spreadOf;
    spreadOf.angle = soft.angle;
    spreadOf.size = blur;
    spreadOf.offset = offset;
    StyleRecord absoluteValues;
    absoluteValues.positionDominance = 1;
    BoxMargins spread;
    ShadowMargins(spreadOf, absoluteValues, size, objectAngle, spread);
    // The spread has not been through Scale, so only its sides are widened for the screen ratio: a
    // blur of 5 at ratio 1.2 adds 1 on the left and 1 on the right.
    spread.left += blur * (layout.pSCREENAR - 1.0);
    spread.right += blur * (layout.pSCREENAR - 1.0);
    TakeLarger(shadow, spread);
    TakeLarger(face, shadow);
    return face;
}

namespace {

// The boxes of character i of a line: its cell, its ink box and its cell widened over the ink.
struct CharacterBoxes {
    Bounds cell, ink, wide;
    bool tab = false;
};

// Requires i to be below the measured character count: characters[i] is read unchecked, and a tab
// also looks up the place of character i + 1, which is at worst the terminator.
CharacterBoxes BoxesOfCharacter(LayoutRecord& layout, TE_RECORD& line, uint32_t i) {
    const bool path = line.enclosingType == kSplineText;
    const bool vertical = line.verticalText != 0;
    const TextCharacter& c = line.characters[i];
    const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
    const double size = td ? td->txHeight : 0.0;
    CharacterBoxes b;
    b.tab = c.code == 9;
    const CharacterPlace place = PlaceCharacter(layout, line, i);
    double x0 = place.x;
    double x1 = b.tab ? PlaceCharacter(layout, line, i + 1).x : x0 + c.advance;
    // On a path a character is centred on its place, by its advance without the adjustment. With
    // an advance of 12 and an adjustment of 2 the cell runs from x - 5 to x + 7.
    if (path) {
        const double half = (c.advance - c.advanceAdjustment) / 2.0;
        x0 -= half;
        x1 -= half;
    }
    b.cell = Bounds{x0, place.top, x1, place.top + size};
    const double inkTop = place.baseline - c.ascent;
    b.ink = Bounds{x0 + c.leftOffset, inkTop, x0 + c.leftOffset + c.glyphWidth, inkTop + c.glyphHeight};
    // Terminators, tabs and path characters take the cell's horizontal span; top and bottom still
    // come from the glyph.
    if (c.code == 0 || b.tab || path) {
        b.ink.left = b.cell.left;
        b.ink.right = b.cell.right;
    }
    // An underline runs the full width of the cell and reaches below the ink by a tenth of the
    // size, 4 for a size of 40.
    if (td && td->txUnderline) {
        b.ink.left = std::min(b.ink.left, b.cell.left);
        b.ink.right = std::max(b.ink.right, b.cell.right);
        b.ink.bottom += 0.1 * size;
    }
    b.wide = b.cell;
    b.wide.left = std::min(b.cell.left, b.ink.left);
    b.wide.right = std::max(b.cell.right, b.ink.right);
    // Height is widened over the ink for vertical text only, so the extended face of a horizontal
    // line stays as tall as its cells.
    if (vertical) {
        b.wide.top = std::min(b.cell.top, b.ink.top);
        b.wide.bottom = std::max(b.cell.bottom, b.ink.bottom);
    }
    return b;
}

} // namespace

// An index at or past the terminator gives a default box instead of reaching the unchecked access
// in BoxesOfCharacter.
Bounds UnturnedCharacterCell(LayoutRecord& layout, TE_RECORD& line, uint32_t i) {
    return i < MeasuredCharacterCount(line) ? BoxesOfCharacter(layout, line, i).cell : Bounds{};
}

Bounds ExtendedFaceOfCharacters(LayoutRecord& layout, TE_RECORD& line, uint32_t first, uint32_t end) {
    Bounds extended{};
    // Clamping the end lets callers pass a count that is too large; a first at or past the end
    // gives the default box.
    end = std::min(end, MeasuredCharacterCount(line));
    for (uint32_t i = first; i < end; ++i)
        extended = UnionBoxes(extended, BoxesOfCharacter(layout, line, i).wide);
    return extended;
}

// Builds the five boxes in one pass over the characters before the terminator, then replaces or
// completes them when the line holds no character but tabs.
void ComputeLineBoxes(LayoutRecord& layout, TE_RECORD& line) {
    const uint32_t n = MeasuredCharacterCount(line);
    const bool vertical = line.verticalText != 0;
    Bounds face{}, faceTabs{}, extended{}, effects{}, effectsTabs{};
    bool anyCharacter = false;
    for (uint32_t i = 0; i < n; ++i) {
        const TextCharacter& c = line.characters[i];
        const CharacterBoxes boxes = BoxesOfCharacter(layout, line, i);
        const Bounds& cell = boxes.cell;
        Bounds ink = boxes.ink;
        const Bounds& wide = boxes.wide;
        const bool tab = boxes.tab;
        const BoxMargins m = StyleMargins(layout, c.style, c.textDescription, vertical);
        faceTabs = UnionBoxes(faceTabs, cell);
        extended = UnionBoxes(extended, wide);
        // The box with tabs covers ink and cell together, so blank advance counts; the plain
        // effects box further down takes the ink alone. Both are grown by the same style margins.
        Bounds inkAndCell = UnionBoxes(ink, cell);
        Grow(inkAndCell, m);
        effectsTabs = UnionBoxes(effectsTabs, inkAndCell);
        // Tabs have reached the three boxes that include them by now and must not widen face or
        // effects.
        if (tab) continue;
        anyCharacter = true;
        face = UnionBoxes(face, cell);
        Grow(ink, m);
        effects = UnionBoxes(effects, ink);
    }
    // Added once around the whole line, not per character.
    GrowBox(effects, kEffectsGrowth, kEffectsGrowth, kEffectsGrowth, kEffectsGrowth);
    GrowBox(effectsTabs, kEffectsGrowth, kEffectsGrowth, kEffectsGrowth, kEffectsGrowth);
    // The check for an empty vector guards characters[n], the terminator's record. A line without
    // even a terminator keeps the boxes as the loop left them.
    if (!anyCharacter && !line.characters.empty()) {
        // No character but tabs: a zero-wide face at the first non-tab position (the terminator's),
        // as tall as the terminator less one.
        const CharacterPlace end = PlaceCharacter(layout, line, n);
        const TextDescriptionRecord* td =
            layout.tables.textDescriptions.Find(line.characters[n].textDescription);
        const double height = td ? td->txHeight - 1.0 : 0.0;
        const double lineEnd = line.GetOrigin().x + CharacterX(layout, line, n, true);
        face = Bounds{end.x, end.top, std::max(end.x, lineEnd), end.top + height};
        effects = Bounds{end.x, end.top, end.x, end.top + height};
        // Spans from the line's position to the terminator, so leading tabs are covered. It may
        // have no width, hence the plain union; a box that is still empty is replaced instead of
        // joined.
        const Bounds start{std::min(end.x, line.XPos), end.top, end.x, end.top + height};
        faceTabs = IsEmptyBox(faceTabs) ? start : UnionBoxesPlain(faceTabs, start);
        extended = IsEmptyBox(extended) ? start : UnionBoxesPlain(extended, start);
        if (IsEmptyBox(effectsTabs)) effectsTabs = faceTabs;
    }
    Store(line.boxes[kFaceBox], face);
    Store(line.boxes[kEffectsBox], effects);
    Store(line.boxes[kEffectsTabsBox], effectsTabs);
    Store(line.boxes[kFaceTabsBox], faceTabs);
    Store(line.boxes[kExtendedFaceBox], extended);
    // The chain's unions were made from the old boxes, so they are marked for rebuilding.
    if (IsLinkedChainKind(line.enclosingType))
        if (TextChain* chain = FindChainOfObject(layout, line.chainKey)) chain->boundsStale = 1;
}

// Chooses among three sources: the spline path, the chain as a whole, or the line's own cached
// box. A linked line whose chain is not found is treated as a line alone. Each branch also sets
// the pivot for the turn at the end.
Bounds GetObjectBoundsByKind(LayoutRecord& layout, TE_RECORD& line, uint32_t flags) {
    const double aspect = layout.pSCREENAR;
    TextChain* chain =
        IsLinkedChainKind(line.enclosingType) ? FindChainOfObject(layout, line.chainKey) : nullptr;
    Point2 pivot;
    Bounds box{};
    if (line.enclosingType == kSplineText && !(flags & kBoundPathAsLine)) {
        box = PathLineBounds(layout, line, flags, pivot);
    } else if (chain && !(flags & kBoundLineAlone)) {
        pivot = Point2{chain->positionX, chain->positionY};
        if (line.enclosingType == kBlockText) {
            box = ChainContentBounds(layout, *chain, flags);
        } else if (chain->boxCanGrow) {
            // A growing box takes top and bottom from its content but keeps the chain's set width,
            // times the screen ratio.
            box = ChainContentBounds(layout, *chain, flags);
            box.left = chain->positionX;
            box.right = chain->positionX + chain->sizeX * aspect;
        } else {
            box = Bounds{chain->positionX, chain->positionY, chain->positionX + chain->sizeX * aspect,
                         chain->positionY + chain->sizeY};
        }
    } else {
        // Marking alone would put the rebuild off until the next use; calling LineLayout makes it
        // happen now.
        if (flags & kBoundRelayout) {
            MarkLineLayoutStale(line);
            static_cast<void>(LineLayout(layout, line));
        }
        // Held by reference, so the values that ComputeLineBoxes stores are the ones read below.
        CachedBox& cached = line.boxes[CachedBoxForFlags(flags)];
        if (!cached.valid) ComputeLineBoxes(layout, line);
        box = ToBounds(cached);
        pivot = line.GetOrigin();
        if ((flags & kBoundEffects) && !(flags & kBoundNoSnap)) {
            // An empty box is returned before pixel growth could give it an extent.
            if (IsEmptyBox(box)) return box;
            GrowBoxForPixel(box, aspect);
        }
    }
    if (!(flags & kBoundUnrotated)) RotatedBoxBounds(pivot, line.GetRotation(), aspect, box);
    return box;
}

Bounds GetGraphicBoundsByKind(LayoutRecord& layout, GE_RECORD* graphic, uint32_t flags) {
    if (!graphic) return Bounds{};
    const double aspect = layout.pSCREENAR;
    const Point2 at = graphic->cursor;
    Bounds box{at.x, at.y, at.x + graphic->size.x * aspect, at.y + graphic->size.y};
    // Taken before any margin is added: uneven margins, such as those of a shadow, would otherwise
    // move the point the graphic turns about.
    const Point2 centre{(box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0};
    if (flags & kBoundEffects) {
        const TextDescriptionRecord* td =
            layout.tables.textDescriptions.Find(layout.tables.defaultTextDescription);
        const BoxMargins m = StyleMargins(layout, graphic->style, td ? td->id : 0, false);
        Grow(box, m);
        GrowBox(box, kEffectsGrowth, kEffectsGrowth, kEffectsGrowth, kEffectsGrowth);
        GrowBoxForPixel(box, aspect);
        // The points with both ends of their handles: a handle may reach far outside the curve.
        if ((flags & kBoundControlPoints) && graphic->primitive >= 16 && graphic->primitive <= 18)
            for (const ControlPoint& p : graphic->controlPoints)
                for (const Point2 offset : {Point2{}, p.in, p.out}) {
                    const Point2 q{at.x + (p.point.x + offset.x) * aspect, at.y + p.point.y + offset.y};
                    box = UnionBoxesPlain(box, Bounds{q.x, q.y, q.x, q.y});
                }
    }
    if (!(flags & kBoundUnrotated)) RotatedBoxBounds(centre, graphic->rotation, aspect, box);
    return box;
}

// Force skips the cached answer but still stores the new one, so later calls without force see it.
Bounds ComputeContentExtent(LayoutRecord& layout, bool force) {
    double* cached = layout.tables.contentExtent;
    if (layout.tables.contentExtentValid && !force) return Bounds{cached[0], cached[1], cached[2], cached[3]};
    const double w = double(layout.pXPIXELS), h = double(layout.pYLINES);
    const Area& first = layout.defaults.SafeTitleArea;
    const Area& second = layout.defaults.SafeActionArea;
    Bounds all{};
    auto join = [&](Bounds b) {
        // Every object is grown before it is joined. Right and bottom are measured from the left
        // and top edges: at a width of 1920, a left of 0.1 and a right of 0.9 both add 192.
        GrowBox(b, w * first.left, h * first.top, w * (1.0 - first.right), h * (1.0 - first.bottom));
        all = UnionBoxes(all, b);
    };
    constexpr uint32_t kExtentFlags = kBoundEffects | kBoundNoSnap;
    for (const std::unique_ptr<Page>& page : layout.pages) {
        for (TextChain& chain : page->chains) {
            const bool linked = !chain.lines.empty() && chain.lines.front() &&
                                IsLinkedChainKind(chain.lines.front()->enclosingType);
            for (TE_RECORD* line : chain.lines) {
                if (line) join(GetObjectBoundsByKind(layout, *line, kExtentFlags));
                // The first line already answered with the bounds of its whole chain; further
                // lines would repeat them.
                if (linked) break;
            }
        }
        for (GE_RECORD* graphic : page->drawObjects)
            if (graphic && graphic->primitive != 0)
                join(GetGraphicBoundsByKind(layout, graphic, kExtentFlags));
    }
    GrowBox(all, w * second.left, h * second.top, w * second.right, h * second.bottom);
    // Gives callers an extent with a size even when no object has bounds.
    if (IsEmptyBox(all)) all = Bounds{0.0, 0.0, 1.0, 1.0};
    cached[0] = all.left;
    cached[1] = all.top;
    cached[2] = all.right;
    cached[3] = all.bottom;
    layout.tables.contentExtentValid = 1;
    return all;
}

Bounds ContentExtentForEffect(LayoutRecord& layout) {
    const double w = double(layout.pXPIXELS), h = double(layout.pYLINES);
    const Bounds frame{0.0, 0.0, w, h};
    // Other effects use the frame alone, whatever the content covers.
    if (!IsRollOrCrawl(layout)) return frame;
    const int32_t effect = layout.EffectType;
    const double* c = layout.tables.contentExtent;
    Bounds e{c[0], c[1], c[2], c[3]};
    if (RollOrCrawlWithoutRange(layout)) {
        SnapSpanToGrid(e.left, e.right, w);
        SnapSpanToGrid(e.top, e.bottom, h);
    }
    Bounds u = UnionBoxes(frame, e);
    // The extent may leave the frame vertically only, and the growth direction pins one end. For a
    // frame of 0 to 1080 and content from -200 to 3000, direction 0 gives 0 to 3000 and direction
    // 1 gives -200 to 1080. Other directions leave both ends free.
    if (effect == 1) {
        u.left = frame.left;
        u.right = frame.right;
        if (layout.growthDirection == 0) u.top = frame.top;
        if (layout.growthDirection == 1) u.bottom = frame.bottom;
    } else {
        // The same rule turned sideways: height is held to the frame and the direction pins left
        // or right.
        u.top = frame.top;
        u.bottom = frame.bottom;
        if (layout.growthDirection == 0) u.left = frame.left;
        if (layout.growthDirection == 1) u.right = frame.right;
    }
    return u;
}

} // namespace restrel
