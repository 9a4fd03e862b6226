// The plain values one style shows in the property panels, and their conversions from and to the
// StyleRecord through which the style editors read and write the document: colours as reals, the
// distort offset in both its forms, an embellishment's edge and depth sizes, and its existence.
#pragma once

#include <cstdint>

#include "title/editing/editors/StyleRecord.h"

namespace Lumaret::Implementation {

// Channels 0 to 1; alpha 1 is opaque.
struct ColourValues {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;
    bool operator==(const ColourValues&) const = default;
};

// Degrees (0 along +y, 90 along -x) and a length.
struct PolarOffsetValues {
    double angle = 0.0;
    double magnitude = 0.0;
    bool operator==(const PolarOffsetValues&) const = default;
};

struct FourColourRampValues {
    ColourValues topLeft;
    ColourValues topRight;
    ColourValues bottomLeft;
    ColourValues bottomRight;
    bool operator==(const FourColourRampValues&) const = default;
};

struct TwoColourRampValues {
    ColourValues top;
    ColourValues bottom;
    double angle = 0.0;
    double topStart = 0.0;
    double bottomStart = 0.0;
    int32_t repeat = 0;
    uint8_t radial = 0;
    bool operator==(const TwoColourRampValues&) const = default;
};

struct TwoColourBevelValues {
    ColourValues top;
    ColourValues bottom;
    double balance = 0.0;
    double shape = 0.0;
    uint8_t lit = 0;
    uint8_t tube = 0;
    double size = 0.0;
    PolarOffsetValues light;
    bool operator==(const TwoColourBevelValues&) const = default;
};

struct TextureValues {
    char16_t fileName[kTextureNameUnits] = {};
    uint8_t on = 0;
    double mix = 0.0;
    uint8_t rampAlphaIsKey = 0;
    uint8_t textureAlphaIsKey = 0;
    int32_t compositeRule = 0;
    uint8_t tileX = 0;
    uint8_t tileY = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    double alphaScale = 0.0;
    uint8_t autoRotate = 0;
    uint8_t autoReflect = 0;
    uint8_t invertComposite = 0;
    double pixelAspectRatio = 0.0;
    int32_t autoAlignObjectX = 0;
    int32_t autoAlignObjectY = 0;
    int32_t autoAlignRuleX = 0;
    int32_t autoAlignRuleY = 0;
    int32_t scalingObjectX = 0;
    int32_t scalingObjectY = 0;
    double horizontalScale = 0.0;
    double verticalScale = 0.0;
    bool operator==(const TextureValues&) const = default;
};

struct SheenValues {
    uint8_t on = 0;
    ColourValues colour;
    double size = 0.0;
    PolarOffsetValues position;
    bool operator==(const SheenValues&) const = default;
};

struct ShaderValues {
    FourColourRampValues fourColourRamp;
    TwoColourRampValues twoColourRamp;
    TwoColourBevelValues twoColourBevel;
    ColourValues solidColour;
    int32_t colouringType = kSolidColour;
    int32_t rememberedColouringType = kSolidColour;
    TextureValues texture;
    SheenValues sheen;
    uint8_t on = 0;
    bool operator==(const ShaderValues&) const = default;
};

// The existence enumeration.
inline constexpr int32_t kUnusedExistence = 0;
inline constexpr int32_t kHiddenExistence = 1;
inline constexpr int32_t kInvisibleExistence = 2;
inline constexpr int32_t kExistsExistence = 3;

struct EmbellishmentValues {
    double edgeSize = 0.0;
    double depthSize = 0.0;
    PolarOffsetValues dropOffset;
    int32_t type = kEdgeEmbellishment;
    ShaderValues shader;
    int32_t existence = kUnusedExistence;
    bool operator==(const EmbellishmentValues&) const = default;
};

// The two forms of the face's distortion; each form has its written flag.
struct DistortValues {
    double angle = 0.0;
    double magnitude = 0.0;
    uint8_t polarWritten = 0;
    double x = 0.0;
    double y = 0.0;
    uint8_t cartesianWritten = 0;
    bool operator==(const DistortValues&) const = default;
};

struct ShadowValues {
    ColourValues colour;
    PolarOffsetValues offset;
    double softness = 0.0;
    double glow = 0.0;
    uint8_t on = 0;
    bool operator==(const ShadowValues&) const = default;
};

struct StyleValueRecord {
    int32_t styleRef = 0;
    uint8_t styleRefWritten = 0;
    DistortValues distort;
    ShaderValues face;
    EmbellishmentValues embellishments[kEmbellishmentCount];
    int32_t innerEmbellishmentCount = 0;
    double depthAngle = 0.0;
    ShadowValues shadow;
    uint8_t linked = 0;
    uint8_t absoluteEmbellishmentSizes = 0;
    int32_t personality = 0;
    int32_t rampDomain = 0;
    bool operator==(const StyleValueRecord&) const = default;
};

// Neither the style ref nor its written flag is touched.
void LoadStyleValues(const StyleRecord& record, StyleValueRecord* values);
// Into a record prepared by InitStyleRecord; fields without a value (classic tint) keep theirs.
void StoreStyleValues(const StyleValueRecord& values, StyleRecord* record);
void LoadShaderValues(const StyleShaderRecord& record, ShaderValues* values);
void StoreShaderValues(const ShaderValues& values, StyleShaderRecord* record);
// The direction in degrees of an offset: 0 along +y, 90 along -x, 180 along -y, 270 along +x.
double AngleFromOffset(double x, double y);

} // namespace Lumaret::Implementation
