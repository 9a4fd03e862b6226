// The colouring of a style's fragments as the style editors show it (a kind with the parameters of each
// kind, a texture, a sheen) and its exchange with the document library's shader and texture records:
// the editor records, the document records, their defaults, the conversions both ways, the storing and
// loading of shaders and textures, and the painters of one fragment. Free functions over the document
// library's layout handle; they take no lock and run under the caller's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "title/document/Restrel.h"

namespace Lumaret::Implementation {

// A colour as the layout file's "ColorSpec" keeps it: transparency 0 is opaque.
struct PackedColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t transparency = 0;
    bool operator==(const PackedColour&) const = default;
};
static_assert(sizeof(PackedColour) == 4);

// The colouring kinds (also the second kind of an element).
inline constexpr int32_t kFourColourRamp = 0;
inline constexpr int32_t kTwoColourRamp = 1;
inline constexpr int32_t kTwoColourBevel = 2;
inline constexpr int32_t kPainterZero = 3; // "eliminate": drawn with painter 0
inline constexpr int32_t kPainterOne = 4;  // "ghost": drawn with painter 1
inline constexpr int32_t kSolidColour = 5;

// Painter modes of a fragment's painter mix.
inline constexpr int32_t kOwnSlotMode = 0;  // slot i paints i, the position's slot paints the painter
inline constexpr int32_t kSlotZeroMode = 1; // slot i paints i, slot 0 paints the painter
inline constexpr int32_t kAllSlotsMode = 2; // every slot paints the painter

#pragma pack(push, 2)
// The document's shader record as the layout file names its fields; 160 bytes.
struct ShaderRecord {
    int32_t version;
    uint32_t cReference;
    uint32_t textureRef;
    int32_t colorOption; // 0 ramp, 1 bevel, 3 painter 0, 4 solid colour
    double glintSize;
    double glintOffset;
    double rampPosTop;
    double rampPosBottom;
    double rampAngle;
    double bevelBalance;
    uint32_t rampCycle;
    uint32_t classicStyle;
    int32_t rampType; // 0 four-colour ramp, -1 two-colour ramp
    PackedColour colors[5];
    double glintAngle;
    double bevelSize;
    uint32_t bevelDirection;
    int32_t bevelPipe;
    double bevelShape;
    double bevelShining;
    double bevelAngle;
    int32_t bevelLight;
    int32_t bevelMerge;
    int32_t sheenOn;
    int32_t shaderOn;
};

// The document's texture record, packed at 2-byte boundaries; 126 bytes.
struct TextureRecord {
    int32_t version;
    uint32_t textureRef;
    uint32_t textureNameRef;
    uint16_t compositeRule;
    uint8_t reserved1[4];
    uint16_t scaleXRule;
    double scaleX;
    uint16_t scaleYRule;
    double scaleY;
    int32_t tileX;
    int32_t tileY;
    uint8_t reserved2[4];
    uint16_t alignXRule;
    uint16_t alignXSubRule;
    int32_t textureXDelta;
    uint16_t alignYRule;
    uint16_t alignYSubRule;
    int32_t textureYDelta;
    double textureMix;
    double alphaScale;
    int32_t invertComposite;
    int32_t autoReflect;
    int32_t autoRotate;
    double textureAlphavsKey;
    double rampAlphavsKey;
    int32_t classicTint;
    int32_t textureOn;
    double pixelAspect;
};
#pragma pack(pop)
static_assert(sizeof(ShaderRecord) == 160);
static_assert(sizeof(TextureRecord) == 126);

// Units of a texture's file name: the editors compare and copy all of them; the document keeps at
// most kTextureNameCharacters of them.
inline constexpr size_t kTextureNameUnits = 512;
inline constexpr size_t kTextureNameCharacters = 259;

// The editor's texture.
struct TextureData {
    uint16_t compositeRule = 0;
    bool invertComposite = false;
    double pixelAspect = 0.0;
    uint16_t scaleXRule = 0; // the scaling object x
    double scaleX = 0.0;
    uint16_t scaleYRule = 0;
    double scaleY = 0.0;
    int32_t tileX = 0;
    int32_t tileY = 0;
    uint16_t alignXRule = 0;    // the auto align object x
    uint16_t alignXSubRule = 0; // its rule
    int32_t xDelta = 0;
    uint16_t alignYRule = 0;
    uint16_t alignYSubRule = 0;
    int32_t yDelta = 0;
    double textureMix = 0.0;
    bool rampAlphaIsKey = false;
    bool textureAlphaIsKey = false;
    double alphaScale = 0.0;
    bool autoRotate = false;
    bool autoReflect = false;
    bool classicTint = false;
    bool textureOn = false;
    char16_t fileName[kTextureNameUnits] = {};
    bool operator==(const TextureData&) const = default;
};

