// The primitive, logo and style of a graphic object, and the layout's default style and text
// description.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"
#include "title/document/model/LayoutQueries.h"

namespace restrel {

enum GraphicPrimitive : uint32_t {
    kRoundCornerRectangle = 5,
    kClippedCornerRectangle = 6,
    kLogoPrimitive = 12,
    kOpenBezier = 16,
    kClosedBezier = 17,
    kFilledBezier = 18
};
inline bool IsControlPointPrimitive(uint32_t p) {
    return p >= kOpenBezier && p <= kFilledBezier;
}

// Turns the graphic into primitive n: anonymous counters, logo, line defaults, control points and
// fillets follow the new kind.
void ChangePrimitive(LayoutRecord& layout, GE_RECORD& graphic, uint32_t n);
// The graphic takes the style when it exists and differs: the new one retained, the old released.
bool GiveGraphicStyle(LayoutRecord& layout, GE_RECORD& graphic, uint32_t style);

// The primitive, logo and style are read by the layout queries.
uint8_t SetGraphicPrimitive(LayoutRecord* layout, uint32_t id, const GraphicPrimitiveData* record);
uint8_t SetGraphicLogo(LayoutRecord* layout, uint32_t id, uint32_t logo);
uint8_t SetGraphicStyle(LayoutRecord* layout, uint32_t id, uint32_t style);
uint8_t AssignGraphicStyle(LayoutRecord* layout, uint32_t id, uint32_t style);
uint8_t SetDefaultStyle(LayoutRecord* layout, uint32_t style);
uint8_t SetDefaultTextDescription(LayoutRecord* layout, uint32_t textDescription);

} // namespace restrel
