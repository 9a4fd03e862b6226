// Measuring the characters of a text line with the font engine, and the line's layout cache: where
// each character starts and ends once kerning, tracking and tab stops are applied, and which character
// an x falls on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "title/document/model/Layout.h"
#include "title/document/rendering/CharacterMetrics.h"

namespace restrel {

inline constexpr double kLeastAdvance = 1.0 / 1024.0;

// Measures one character in the layout's open font, which is the font of td.
void MeasureCharacter(LayoutRecord& layout, TextCharacter& c, const TextDescriptionRecord& td, bool vertical);
// Measures every character again when the line asks for it (its flags less bit 4); false when it did
// not. The line's boxes and layout cache are then stale.
bool RemeasureTextObject(LayoutRecord& layout, TE_RECORD& line);

// The characters between tabs, placed together at a tab stop.
struct TabSegment {
    uint32_t first = 0, last = 0;
    uint32_t count = 0;
    uint32_t beforeDecimalPoint = 0;
    double offset = 0.0;
    bool operator==(const TabSegment&) const = default;
};

struct Midpoint {
    uint32_t index = 0;
    double x = 0.0;
};

class MeasuredLine final : public LineLayoutCache {
public:
    std::unique_ptr<LineLayoutCache> Clone() const override { return std::make_unique<MeasuredLine>(*this); }

    std::vector<std::pair<double, double>> extents; // per character, before tab placement
    std::vector<Midpoint> midpoints;                // sorted by x, with the line end last
    std::vector<TabSegment> segments;
    bool stale = true;
};

// The line's cache, built first when it is missing or stale.
MeasuredLine& LineLayout(LayoutRecord& layout, TE_RECORD& line);
void MarkLineLayoutStale(TE_RECORD& line);
// The start (or end) x of character i within the line; past the last character, the end of the last.
double CharacterX(LayoutRecord& layout, TE_RECORD& line, uint32_t index, bool end);
// The index of the character boundary nearest to x.
uint32_t CharacterIndexAt(LayoutRecord& layout, TE_RECORD& line, double x);

// The open path a line set on a spline follows, traced from its control points.
void TracePathOfLine(LayoutRecord& layout, TE_RECORD& line, LineTrace::Pathv& path);
// Where the characters of a path line go: the middle of each on the path and its angle in degrees.
// Characters past the path's end are not placed.
struct PathPlacement {
    uint32_t index = 0;
    Point2 anchor;
    double angle = 0.0;
};
std::vector<PathPlacement> PlaceCharactersOnPath(LayoutRecord& layout, TE_RECORD& line);

} // namespace restrel
