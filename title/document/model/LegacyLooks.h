// The looks of the older layout images as look descriptions: the paints a look record's three look
// layers give, the shaded colours, the edge-style codes and directions, the look flag, and the older
// spline paths as control points.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "title/document/model/Looks.h"
#include "title/document/model/Objects.h"

namespace restrel {

inline constexpr size_t kLegacyLookRecordSize = 64;

// A look record: colours [group 0..1][layer 0..2] and values [set 0..3][layer 0..2].
struct LegacyLookRecord {
    int16_t key = 0;
    std::array<std::array<uint32_t, 3>, 2> colours{};
    std::array<std::array<int16_t, 3>, 4> values{};
};

// Reads the 64-byte little-endian record.
LegacyLookRecord ReadLegacyLookRecord(const uint8_t (&bytes)[kLegacyLookRecordSize]);

// The ramp of look layer l (0 to 2) with the texture its texture number names in the layout (none when
// the layout has no such texture file reference).
LookPaint RampFromLookLayer(const LegacyLookRecord& look, int l, LayoutRecord* layout);
// The shaded colour of look layer l: the angled form (angle 45) or the plain form.
LookPaint ShadedFromLookLayer(const LegacyLookRecord& look, int l, double factor, bool angled);
// The colour with its first three bytes multiplied by the factor and truncated, the fourth kept.
uint32_t ShadeColour(uint32_t colour, double factor);

struct EdgeStyle {
    int kind = 0;
    int sub = 0;
    bool operator==(const EdgeStyle&) const = default;
};
EdgeStyle EdgeStyleOf(int code);
// The direction angle of a direction byte (its low three bits), and a size in pixels along it:
// diagonal directions (bit 0) are longer by 1.4142.
double DirectionAngle(uint8_t direction);
double DirectionalSize(int size, uint8_t direction);

// The look flag: any of value set 2's entries with bit 6, or bit 5 of an extended look's first byte.
uint8_t LookRecordFlag(const LegacyLookRecord& look);
uint8_t ExtendedLookFlag(uint8_t first);
// The look type of an extended look (0 to 5); none for other types, which give no style.
std::optional<int> ExtendedLookType(uint8_t first);

inline constexpr size_t kLegacyObjectRecordSize = 32;

// The look of a simple text record (bit 7 of +14 clear): face and edge from the look record, the edge
// and shadow parameters from +8 to +12, the style-base kind from +6.
LookDescription TextLookFromRecord(const LegacyLookRecord& look,
                                   const uint8_t (&text)[kLegacyObjectRecordSize], LayoutRecord* layout);
// The look of a draw record of the given primitive: edge size and paint at +2 and +3, shadow at +4 to
// +6, no face when bit 7 of +0 is set.
LookDescription GraphicLookFromRecord(const LegacyLookRecord& look,
                                      const uint8_t (&draw)[kLegacyObjectRecordSize], uint32_t primitive,
                                      LayoutRecord* layout);

// An extended look of list A (kind 8): the look type and flag in its first byte, face and layer codes at
// +3 and +4, its own colours, shadow and type-0 kind bits. Bytes past the record's end read as 0.
inline constexpr size_t kLegacyExtendedLookSize = 112;

// The look of a text record whose +14 has bit 7 set, from the extended look `extended` and the record's
// look record `look` (its group colours and value sets 0 to 3 of entry 0 to 2) with the record's edge
// size; none for look types above 5.
std::optional<LookDescription> ExtendedLookFromRecord(const LegacyLookRecord& look,
                                                      const uint8_t (&extended)[kLegacyExtendedLookSize],
                                                      double edgeSize, LayoutRecord* layout);

// The points of an older path as control points of quadratic splines in cubic form; fewer than three
// points give none.
ControlPoints OpenPathControlPoints(const std::vector<Point2>& points);
ControlPoints ClosedPathControlPoints(const std::vector<Point2>& points);

} // namespace restrel
