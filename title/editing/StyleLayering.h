// A document style as the style editors see it (a face, twelve embellishments, a shadow with a glow and
// the style-wide settings) and its layering into the document's base record, fragments and shaders:
// StoreStyle lays it out, each fragment annotated, and LoadStyle reads it back, exactly for annotated
// styles and by the order and kinds of the fragments for styles made elsewhere. Free functions over the
// document library's layout handle, run under the caller's lock.
#pragma once

#include <cstdint>

#include "title/editing/ShaderExchange.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kDepthEmbellishment = 0;
inline constexpr int32_t kEdgeEmbellishment = 1;
inline constexpr int32_t kDropFaceEmbellishment = 2;
inline constexpr int kEmbellishmentCount = 12;

// One embellishment. "on" is the document's exists flag (false: written as a place holder), "off" its
// invisible flag (written switched off), "excluded" its unused flag (writes nothing).
struct EmbellishmentData {
    double size = 0.0;   // width of an edge, length of a depth
    double offset = 0.0; // drop magnitude of a drop face
    double angle = 0.0;  // drop angle
    int32_t type = kEdgeEmbellishment;
    int32_t reserved = 0;
    ShaderData colouring;
    bool on = false;
    bool off = false;
    bool excluded = false;
    bool operator==(const EmbellishmentData&) const = default;
};

struct ShadowData {
    PackedColour colour;
    double angle = 0.0;  // offset angle
    double offset = 0.0; // offset magnitude
    double softness = 0.0;
    bool on = false;
    double glow = 0.0;
    bool operator==(const ShadowData&) const = default;
};

struct StyleData {
    double distortX = 0.0;
    double distortY = 0.0;
    ShaderData face;
    EmbellishmentData embellishments[kEmbellishmentCount];
    uint8_t innerCount = 0; // embellishments 0 to count - 1 lie inside the face, 0 innermost
    double depthAngle = 0.0;
    ShadowData shadow;
    bool linked = false;
    bool absoluteSizes = false; // the style's embellishment size rule
    uint32_t personality = 0;   // carried, never stored
    int32_t rampDomain = 0;
    bool operator==(const StyleData&) const = default;
};

void EmbellishmentDataDefaults(EmbellishmentData* out);
void StyleDataDefaults(StyleData* out);

// Fragment annotations: high 16 bits a group, low 16 bits an item.
inline constexpr int32_t kShadowAnnotation = 0x10001;
inline constexpr int32_t kFaceAnnotation = 0x10002;
inline constexpr int32_t kGlowAnnotation = 0x10003;
inline constexpr int32_t kFaceBevelAnnotation = 0x10004;
inline constexpr int32_t kEdgeExtensionAnnotation = 0x20001;
inline constexpr int32_t kPainterFaceAnnotation = 0x20002;
inline constexpr int32_t kInnerGlowAnnotation = 0x20003;

inline constexpr uint32_t kEditorStyleType = 50000;

// The id of the style written (the requested one when it exists, else a new one), 0 on failure.
uint32_t StoreStyle(const StyleData& data, LDLayout layout, uint32_t requested);
// False when the style's base record cannot be read; data starts as the caller set it.
bool LoadStyle(LDLayout layout, uint32_t style, StyleData* data);
// Kind 0 to 7 of a stored fragment: 7 extended shadow, 1 face or drop face, 3 inner edge, 6 outer
// edge, 5 inner depth, 4 outer depth, 0 anything else.
int32_t FragmentKind(const restrel::FragmentRecord& fragment);

// One fragment's colouring from the shaders its painter and its place-holder shader index name.
void LoadFragmentColouring(LDLayout layout, uint32_t style, ShaderData* colouring,
                           const restrel::FragmentRecord& fragment);

} // namespace Lumaret::Implementation
