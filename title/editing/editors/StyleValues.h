// The plain values one style shows in the property panels, and their conversions from and to the
// StyleRecord through which the style editors read and write the document: colours as reals, the
// distort offset in both its forms, an embellishment's edge and depth sizes, and its existence.
#pragma once

#include <cstdint>

#include "title/editing/editors/ChangeRecords.h"
#include "title/editing/editors/StyleRecord.h"
#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

// Every value of a style as its structures show it, each value with the change record that a merge
// of several styles fills and the structures consult, and the structures, enumerations and
// intersections of the tree (built by the style data, null in a record of values only). The
// conversions below touch the values alone.

// Channels 0 to 1; alpha 1 is opaque.
struct ColourValues {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;
    ChangeRecord redChange;
    ChangeRecord greenChange;
    ChangeRecord blueChange;
    ChangeRecord alphaChange;
    Lumaret::Structure* structure = nullptr;
    // The channels alone.
    bool operator==(const ColourValues& other) const {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
};

// Degrees (0 along +y, 90 along -x) and a length.
struct PolarOffsetValues {
    double angle = 0.0;
    double magnitude = 0.0;
    ChangeRecord angleChange;
    ChangeRecord magnitudeChange;
    Lumaret::Structure* structure = nullptr;
    bool operator==(const PolarOffsetValues& other) const {
        return angle == other.angle && magnitude == other.magnitude;
    }
};

struct FourColourRampValues {
    ColourValues topLeft;
    ColourValues topRight;
    ColourValues bottomLeft;
    ColourValues bottomRight;
    Lumaret::Structure* top = nullptr; // intersections of the corners
    Lumaret::Structure* bottom = nullptr;
    Lumaret::Structure* left = nullptr;
    Lumaret::Structure* right = nullptr;
    Lumaret::Structure* all = nullptr;
    Lumaret::Structure* structure = nullptr;
};

struct TwoColourRampValues {
    ColourValues top;
    ColourValues bottom;
    Lumaret::Structure* all = nullptr;
    double angle = 0.0;
    double topStart = 0.0;
    double bottomStart = 0.0;
    int32_t repeat = 0;
    uint8_t radial = 0;
    Lumaret::Structure* structure = nullptr;
    ChangeRecord angleChange;
    ChangeRecord topStartChange;
    ChangeRecord bottomStartChange;
    ChangeRecord repeatChange;
    ChangeRecord radialChange;
};

struct TwoColourBevelValues {
    ColourValues top;
    ColourValues bottom;
    Lumaret::Structure* all = nullptr;
    double balance = 0.0;
    double shape = 0.0;
    uint8_t lit = 0;
    uint8_t tube = 0;
    double size = 0.0;
    // Governs "size" in an embellishment's shader, where it stays Untouched.
    ChangeRecord embellishmentSizeChange;
    PolarOffsetValues light;
    Lumaret::Structure* structure = nullptr;
    ChangeRecord balanceChange;
    ChangeRecord shapeChange;
    ChangeRecord litChange;
    ChangeRecord tubeChange;
    ChangeRecord sizeChange;
};

struct TextureValues {
    char16_t fileName[kTextureNameUnits] = {};
    ChangeRecord fileNameChange;
    uint8_t on = 0;
    ChangeRecord onChange;
    double mix = 0.0;
    ChangeRecord mixChange;
    uint8_t rampAlphaIsKey = 0;
    ChangeRecord rampAlphaIsKeyChange;
    uint8_t textureAlphaIsKey = 0;
    ChangeRecord textureAlphaIsKeyChange;
    int32_t compositeRule = 0;
    ChangeRecord compositeRuleChange;
    Lumaret::Enumeration* compositeRuleEnumeration = nullptr;
    uint8_t tileX = 0;
    ChangeRecord tileXChange;
    uint8_t tileY = 0;
    ChangeRecord tileYChange;
    int32_t offsetX = 0;
    ChangeRecord offsetXChange;
    int32_t offsetY = 0;
    ChangeRecord offsetYChange;
    double alphaScale = 0.0;
    ChangeRecord alphaScaleChange;
    uint8_t autoRotate = 0;
    ChangeRecord autoRotateChange;
    uint8_t autoReflect = 0;
    ChangeRecord autoReflectChange;
    uint8_t invertComposite = 0;
    ChangeRecord invertCompositeChange;
    double pixelAspectRatio = 0.0;
    ChangeRecord pixelAspectRatioChange;
    Lumaret::Structure* offsetStructure = nullptr;
    Lumaret::Structure* structure = nullptr;
    Lumaret::Structure* autoAlignStructure = nullptr;
    Lumaret::Enumeration* autoAlignObject = nullptr; // intersection of object x and y
    Lumaret::Enumeration* autoAlignObjectXEnumeration = nullptr;
    int32_t autoAlignObjectX = 0;
    ChangeRecord autoAlignObjectXChange;
    Lumaret::Enumeration* autoAlignObjectYEnumeration = nullptr;
    int32_t autoAlignObjectY = 0;
    ChangeRecord autoAlignObjectYChange;
    Lumaret::Enumeration* autoAlignRule = nullptr; // intersection of rule x and y
    Lumaret::Enumeration* autoAlignRuleXEnumeration = nullptr;
    int32_t autoAlignRuleX = 0;
    ChangeRecord autoAlignRuleXChange;
    Lumaret::Enumeration* autoAlignRuleYEnumeration = nullptr;
    int32_t autoAlignRuleY = 0;
    ChangeRecord autoAlignRuleYChange;
    Lumaret::Structure* scalingStructure = nullptr;
    Lumaret::Enumeration* scalingObject = nullptr; // intersection of object x and y
    Lumaret::Enumeration* scalingObjectXEnumeration = nullptr;
    int32_t scalingObjectX = 0;
    ChangeRecord scalingObjectXChange;
    Lumaret::Enumeration* scalingObjectYEnumeration = nullptr;
    int32_t scalingObjectY = 0;
    ChangeRecord scalingObjectYChange;
    double horizontalScale = 0.0;
    ChangeRecord horizontalScaleChange;
    double verticalScale = 0.0;
    ChangeRecord verticalScaleChange;
};

struct SheenValues {
    uint8_t on = 0;
    ColourValues colour;
    double size = 0.0;
    PolarOffsetValues position;
    Lumaret::Structure* structure = nullptr;
    ChangeRecord onChange;
    ChangeRecord sizeChange;
};

struct ShaderValues {
    FourColourRampValues fourColourRamp;
    TwoColourRampValues twoColourRamp;
    TwoColourBevelValues twoColourBevel;
    ColourValues solidColour;
    Lumaret::Structure* solidColourStructure = nullptr;
    int32_t colouringType = kSolidColour;
    // Not a key: the colouring the document last held while the type is "eliminate" or "ghost".
    int32_t rememberedColouringType = kSolidColour;
    ChangeRecord colouringTypeChange;
    Lumaret::Enumeration* colouringTypeEnumeration = nullptr;
    Lumaret::Structure* colouringStructure = nullptr;
    TextureValues texture;
    SheenValues sheen;
    uint8_t on = 0;
    ChangeRecord onChange;
    Lumaret::Structure* structure = nullptr;
    Lumaret::Structure* ownerStructure = nullptr; // the face's or the embellishment's structure
};

// The existence enumeration.
inline constexpr int32_t kUnusedExistence = 0;
inline constexpr int32_t kHiddenExistence = 1;
inline constexpr int32_t kInvisibleExistence = 2;
inline constexpr int32_t kExistsExistence = 3;

struct EmbellishmentValues {
    double edgeSize = 0.0;
    ChangeRecord edgeSizeChange;
    Lumaret::Structure* edgeStructure = nullptr;
    double depthSize = 0.0;
    ChangeRecord depthSizeChange;
    Lumaret::Structure* depthStructure = nullptr;
    PolarOffsetValues dropOffset;
    Lumaret::Structure* dropFaceStructure = nullptr;
    int32_t type = kEdgeEmbellishment;
    ChangeRecord typeChange;
    Lumaret::Enumeration* typeEnumeration = nullptr;
    Lumaret::Structure* geometryStructure = nullptr;
    ShaderValues shader;
    int32_t existence = kUnusedExistence;
    ChangeRecord existenceChange;
    Lumaret::Enumeration* existenceEnumeration = nullptr;
};

// The two forms of the face's distortion; each form has its written flag.
struct DistortValues {
    double angle = 0.0;
    double magnitude = 0.0;
    uint8_t polarWritten = 0;
    double x = 0.0;
    double y = 0.0;
    uint8_t cartesianWritten = 0;
    ChangeRecord angleChange;
    ChangeRecord magnitudeChange;
    ChangeRecord xChange;
    ChangeRecord yChange;
    Lumaret::Structure* structure = nullptr;
};

struct ShadowValues {
    ColourValues colour;
    PolarOffsetValues offset;
    double softness = 0.0;
    double glow = 0.0;
    uint8_t on = 0;
    Lumaret::Structure* structure = nullptr;
    ChangeRecord softnessChange;
    ChangeRecord glowChange;
    ChangeRecord onChange;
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
    Lumaret::Structure* structure = nullptr; // "style data"
    Lumaret::Enumeration* rampDomainEnumeration = nullptr;
    int32_t rampDomain = 0;
    ChangeRecord innerEmbellishmentCountChange;
    ChangeRecord depthAngleChange;
    ChangeRecord linkedChange;
    ChangeRecord absoluteEmbellishmentSizesChange;
    ChangeRecord personalityChange;
    ChangeRecord rampDomainChange;
    ChangeRecord styleRefChange;
};

// Values only: neither the style ref nor its written flag, no change record and no structure.
void LoadStyleValues(const StyleRecord& record, StyleValueRecord* values);
// Into a record prepared by InitStyleRecord; fields without a value (classic tint) keep theirs.
void StoreStyleValues(const StyleValueRecord& values, StyleRecord* record);
void LoadShaderValues(const StyleShaderRecord& record, ShaderValues* values);
void StoreShaderValues(const ShaderValues& values, StyleShaderRecord* record);
// The direction in degrees of an offset: 0 along +y, 90 along -x, 180 along -y, 270 along +x.
double AngleFromOffset(double x, double y);

} // namespace Lumaret::Implementation