struct TwoColourRampData {
    PackedColour top;
    PackedColour bottom;
    double angle = 0.0;
    double topPosition = 0.0;    // "top start"
    double bottomPosition = 0.0; // "bottom start"
    int32_t cycle = 0;           // "repeat"
    bool classic = false;        // "radial"
    bool operator==(const TwoColourRampData&) const = default;
};

struct BevelData {
    PackedColour colour0; // top
    PackedColour colour1; // bottom
    double balance = 0.0;
    int32_t tube = 0;
    double size = 0.0;
    double angle = 0.0;   // light angle
    double shining = 0.0; // light magnitude
    bool lit = false;
    double shape = 0.0;
    bool operator==(const BevelData&) const = default;
};

struct SheenData {
    bool on = false;
    PackedColour colour;
    double size = 0.0;
    double angle = 0.0;  // position angle
    double offset = 0.0; // position magnitude
    bool operator==(const SheenData&) const = default;
};

// The editor's colouring of one element (the face or an embellishment).
struct ShaderData {
    PackedColour fourColourRamp[4]; // top left, top right, bottom left, bottom right
    TwoColourRampData twoColourRamp;
    BevelData bevel;
    PackedColour solidColour;
    int32_t kind = kSolidColour;
    int32_t secondKind = kSolidColour; // the kind of the second shader; the kind when there is none
    TextureData texture;
    SheenData sheen;
    bool on = false;
    bool operator==(const ShaderData&) const = default;
};

void ShaderDefaults(ShaderRecord* out);
// Pixel aspect from the layout's screen aspect, 1.0 without a layout.
void TextureDefaults(LDLayout layout, TextureRecord* out);
void ShaderDataDefaults(ShaderData* out);
void TextureDataDefaults(TextureData* out);
// Version 5, every field 0, no place-holder shader.
void FragmentDefaults(restrel::FragmentRecord* out);

// The document's records exchanged field by field; false when the document refuses.
bool GetShaderRecord(LDLayout layout, uint32_t id, ShaderRecord* record);
bool SetShaderRecord(LDLayout layout, uint32_t id, const ShaderRecord& record);
bool GetTextureRecord(LDLayout layout, uint32_t id, TextureRecord* record);
bool SetTextureRecord(LDLayout layout, uint32_t id, const TextureRecord& record);

void ShaderDataToRecord(ShaderRecord* record, int32_t* slot, const ShaderData& data, int32_t mode);
void ShaderRecordToData(const ShaderRecord& record, ShaderData* data);
// The record's bevel fields and colours 0 and 1; the tube is 1 for any non-zero pipe.
void ShaderRecordToBevelData(const ShaderRecord& record, BevelData* bevel);
// The record's ramp fields with colour 0 on top and colour 2 at the bottom.
void ShaderRecordToRampData(const ShaderRecord& record, TwoColourRampData* ramp);
// Switches the colouring to the target kind, carrying the colours of the second kind over; a target
// above 5 changes nothing.
void ConvertColouring(ShaderData* data, int32_t target);
// Fills every kind's colours from the second kind's, keeping kind and second kind.
void SpreadColours(ShaderData* data);

// The shader id written, 0 when none was (always 0 with slotOnly).
uint32_t StoreShader(uint32_t id, LDLayout layout, const ShaderData& data, int32_t* slot, int32_t mode,
                     bool slotOnly);
void LoadShader(ShaderData* data, LDLayout layout, uint32_t id);
// The texture id written, 0 on failure; a name is cut to kTextureNameCharacters.
uint32_t StoreTexture(LDLayout layout, const TextureData& data, uint32_t id);
bool LoadTexture(LDLayout layout, TextureData* data, uint32_t id);
// Every field of the record but the file name into the data; an "is key" flag is set when its double
// is above 0.
void TextureRecordToData(const TextureRecord& record, TextureData* data);

// One fragment's painters and shaders: with references the data's shader (and its second shader) become
// the style's shaders for the slot (and slot + 1000); kinds 3 and 4 set the slot to 0 or 1.
void BuildFragment(LDLayout layout, restrel::FragmentRecord* out, uint32_t style, int32_t mode,
                   int32_t position, int32_t slot, const ShaderData& data, bool withReferences);
// Entry 0 of the painter mix when it is 2 or more, else the value 0 to 15 met most often (the smallest
// on ties).
int32_t PainterOfFragment(const restrel::FragmentRecord& fragment);

} // namespace Lumaret::Implementation
