// Where the characters of a text line stand: on the line's straight baseline, or set along the path of a
// line on a spline with their anchors, angles and boxes, and the quads that selection highlighting and
// character hit areas use on a path.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"
#include "title/document/rendering/Paths.h"

namespace restrel {

struct CharacterPlace {
    double x = 0.0;
    double baseline = 0.0;
    double top = 0.0;
};
// Character i of a line: x from the line's origin and its layout cache; the baseline moved by the text
// description's baseline shift and the character's own (none past the records); the top the
// description's ascent share above it.
CharacterPlace PlaceCharacter(LayoutRecord& layout, TE_RECORD& line, uint32_t index);

// A character set along a path, kept from one drawing pass to the next.
struct PathCharacter {
    TextCharacter character;
    CachedBox box;       // the bounds of the turned glyph box; not valid for a glyph without ink
    double offset = 0.0; // the cell's start along the path
    Point2 anchor;       // on the path, moved off it by the description's baseline shift
    std::array<Point2, 2> corners{};
    uint8_t vertical = 0;
    double drawingAngle = 0.0; // degrees: the path angle, a quarter turn more for vertical text
    double pathAngle = 0.0;    // degrees
};
// Sets the characters of a line on a spline along its path, into records made afresh when their count
// differs; answers how many were placed: the characters past the path's end are not. A record's corners
// turn with its path angle.
uint32_t SetPathCharacters(LayoutRecord& layout, TE_RECORD& line, std::vector<PathCharacter>& records);

// Top left, top right, bottom right, bottom left.
using CharacterQuad = std::array<Point2, 4>;
// The cell of character i of a path line on the traced path: its advance wide, from the description's
// ascent share above its foot to the rest of its size below; false when its middle is not on the path.
bool PathCharacterQuad(LayoutRecord& layout, TE_RECORD& line, const LineTrace::Pathv& path, uint32_t index,
                       CharacterQuad& quad);
// The closed outline of the cells of characters [first, end) of a path line, moved by the line's
// position: the tops in order, then the bottoms back; where the edges of neighbouring cells cross, their
// crossing stands for both corners.
std::vector<Point2> PathSelectionOutline(LayoutRecord& layout, TE_RECORD& line, uint32_t first, uint32_t end);

} // namespace restrel
