// What measuring, placing and bounding text need of the font: the scales from font units to layout
// units, the metrics of one character and the kerning between two, and the placement of runs of text
// at tab stops.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"
#include "title/document/rendering/Paths.h"
#include "title/glyphs/Valdric.h"

namespace restrel {

// The font engine's metrics of one character, in units of a 2048-unit em.
struct CharacterMetrics {
    int16_t top = 0, bottom = 0, inkWidth = 0, leftBearing = 0, advance = 0, reserved = 0;
    bool operator==(const CharacterMetrics&) const = default;
};

// With H = ascent + descent + 1 of the layout's open font: aspect x width / H across, size / H down.
struct FontUnitScales {
    double x = 0.0, y = 0.0;
};
FontUnitScales GetFontUnitScales(const LayoutRecord& layout, const TextDescriptionRecord& td);
double GetAscentShare(const LayoutRecord& layout, const TextDescriptionRecord& td);

// A tab is never looked up: it has the fixed record of top 0, bottom -1. Every other code comes from
// the layout's open font; false (and zeros) when the engine has no metrics for it.
bool GetCharacterMetrics(LayoutRecord& layout, uint16_t code, CharacterMetrics& out);
// The pair kerning of two neighbouring characters in layout units: 0 with the module's kerning switch
// off, for inline logos and across text descriptions.
double GetKerning(LayoutRecord& layout, bool vertical, const TextCharacter& first,
                  const TextCharacter& second);

// Kerning of many pairs of one line: the kerning switch is read once, and the font is opened again
// only when the text description changes.
class PairKerningReader {
public:
    PairKerningReader(LayoutRecord& layout, bool vertical);
    double operator()(const TextCharacter& first, const TextCharacter& second);

private:
    LayoutRecord& layout_;
    bool vertical_;
    bool on_;
    const TextDescriptionRecord* open_ = nullptr; // the description whose font is open
    double scale_ = 0.0;
};
double GetKerningAt(LayoutRecord& layout, const TE_RECORD& line, size_t index);
uint32_t CountLeadingTabs(const TE_RECORD& line);

// The quadrilateral of a character set on a path: its foot, the top above it, the top and the foot one
// advance on, and the foot again.
struct PathQuad {
    std::array<LineTrace::Point, 5> points{};
};
// The quad of a character of advance a and cell height h whose middle lies at length centre along a
// flattened path; false when that length is not on the path.
bool GetCharacterQuadOnSpline(const std::vector<double>& flattened, double centre, double advance,
                              double height, double aspect, PathQuad& quad);
// The anchor of a character of advance a and inset w at baseline position s along a flattened path: at
// c = s + (a - w) / 2, the path's point plus the origin plus (0, k + e) turned by the path's angle
// there; the foot is the anchor less the side offset of a - w; the angle out in degrees. False when c is
// not on the path.
struct SplineAnchor {
    LineTrace::Point anchor, foot;
    double angle = 0.0;
};
bool GetCharacterAnchorOnSpline(const std::vector<double>& flattened, double s, double a, double w, double k,
                                LineTrace::Point origin, double e, SplineAnchor& out);
// Two segments cross (1), are apart (0) or lie on one line (2).
int SegmentTest(LineTrace::Point p1, LineTrace::Point p2, LineTrace::Point p3, LineTrace::Point p4);
// The quads overlap as soon as two of their edges cross or a second pair lies on one line; a quad
// wholly inside the other without crossing edges does not overlap it.
bool QuadsOverlap(const PathQuad& a, const PathQuad& b);
// The extra spacing that keeps a character of a path line clear of the one before: 0.25 more while
// their quads overlap. The quad found is kept in previous for the next character.
double SpacingOnSpline(const std::vector<double>& flattened, double x, double advance, double height,
                       double aspect, PathQuad& previous, bool& havePrevious);

// Creates the glyph rasteriser's character surface of the description when the slot holds none yet.
void EnsureCharacterSurface(GRSurface& slot, const GRSurfaceRecord& description);

// A run of text between tabs: its width, its width up to its decimal point, and where it starts.
struct TabRun {
    double width = 0.0;
    double widthToDecimal = 0.0;
    double start = 0.0;
};
struct TabDefaults {
    double implicitSpacing = 0.0;
    double firstImplicit = 0.0;
    double minimumGap = 0.0;
    bool minimumGapOn = false;
    int32_t implicitType = 0;
};
// Places each run at the first unused stop at or after the end of the one before (implicit stops past
// the given ones); runs left when the limit is reached start at it. Stops are sorted by position.
void PlaceTabbedRuns(const std::vector<TabStop>& stops, std::vector<TabRun>& runs, double start, double limit,
                     const TabDefaults& defaults);

} // namespace restrel
