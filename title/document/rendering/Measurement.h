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

// The characters of a line before its terminator.
inline uint32_t MeasuredCharacterCount(const TE_RECORD& line) {
    return line.characters.empty() ? 0 : uint32_t(line.characters.size() - 1);
}

// Measures one character in the layout's open font, which is the font of td.
void MeasureCharacter(LayoutRecord& layout, TextCharacter& c, const TextDescriptionRecord& td, bool vertical);
// Measures every character again when the line asks for it (its flags less bit 4); false when it did
// not. The line's boxes and layout cache are then stale.
bool RemeasureTextObject(LayoutRecord& layout, TE_RECORD& line);
// The same inside the line's own object batch, recording the line's change (a reader that has just
// filled a line measures it so).
bool RemeasureTextObjectRecorded(LayoutRecord& layout, TE_RECORD& line);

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

// Where a line's cache stands: current, scaled (its extents stretched to a width) or stale (built again
// before its next use).
enum class LineLayoutState : uint8_t { kCurrent = 0, kScaled = 1, kStale = 2 };

class MeasuredLine final : public LineLayoutCache {
public:
    std::unique_ptr<LineLayoutCache> Clone() const override { return std::make_unique<MeasuredLine>(*this); }

    std::vector<std::pair<double, double>> extents; // per character, before tab placement
    std::vector<Midpoint> midpoints;                // sorted by x, with the line end last
    std::vector<TabSegment> segments;
    // The unscaled extents and segments, and the caller's four values (the first the reference width),
    // kept while the cache is scaled.
    std::vector<std::pair<double, double>> savedExtents;
    std::vector<TabSegment> savedSegments;
    int32_t scaleValues[4] = {0, 0, 0, 0};
    LineLayoutState state = LineLayoutState::kStale;
    // What the last build replaced, to tell whether it changed anything.
    std::vector<std::pair<double, double>> previousExtents;
    std::vector<TabSegment> previousSegments;
    // Set while a build must not ask for the chain to be laid out again.
    bool quiet = false;
};

// The line's cache, built first when it is missing or stale.
MeasuredLine& LineLayout(LayoutRecord& layout, TE_RECORD& line);
void MarkLineLayoutStale(TE_RECORD& line);
// Stores the state on the line's cache when it has one. MarkForRelayout makes the cache stale unless it
// is scaled: a scaled cache keeps its stretched extents until the stretch is taken back.
void SetLayoutState(TE_RECORD& line, LineLayoutState state);
void MarkForRelayout(TE_RECORD& line);
// After an edit at character n: the extents and segments from n on go, and the cache is built again at
// its next use.
void InvalidateLineLayoutFrom(TE_RECORD& line, uint32_t n);
// Builds a stale cache and compares it with what it replaced: when the extents or the tab segments
// changed, the line's chain is asked to lay its lines out again (unless the cache is quiet). True when
// anything changed.
bool RefreshLineLayout(LayoutRecord& layout, TE_RECORD& line);
// Brings the cache up to date and keeps it, unscaled, with the caller's four values; the first is the
// width the unscaled line has.
void EnterScaledLineLayout(LayoutRecord& layout, TE_RECORD& line, const int32_t values[4]);
// Stretches a scaled line to a width: its kept extents and segment offsets times width over the
// reference width. Every line of a box or block chain is stretched by the same factor. A line that is
// not scaled, or whose reference width is not positive, stays as it is.
void ScaleLineLayout(LayoutRecord& layout, TE_RECORD& line, double width);
// The start (or end) x of character i within the line; past the last character, the end of the last.
double CharacterX(LayoutRecord& layout, TE_RECORD& line, uint32_t index, bool end);
// The index of the character boundary nearest to x.
uint32_t CharacterIndexAt(LayoutRecord& layout, TE_RECORD& line, double x);

// The open path a line set on a spline follows, traced from its control points turned back by the
// line's rotation.
void TracePathOfLine(LayoutRecord& layout, TE_RECORD& line, LineTrace::Pathv& path);

} // namespace restrel
