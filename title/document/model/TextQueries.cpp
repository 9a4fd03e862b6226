// Text queries, hit tests and selection geometry.
#include "title/document/model/TextQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/GrabHandles.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/rendering/Paths.h"
#include "title/document/rendering/Placement.h"

namespace restrel {

namespace {

constexpr uint32_t kHitBoundFlags = 133;
constexpr uint32_t kSplineFaceFlags = 5;
constexpr uint32_t kSplineAreaFlags = 278;

// ClassifyLineHit gives 2 for a point left of the line's box and 4 for one right of it, both at
// the height of the box. Spline lines get neither.
bool SideClass(int32_t c) {
    return c == 2 || c == 4;
}

// The character positions of a line and chain position pairs: the line holding a chain position.
TE_RECORD* LineAtChainOffset(LayoutRecord& layout, uint32_t chainKey, int32_t chainOffset, int32_t& offset) {
    // FromChain clamps the position, so one past the end of the chain still names a place in it,
    // and offset is the place within the line that is returned.
    const TextPosition p = TextPosition::FromChain(layout, chainKey, chainOffset);
    offset = p.objectOffset;
    return LookupTextObject(layout, p.objectId);
}

TextChain* ChainOfLine(LayoutRecord& layout, const TE_RECORD& line) {
    return FindChainOfTextObject(layout, line.GetId(), nullptr);
}

// Leadings of lines [first, first + count): null when the call reads or writes nothing, with the answer.
TextChain* LeadingRange(LayoutRecord* layout, uint32_t chainKey, uint32_t first, uint32_t count,
                        const void* array, int32_t& answer) {
    answer = 0;
    TextChain* chain = layout && array ? FindChainOfObject(*layout, int32_t(chainKey)) : nullptr;
    if (!chain) return nullptr;
    // The sum is taken in 64 bits so that it cannot wrap: first 4294967295 with count 2 would come
    // out as 1 in 32 bits and pass. On a chain of 4 lines, first 3 with count 2 answers 4, the
    // line count, and no line is touched.
    if (uint64_t(first) + count > chain->lines.size()) {
        answer = int32_t(chain->lines.size());
        return nullptr;
    }
    answer = int32_t(count);
    return chain;
}

// Twice the signed area of the triangle o, a, b. The sign tells on which side of the line from o
// to a the point b lies, and a value near 0 means the three are in one line.
double Cross(Point2 o, Point2 a, Point2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether segments ab and cd cross properly (orientation tests with a tolerance).
bool Crossing(Point2 a, Point2 b, Point2 c, Point2 d) {
    // The tolerance is on the areas from Cross, not on distances. Segments (0,0)-(2,2) and
    // (0,2)-(2,0) give 4, -4, -4 and 4 and cross. Segments that only touch at an end, or lie in
    // one line, give a value near 0 and do not count as crossing.
    constexpr double kTolerance = 0.0001;
    const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    return ((d1 > kTolerance && d2 < -kTolerance) || (d1 < -kTolerance && d2 > kTolerance)) &&
           ((d3 > kTolerance && d4 < -kTolerance) || (d3 < -kTolerance && d4 > kTolerance));
}

} // namespace

// Sorts a point against one line: 3 on the text, 1 above, 2 left, 4 right, 5 below. A spline line
// gives only 1, 3 or 5. HitTestChainLines ranks lines by class and distance, and takes the start
// or the end of the line from the class.
LineHit ClassifyLineHit(LayoutRecord& layout, TE_RECORD& line, Point2 point) {
    LineHit hit;
    if (line.enclosingType == kSplineText) {
        const Bounds area = line.GetBounds(layout, kSplineAreaFlags),
                     face = line.GetBounds(layout, kSplineFaceFlags);
        // On a spline the distance runs to the top left corner of the face bounds alone, not to
        // the nearest of four corners as for other lines.
        hit.distance = std::hypot(point.x - face.left, point.y - face.top);
        if (HitTestSplineBand(layout, line, point, false))
            hit.hitClass = 3;
        else
            hit.hitClass = (point.y < area.top || point.x < face.right) && point.y < face.bottom ? 1 : 5;
        return hit;
    }
    // The point is turned back into the line's unturned frame so that it can be compared with
    // bounds whose sides are upright.
    const Point2 p = TurnPoint(point, line.GetOrigin(), line.GetRotation(), layout.pSCREENAR);
    const Bounds b = line.GetBounds(layout, kHitBoundFlags);
    hit.distance = std::numeric_limits<double>::max();
    for (const Point2 corner :
         {Point2{b.left, b.top}, Point2{b.right, b.top}, Point2{b.right, b.bottom}, Point2{b.left, b.bottom}})
        hit.distance = std::min(hit.distance, std::hypot(p.x - corner.x, p.y - corner.y));
    // Left and top belong to the box, right and bottom do not. With a box from (0,0) to (10,2),
    // the point (5,1) gives 3, (12,1) gives 4, (-3,1) gives 2, (5,-1) gives 1, and (5,2) gives 5,
    // as does any point lower down, whatever its x.
    if (b.left <= p.x && p.x < b.right && b.top <= p.y && p.y < b.bottom)
        hit.hitClass = 3;
    else if (p.y < b.bottom)
        hit.hitClass = p.y >= b.top && p.x >= b.right ? 4 : p.y < b.top ? 1 : 2;
    else
        hit.hitClass = 5;
    return hit;
}

// Finds the line and the offset in it for a point. The first line that is hit directly ends the
// search. Otherwise the best line near the point is taken, so a chain with lines can answer even
// for a point far outside its text. lineId and offset are written only when the answer is true.
bool HitTestChainLines(LayoutRecord& layout, TextChain& chain, Point2 point, uint16_t& lineId,
                       int32_t& offset) {
    TE_RECORD* best = nullptr;
    // Starting from a class that is not at the side, with the largest distance, lets the first
    // measured line of either sort replace it.
    int32_t bestClass = 1;
    double bestDistance = std::numeric_limits<double>::max();
    for (TE_RECORD* line : chain.lines) {
        if (!line) continue;
        const LineHit hit = ClassifyLineHit(layout, *line, point);
        if (hit.hitClass == 3) {
            lineId = line->GetId();
            offset = int32_t(CharacterAtPoint(layout, *line, point));
            return true;
        }
        // A line beside the text wins over lines above or below it; among lines of the same sort the
        // strictly nearer one wins.
        const bool side = SideClass(hit.hitClass), bestSide = SideClass(bestClass);
        // A point 30 right of one line and 5 above another goes to the first, since side beats
        // distance. On equal distances the earlier line in the chain stays.
        if ((side && !bestSide) || (side == bestSide && hit.distance < bestDistance)) {
            best = line;
            bestClass = hit.hitClass;
            bestDistance = hit.distance;
        }
    }
    if (!best) return false;
    lineId = best->GetId();
    // Above or left of the line means its start, right or below means its last character. The
    // lower bound of 0 keeps a negative last index from getting out.
    offset = bestClass == 1 || bestClass == 2 ? 0 : std::max(GetLastCharIndex(*best), 0);
    return true;
}

// For a box or block line the id only serves to find the chain: all its lines are tested, and the
// offset written is the editing offset, counted from the chain's first line. For other lines it is
// the character index in the line itself, found without classifying the point.
uint8_t HitTestText(LayoutRecord* layout, uint32_t id, int32_t* offset, double x, double y) {
    TE_RECORD* line = layout && offset ? LookupTextObject(*layout, id) : nullptr;
    if (!line) return 0;
    if (IsBoxOrBlockLine(*line)) {
        TextChain* chain = ChainOfLine(*layout, *line);
        uint16_t hitLine = 0;
        int32_t hitOffset = 0;
        if (!chain || !HitTestChainLines(*layout, *chain, Point2{x, y}, hitLine, hitOffset)) return 0;
        *offset = TextPosition::FromId(*layout, hitLine, hitOffset, true).editingOffset;
        return 1;
    }
    *offset = int32_t(CharacterAtPoint(*layout, *line, Point2{x, y}));
    return 1;
}

// Works as HitTestText does for box and block chains, but takes any chain by its key and answers
// with the chain offset instead of the editing offset. The output is left alone on failure.
uint8_t HitTestChain(LayoutRecord* layout, uint32_t chainKey, double x, double y, int32_t* chainOffset) {
    TextChain* chain = layout && chainOffset ? FindChainOfObject(*layout, int32_t(chainKey)) : nullptr;
    uint16_t line = 0;
    int32_t offset = 0;
    if (!chain || !HitTestChainLines(*layout, *chain, Point2{x, y}, line, offset)) return 0;
    *chainOffset = TextPosition::FromId(*layout, line, offset, true).chainOffset;
    return 1;
}

uint8_t GetTextEnd(LayoutRecord* layout, uint32_t id, int32_t* end) {
    TE_RECORD* line = layout && end ? LookupTextObject(*layout, id) : nullptr;
    if (!line) return 0;
    // Without a box or block chain the end is the index of the line's last record, so a line of 6
    // records ends at 5 and one without records at -1.
    const TextChain* chain = IsBoxOrBlockLine(*line) ? ChainOfLine(*layout, *line) : nullptr;
    *end = chain ? GetChainTextEnd(*chain) : int32_t(line->characters.size()) - 1;
    return 1;
}

// Reads up to count characters from a chain position on, running over line ends, and returns how
// many were read. Fewer than count means the chain ran out. Each output array may be null, and
// those given need room for count entries.
int32_t GetCharAttributes(LayoutRecord* layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                          double* kerning, double* postKerning, double* baselineShift, int32_t* logos,
                          int32_t* lineEnds) {
    if (!layout || count <= 0) return 0;
    int32_t offset = 0;
    TE_RECORD* line = LineAtChainOffset(*layout, chainKey, chainOffset, offset);
    TextChain* chain = line ? FindChainOfObject(*layout, int32_t(chainKey)) : nullptr;
    if (!chain) return 0;
    int32_t read = 0;
    for (size_t k = FindObjectInChain(*chain, line->GetId()); k < chain->lines.size() && read < count; ++k) {
        const TE_RECORD& each = *chain->lines[k];
        // The index read runs on across lines while i starts anew. With count 5 from offset 3 of a
        // line of 5 characters, entries 0 and 1 come from that line and entries 2 to 4 from the
        // next.
        for (int32_t i = std::max(offset, 0); i < GetLineCharCount(each) && read < count; ++i, ++read) {
            const TextCharacter& c = each.characters[size_t(i)];
            if (kerning) kerning[read] = c.kerning;
            if (postKerning) postKerning[read] = c.postKerning;
            if (baselineShift) baselineShift[read] = c.baselineShift;
            if (logos) logos[read] = c.logoReference;
            if (lineEnds) lineEnds[read] = i == GetLastCharIndex(each) ? 1 : 0;
        }
        // The start offset holds for the first line only; without this reset the following lines
        // would lose their first characters.
        offset = 0;
    }
    return read;
}

// Writes the text of the whole chain that holds the line and ends it with a zero. For 5
// characters, no buffer answers 6, a capacity of 10 answers 6, and a capacity of 3 writes two
// characters and the zero and answers 5, the full count without the terminator.
int32_t GetChainText(LayoutRecord* layout, uint32_t id, char16_t* buffer, uint32_t capacity) {
    TE_RECORD* named = layout ? LookupTextObject(*layout, id) : nullptr;
    TextChain* chain = named ? ChainOfLine(*layout, *named) : nullptr;
    if (!chain) return 0;
    // A buffer of no room is taken as no buffer: nothing is written, and the size needed is answered.
    if (capacity == 0) buffer = nullptr;
    uint32_t count = 0;
    for (const TE_RECORD* line : chain->lines) {
        if (!line) continue;
        const uint32_t n = uint32_t(std::max(GetLineCharCount(*line), 0));
        if (buffer) {
            const uint32_t room = count < capacity ? capacity - count : 0;
            const uint32_t k = std::min(n, room);
            // The character count of a line may be larger than its stored records. Only stored
            // ones are read, and the rest of the count is filled with blanks so that later lines
            // keep their positions.
            const uint32_t copied = std::min<uint32_t>(k, uint32_t(line->characters.size()));
            for (uint32_t i = 0; i < copied; ++i) buffer[count + i] = char16_t(line->characters[i].code);
            for (uint32_t i = copied; i < k; ++i) buffer[count + i] = u' ';
            // The last place of a line with a hard end becomes a newline, but only if the whole
            // line found room; in a cut line that place holds an ordinary character.
            if (LineHasHardEnd(*line) && k == n && k > 0) buffer[count + k - 1] = u'\n';
        }
        count += n;
    }
    if (!buffer) return int32_t(count + 1);
    // When the text fills the buffer, this overwrites the last character written, so the result is
    // terminated even when cut.
    buffer[capacity - 1] = 0;
    if (count < capacity) {
        buffer[count] = 0;
        return int32_t(count + 1);
    }
    return int32_t(count);
}

uint8_t GetLineSpan(LayoutRecord* layout, uint32_t chainKey, int32_t start, int32_t end, int32_t* index,
                    int32_t* count) {
    TextChain* chain = layout ? FindChainOfObject(*layout, int32_t(chainKey)) : nullptr;
    if (!chain) return 0;
    int32_t offset = 0;
    const TE_RECORD* first = LineAtChainOffset(*layout, chainKey, start, offset);
    if (!first) return 0;
    const size_t at = FindObjectInChain(*chain, first->GetId());
    // The chain offset at which the first line begins. With lines of 10 characters, start 12 and
    // end 25, it is 10; the next sums are 20 and 30, so the answer is index 1 and count 2. An end
    // that falls exactly on a line's end does not take in the next line, and the count is at least
    // 1.
    int32_t running = start - offset;
    int32_t lines = 0;
    for (size_t k = at; k < chain->lines.size(); ++k) {
        ++lines;
        running += GetLineCharCount(*chain->lines[k]);
        if (running >= end) break;
    }
    if (index) *index = int32_t(at);
    if (count) *count = lines;
    return 1;
}

// Stores a leading for each line of the range, or for none when the range runs past the chain. The
// return value is the one LeadingRange works out: count on success, the chain's line count on an
// overrun, 0 without layout, array or chain.
int32_t SetLineLeadings(LayoutRecord* layout, uint32_t chainKey, uint32_t first, uint32_t count,
                        const double* leadings) {
    int32_t answer = 0;
    if (TextChain* chain = LeadingRange(layout, chainKey, first, count, leadings, answer)) {
        ObjectBatchScope batch(*layout);
        for (uint32_t i = 0; i < count; ++i) {
            TE_RECORD& line = *chain->lines[first + i];
            // The change record has to be made while the line still has its old leading, and is
            // handed on only after the edit. The batch scope around the loop holds the changes of
            // all the lines.
            const ChangeRecord change = MakeChangeRecord(line);
            SetObjectLeading(line, leadings[i]);
            line.contentChanged = 1;
            RecordObjectChange(*layout, change);
        }
    }
    return answer;
}

int32_t GetLineLeadings(LayoutRecord* layout, uint32_t chainKey, uint32_t first, uint32_t count,
                        double* leadings) {
    int32_t answer = 0;
    if (TextChain* chain = LeadingRange(layout, chainKey, first, count, leadings, answer))
        for (uint32_t i = 0; i < count; ++i) leadings[i] = chain->lines[first + i]->objectLeading;
    return answer;
}

// Gives a point on the right edge of a box whose text runs over. It answers 0 for other kinds of
// text, for a box that can grow, and when the last line still fits.
uint8_t GetChainOverflowPoint(LayoutRecord* layout, uint32_t id, double* point) {
    TE_RECORD* line = layout && point ? LookupTextObject(*layout, id) : nullptr;
    if (!line || line->enclosingType != kBoxText) return 0;
    TextChain* chain = ChainOfLine(*layout, *line);
    if (!chain || chain->lines.empty() || chain->boxCanGrow) return 0;
    if (LineFitsInBox(*layout, *chain, *chain->lines.back())) return 0;
    const double aspect = layout->pSCREENAR;
    const Point2 box{chain->positionX, chain->positionY};
    // The stored width is multiplied by the aspect to get display units: a box at x 100 with width
    // 200 and aspect 0.9 has its right edge at 280.
    Point2 p{box.x + chain->sizeX * aspect, 0.0};
    TE_RECORD* lastFitting = nullptr;
    for (TE_RECORD* each : chain->lines)
        if (LineFitsInBox(*layout, *chain, *each)) lastFitting = each;
    if (!LineFitsInBox(*layout, *chain, *chain->lines.front()) || !lastFitting) {
        // Without a fitting first line there is no text to go by, so the point stands three
        // quarters down the box: y 110 for a box at 50 with height 80.
        p.y = box.y + 0.75 * chain->sizeY;
    } else {
        // The last fitting line's origin in the box's unturned frame.
        const Point2 origin = TurnPoint(lastFitting->GetOrigin(), box, EffectiveAngle(*lastFitting), aspect);
        p.y = origin.y - 0.25 * LineHeight(*layout, *lastFitting);
    }
    // The point was worked out as if the box were not turned. Turning it about the box position by
    // the opposite angle undoes the frame change used for the line origin above.
    p = TurnPoint(p, box, -EffectiveAngle(*chain->lines.front()), aspect);
    point[0] = p.x;
    point[1] = p.y;
    return 1;
}

uint8_t GetChainInsertPoint(LayoutRecord* layout, uint32_t id, double* point) {
    TE_RECORD* line = layout && point ? LookupTextObject(*layout, id) : nullptr;
    if (!line || line->enclosingType != kBoxText) return 0;
    TextChain* chain = ChainOfLine(*layout, *line);
    if (!chain || chain->lines.empty() || !chain->lines.back()) return 0;
    // The step by which the chain's flow places each line below the one before it.
    const TE_RECORD& last = *chain->lines.back();
    const double step = LineHeight(*layout, last) + chain->leading;
    const Point2 at = last.GetOrigin();
    // The line's own origin is the centre, so only the step is turned. An unturned line at (10,90)
    // with height 20 and leading 4 gives (10,114).
    const Point2 below = TurnPoint(Point2{at.x, at.y + step}, at, -EffectiveAngle(last), layout->pSCREENAR);
    point[0] = below.x;
    point[1] = below.y;
    return 1;
}

namespace {

// The lines of a selection that fit their box with the character range of each: from the start offset
// on the first line (0 on the others) to the end offset on the last (the last record on the others).
template <typename Visit>
bool ForEachSelectedLine(LayoutRecord& layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                         int32_t endOffset, Visit visit) {
    // Both ends are editing pairs and must resolve to the same chain. The answer is true once that
    // holds, even if no line fits the box and visit is not called.
    TextPosition s = TextPosition::FromId(layout, startId, startOffset, false);
    TextPosition e = TextPosition::FromId(layout, endId, endOffset, false);
    if (!s.objectId || !e.objectId || s.chainKey != e.chainKey) return false;
    // Ordering by chain offset lets a selection be given from either end, and the loop below needs
    // from to come before to.
    if (e.chainOffset < s.chainOffset) std::swap(s, e);
    TextChain* chain = FindChainOfObject(layout, int32_t(s.chainKey));
    if (!chain) return false;
    const size_t from = FindObjectInChain(*chain, s.objectId), to = FindObjectInChain(*chain, e.objectId);
    for (size_t k = from; k <= to && k < chain->lines.size(); ++k) {
        TE_RECORD& line = *chain->lines[k];
        if (!LineFitsInBox(layout, *chain, line)) continue;
        const int32_t first = k == from ? s.objectOffset : 0;
        // The end index is exclusive for LineQuads, so on lines before the last one the final
        // record gets no box.
        const int32_t last = k == to ? e.objectOffset : int32_t(line.characters.size()) - 1;
        visit(line, std::max(first, 0), last);
    }
    return true;
}

void LineQuads(LayoutRecord& layout, TE_RECORD& line, int32_t first, int32_t last,
               std::vector<SelectionQuad>& quads) {
    for (int32_t i = first; i < last; ++i) {
        const uint32_t td = line.characters[size_t(i)].textDescription;
        const auto [topA, bottomA] = CaretSegment(layout, line, uint32_t(i), td);
        // The caret after the character uses that character's description, not the next one's, so
        // both sides of the box are measured alike where the description changes.
        const auto [topB, bottomB] = CaretSegment(layout, line, uint32_t(i) + 1, td);
        // The corners go round from the far top and far bottom to the near bottom and near top,
        // where near is the caret before the character. The merging in GetSelectionRegion relies
        // on this order.
        SelectionQuad quad{topB, bottomB, bottomA, topA};
        // A box whose sides cross is put back in order.
        if (Crossing(quad[0], quad[1], quad[2], quad[3])) std::swap(quad[2], quad[3]);
        if (Crossing(quad[1], quad[2], quad[3], quad[0])) std::swap(quad[0], quad[1]);
        quads.push_back(quad);
    }
}

// The direction from a to b, made a unit unless it is shorter than 0.1.
Point2 Direction(Point2 a, Point2 b) {
    const Point2 d{b.x - a.x, b.y - a.y};
    const double length = std::hypot(d.x, d.y);
    // A very short side is returned as it is, which avoids dividing by a length near 0 and makes
    // narrow boxes grow less.
    return length < 0.1 ? d : Point2{d.x / length, d.y / length};
}

} // namespace

bool CollectSelectionQuads(LayoutRecord& layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                           int32_t endOffset, std::vector<SelectionQuad>& quads) {
    return ForEachSelectedLine(
        layout, startId, startOffset, endId, endOffset,
        [&](TE_RECORD& line, int32_t first, int32_t last) { LineQuads(layout, line, first, last, quads); });
}

// Hands the sink one polygon for each spline line with an outline. For other lines, the character
// boxes that join up are merged, widened a little and added as polygons.
uint8_t GetSelectionRegion(LayoutRecord* layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                           int32_t endOffset, SelectionRegionSink* sink) {
    if (!layout || !sink) return 0;
    const bool found = ForEachSelectedLine(
        *layout, startId, startOffset, endId, endOffset, [&](TE_RECORD& line, int32_t first, int32_t last) {
            if (line.enclosingType == kSplineText) {
                const std::vector<Point2> outline =
                    PathSelectionOutline(*layout, line, uint32_t(first), uint32_t(std::max(first, last)));
                if (!outline.empty()) sink->AddPolygon(outline.data(), outline.data() + outline.size());
                return;
            }
            std::vector<SelectionQuad> quads;
            LineQuads(*layout, line, first, last, quads);
            std::vector<SelectionQuad> merged;
            for (size_t q = 0; q < quads.size(); ++q) {
                // The next box takes this one in when they meet along a caret line.
                if (q + 1 < quads.size() && std::fabs(quads[q + 1][3].x - quads[q][0].x) <= 1e-6 &&
                    std::fabs(quads[q + 1][3].y - quads[q][0].y) <= 1e-6) {
                    // The next box keeps its far side and takes over the near side of this one, so
                    // a run collapses into its last box: carets at 0, 5 and 9 leave one box from 0
                    // to 9.
                    quads[q + 1] = SelectionQuad{quads[q + 1][0], quads[q + 1][1], quads[q][2], quads[q][3]};
                    continue;
                }
                merged.push_back(quads[q]);
            }
            for (SelectionQuad& box : merged) {
                const Point2 u = Direction(box[0], box[3]), v = Direction(box[1], box[2]);
                // Both directions point from the far side to the near side, so each end moves
                // outwards along the text. A box from 0 to 9 has w = (-2, 0) and becomes -2 to 11.
                const Point2 w{u.x + v.x, u.y + v.y};
                box[3] = {box[3].x + w.x, box[3].y + w.y};
                box[2] = {box[2].x + w.x, box[2].y + w.y};
                box[0] = {box[0].x - w.x, box[0].y - w.y};
                box[1] = {box[1].x - w.x, box[1].y - w.y};
                sink->AddPolygon(box.data(), box.data() + box.size());
            }
        });
    return found ? 1 : 0;
}

// Builds the stroked outline of a path object and places it in the layout. There is no capacity
// argument: a first call with null points gives the count, and the array then needs two doubles
// for each point. The count is 0 after a failure.
uint8_t GetPathOutlinePoints(LayoutRecord* layout, uint32_t id, double scaleX, double scaleY,
                             double lineWidth, double* points, uint32_t* count) {
    if (count) *count = 0;
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object || !object->IsPathObject() || object->GetControlPoints().size() < 2) return 0;
    // Scales of 0 (or not a number) would place every point at infinity.
    if (!(std::fabs(scaleX) > 0.0) || !(std::fabs(scaleY) > 0.0)) return 0;
    ControlPathFrame frame;
    frame.open = object->IsOpenPath();
    frame.height = object->GetSize().y;
    frame.aspect = layout->pSCREENAR;
    LineTrace::Pathv path;
    path.SetLineWidth(lineWidth);
    BuildControlPointPath(path, object->GetControlPoints(), frame);
    path.FlattenAndStroke();
    const std::vector<double>& list = path.outline;
    const size_t pairs = list.size() / 2;
    if (pairs < 2) return 0;
    const auto* line = dynamic_cast<const TE_RECORD*>(object);
    // For a text line EffectiveAngle is used in place of the plain rotation, as it is 0 on a
    // spline and takes 90 off for vertical text.
    const double angle = line ? EffectiveAngle(*line) : object->GetRotation();
    const Point2 origin = object->GetOrigin();
    if (points)
        for (size_t i = 1; i < pairs; ++i) {
            const Point2 p = TurnPoint(Point2{list[2 * i], list[2 * i + 1]}, {}, -angle, layout->pSCREENAR);
            points[2 * (i - 1)] = origin.x + p.x / scaleX;
            points[2 * (i - 1) + 1] = origin.y + p.y / scaleY;
        }
    if (count) *count = uint32_t(pairs - 1);
    return 1;
}

// Answers the whole path flattened to a polyline in layout coordinates, not a single point. With
// null points only the number of points is given. Otherwise count must hold the room in points on
// entry, and it receives the number written.
uint8_t FindNearestPathPoint(LayoutRecord* layout, uint32_t id, double factorX, double factorY,
                             double flatness, double* points, uint32_t* count) {
    if (!points && !count) return 0;
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object || !object->IsPathObject() || object->GetControlPoints().size() < 2) return 0;
    // The flattener stops at a fixed distance of 1; the path is scaled so that 1 there is the
    // flatness in the factors' units. Zero, negative or non-finite values would scale it to nothing.
    const auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (!usable(factorX) || !usable(factorY) || !usable(flatness)) return 0;
    // With factor 1 and flatness 0.25 the scale is 4, so a distance of 1 in the scaled path is
    // 0.25 in the path's own units. The quotients are tested again because two usable values can
    // still overflow or vanish when divided.
    const double kx = factorX / flatness, ky = factorY / flatness;
    if (!usable(kx) || !usable(ky)) return 0;
    ControlPathFrame frame;
    frame.open = object->IsOpenPath();
    frame.height = object->GetSize().y;
    frame.aspect = layout->pSCREENAR;
    LineTrace::Pathv path;
    BuildControlPointPath(path, object->GetControlPoints(), frame);
    for (size_t i = 0; i + 1 < path.coordinates.size(); i += 2) {
        path.coordinates[i] *= kx;
        path.coordinates[i + 1] *= ky;
    }
    path.FlattenOnly();
    // Each record of the flattened list: its number of doubles (these two included), its closed flag,
    // then the points.
    const std::vector<double>& list = path.flattened;
    std::vector<Point2> polyline;
    for (size_t at = 0; at + 2 <= list.size();) {
        const double doubles = list[at];
        // The test is written so that a value that is not a number fails too. A length of at least
        // 2 also makes sure that the loop moves on. A record starting with 6 holds two points, and
        // the next one starts 6 further.
        if (!(doubles >= 2.0) || at + size_t(doubles) > list.size()) break;
        for (size_t i = at + 2; i + 1 < at + size_t(doubles); i += 2)
            polyline.push_back({list[i], list[i + 1]});
        at += size_t(doubles);
    }
    if (polyline.size() < 2 || polyline.size() > std::numeric_limits<uint32_t>::max()) return 0;
    if (points) {
        if (!count || *count < polyline.size()) return 0;
        const auto* line = dynamic_cast<const TE_RECORD*>(object);
        const double angle = line ? EffectiveAngle(*line) : object->GetRotation();
        const Point2 origin = object->GetOrigin();
        for (size_t i = 0; i < polyline.size(); ++i) {
            const Point2 p =
                TurnPoint(Point2{polyline[i].x / kx, polyline[i].y / ky}, {}, -angle, layout->pSCREENAR);
            points[2 * i] = origin.x + p.x;
            points[2 * i + 1] = origin.y + p.y;
        }
    }
    if (count) *count = uint32_t(polyline.size());
    return 1;
}

// Writes 8 doubles for each selected character box. Count is the room in boxes on entry and the
// number of boxes on return; too little room answers 0 and writes nothing. A call with neither
// buffer nor count answers 1 at once.
int32_t GetSelectionQuads(LayoutRecord* layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                          int32_t endOffset, double* buffer, uint32_t* count) {
    if (!buffer && !count) return 1;
    std::vector<SelectionQuad> quads;
    if (!layout || !CollectSelectionQuads(*layout, startId, startOffset, endId, endOffset, quads)) return 0;
    if (buffer) {
        if (!count || *count < quads.size()) return 0;
        for (size_t q = 0; q < quads.size(); ++q)
            for (size_t c = 0; c < 4; ++c) {
                // Corner 2 of box 1 has its x at index 12 and its y at 13.
                buffer[q * 8 + c * 2] = quads[q][c].x;
                buffer[q * 8 + c * 2 + 1] = quads[q][c].y;
            }
    }
    *count = uint32_t(quads.size());
    return 1;
}

} // namespace restrel
