// Reading text back: hit tests of lines and chains, the text of a chain or line, the end of a text,
// per-character attributes, which lines a range spans, per-line leadings, the overflow mark of a box
// that is too small, and the character boxes of a selection.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

// Where a point lies against a line: 1 above, 2 beside on the left, 3 inside, 4 beside on the right,
// 5 below; with the least distance from the point to a corner of the line's bounds.
struct LineHit {
    int32_t hitClass = 1;
    double distance = 0.0;
};
LineHit ClassifyLineHit(LayoutRecord& layout, TE_RECORD& line, Point2 point);
// The line and offset in it nearest to the point; false for a chain without lines.
bool HitTestChainLines(LayoutRecord& layout, TextChain& chain, Point2 point, uint16_t& line, int32_t& offset);

uint8_t HitTestText(LayoutRecord* layout, uint32_t id, int32_t* offset, double x, double y);
uint8_t HitTestChain(LayoutRecord* layout, uint32_t chainKey, double x, double y, int32_t* chainOffset);
uint8_t GetTextEnd(LayoutRecord* layout, uint32_t id, int32_t* end);
int32_t GetCharAttributes(LayoutRecord* layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                          double* kerning, double* postKerning, double* baselineShift, int32_t* logos,
                          int32_t* lineEnds);
int32_t GetChainText(LayoutRecord* layout, uint32_t id, char16_t* buffer, uint32_t capacity);
uint8_t GetLineSpan(LayoutRecord* layout, uint32_t chainKey, int32_t start, int32_t end, int32_t* index,
                    int32_t* count);
int32_t SetLineLeadings(LayoutRecord* layout, uint32_t chainKey, uint32_t first, uint32_t count,
                        const double* leadings);
int32_t GetLineLeadings(LayoutRecord* layout, uint32_t chainKey, uint32_t first, uint32_t count,
                        double* leadings);
uint8_t GetChainOverflowPoint(LayoutRecord* layout, uint32_t id, double* point);
// Where a further line of a boxed chain would start: one line step (the last line's height plus the
// chain's leading) below the last line's origin, turned with that line. False for any other object.
uint8_t GetChainInsertPoint(LayoutRecord* layout, uint32_t id, double* point);

// One character's box between the caret lines before it and after it: the top and bottom after it, then
// the bottom and top before it.
using SelectionQuad = std::array<Point2, 4>;
// The boxes of the characters between two positions (editing form) in the lines that fit their box;
// false when either position names no line or the end line lies in another chain.
bool CollectSelectionQuads(LayoutRecord& layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                           int32_t endOffset, std::vector<SelectionQuad>& quads);
// The caller's region: its first operation takes one closed polygon of (x, y) points.
class SelectionRegionSink {
public:
    virtual void AddPolygon(const Point2* begin, const Point2* end) = 0;

protected:
    ~SelectionRegionSink() = default;
};
// The highlight of the characters between two positions: neighbouring boxes merged and each widened
// by about a pixel on both sides; a line on a spline hands the outline of its cells along the path.
uint8_t GetSelectionRegion(LayoutRecord* layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                           int32_t endOffset, SelectionRegionSink* sink);
// The stroked outline (at the line width) of an object with a path of its own and two or more control
// points, turned by its rotation and placed at its origin, each point's offsets divided by the scales:
// the points after the list's first into points (pairs of doubles; null: only counted), their number
// into count. False (count 0) when the outline holds no point.
uint8_t GetPathOutlinePoints(LayoutRecord* layout, uint32_t id, double scaleX, double scaleY,
                             double lineWidth, double* points, uint32_t* count);
// The path of an object with two or more control points as a polyline: flattened so that no point of
// the curve lies further than the flatness from it, measured after x and y were multiplied by the
// factors; the points come back in layout units, turned by the object's rotation and placed at its
// origin. Points (pairs of doubles) are written only when count gives room for them all (*count on
// entry); the number of points goes into count. False when both outputs are null, the path has fewer
// than two control points or two points, a factor or the flatness is not a finite number above 0, or
// the buffer is too small.
uint8_t FindNearestPathPoint(LayoutRecord* layout, uint32_t id, double factorX, double factorY,
                             double flatness, double* points, uint32_t* count);
// quads holds *count boxes of four (x, y) points each.
int32_t GetSelectionQuads(LayoutRecord* layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                          int32_t endOffset, double* quads, uint32_t* count);

} // namespace restrel
