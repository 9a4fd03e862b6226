// Where the lines of a text chain stand: the anchor of a line (free, spline, box or block line), the
// geometry that stores it and moves lines and boxes, the box of a chain and which lines fit in it, the
// points and caret segments of characters; and the text position, one place in a chain in its chain,
// object and editing forms.
#pragma once

#include <cstdint>
#include <utility>

#include "title/document/model/Layout.h"

namespace restrel {

// One place in a chain, three ways: from the chain start, within a line, and as the editing pair (for
// box and block chains the chain's first line and an offset that counts every line's records,
// terminators included; for other chains the object pair).
struct TextPosition {
    uint32_t chainKey = 0;
    int32_t chainOffset = 0;
    uint16_t objectId = 0;
    int32_t objectOffset = 0;
    uint16_t editingId = 0;
    int32_t editingOffset = 0;

    // The chain offset clamped to the chain's characters; all zeros when no chain has the key.
    static TextPosition FromChain(LayoutRecord& layout, uint32_t chainKey, int32_t chainOffset);
    // objectForm: (id, offset) is a line and an offset in it. Otherwise it is an editing pair: the offset
    // walks on from the id's line through the records of the lines after it (an offset equal to a line's
    // record count is the start of the next line). All zeros when the walk leaves the chain or the id
    // names no line of a chain. Negative offsets count as 0.
    static TextPosition FromId(LayoutRecord& layout, uint32_t id, int32_t offset, bool objectForm);
    bool operator==(const TextPosition&) const = default;
};

// The line an editing pair (id, offset) lands on, the offset made the offset within it; null (offset
// untouched) when the pair leaves its chain.
TE_RECORD* LookupTextObjectAt(LayoutRecord& layout, uint32_t id, int32_t& offset);

// Two points are one when both coordinates lie within this of each other; angles within it count as 0.
inline constexpr double kPlacementEpsilon = 1e-6;

// The chain of a line whose first line is of a box or block chain.
bool IsBoxOrBlockLine(const TE_RECORD& line);

int32_t ChainCharacterCount(LayoutRecord& layout, uint32_t chainKey);
// The first line of a box or block line's chain; any other line is its own head.
TE_RECORD& ChainHead(LayoutRecord& layout, TE_RECORD& line);
Point2 ChainOrigin(LayoutRecord& layout, const TE_RECORD& line);
Point2 TextObjectOrigin(LayoutRecord& layout, const TE_RECORD& line, bool raw);
// The angle a line is turned by in degrees: 0 on a spline, the rotation less 90 for vertical text.
double EffectiveAngle(const TE_RECORD& line);
double ChainWidth(LayoutRecord& layout, TextChain& chain);
// The box size as a caller reads it: for a box chain that does not grow the stored size with its width
// times the screen aspect; for other box and block chains the first line's bounds (flags 5, or 517 for
// a block chain when block is set); (0, 0) for unchained kinds and chains without lines.
Point2 ChainBoxSize(LayoutRecord& layout, TextChain& chain, bool block);
int32_t LineAlignment(LayoutRecord& layout, TE_RECORD& line);
Point2 ChainFirstLineOrigin(LayoutRecord& layout, TextChain& chain);
Point2 LineAnchor(LayoutRecord& layout, TE_RECORD& line, int32_t alignment);
double LineOffsetInChain(LayoutRecord& layout, TE_RECORD& line);
void ComputeAnchor(LayoutRecord& layout, TE_RECORD& line, bool thisLineOnly);
void PlaceLine(LayoutRecord& layout, TE_RECORD& line, bool thisLineOnly);
void MarkAndPlaceLine(LayoutRecord& layout, TE_RECORD& line, bool thisLineOnly);
// False when the chain head already has the alignment (nothing changes).
bool SetChainAlignment(LayoutRecord& layout, TE_RECORD& line, int32_t alignment);
// The new size's width is in display pixels (it is divided by the aspect before it is stored).
void ResizeChainBox(LayoutRecord& layout, TE_RECORD& line, Point2 size);
bool SetBoxOrigin(LayoutRecord& layout, TE_RECORD& line, Point2 point);
bool LineFitsInBox(LayoutRecord& layout, TextChain& chain, TE_RECORD& line);
void StackLines(LayoutRecord& layout, TextChain& chain);
// Puts the first line of a box or block chain with its alignment point on the chain's alignment anchor
// (its anchor stored anew), as the chain flow places it after each change of its text; true when it
// moved. Only the line itself moves: the caller places the lines after it.
bool PlaceFirstLineAtAnchor(LayoutRecord& layout, TextChain& chain);
// The baseline point of character index and its angle in degrees.
std::pair<Point2, double> LocateCharacter(LayoutRecord& layout, TE_RECORD& line, uint32_t index);
TE_RECORD* NextLine(LayoutRecord& layout, const TE_RECORD& line);
TE_RECORD* PreviousLine(LayoutRecord& layout, const TE_RECORD& line);
double ChainLeading(LayoutRecord& layout, const TE_RECORD& line);
// The point turned about the centre by an angle in degrees with the aspect.
Point2 TurnPoint(Point2 p, Point2 centre, double degrees, double aspect);
// The point (0, length) turned by an angle in radians about (0, 0) with the aspect.
Point2 OffsetVector(double length, double radians, double aspect);
uint32_t CharacterAtPoint(LayoutRecord& layout, TE_RECORD& line, Point2 point);
// Top and bottom of the caret at the character; td 0 takes the character's own description.
std::pair<Point2, Point2> CaretSegment(LayoutRecord& layout, TE_RECORD& line, uint32_t index, uint32_t td);
void RefreshTextObject(LayoutRecord& layout, TE_RECORD& line);
TE_RECORD* MarkContentChanged(LayoutRecord& layout, uint32_t id);

} // namespace restrel
