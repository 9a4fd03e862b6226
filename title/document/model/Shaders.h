// The shader and texture tables of a layout over the flat interface: creation under a requested or a new
// id, walking, and the caller's records read and written field by field by their version word.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

inline constexpr uint32_t kShaderVersion = 4;
inline constexpr uint32_t kTextureVersion = 7;

struct ColorSpecRecord {
    uint8_t red, green, blue, xpar;
};

// The caller's shader record (version 4). Booleans are 32-bit words read as non-zero.
struct ShaderData {
    uint32_t version;
    uint32_t cReference; // written by the getter, ignored by the setter
    uint32_t textureRef;
    uint32_t colorOption;
    double glintSize;
    double glintOffset;
    double rampPosTop;
    double rampPosBottom;
    double rampAngle;
    double bevelBalance;
    uint32_t rampCycle;
    uint32_t classicStyle;
    uint32_t rampType;
    ColorSpecRecord colors[5];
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
    int32_t shaderOn; // from version 4
};
static_assert(sizeof(ShaderData) == 160);

// The caller's texture record (version 7). The 16-bit rule fields widen without sign when stored.
struct TextureData {
    uint32_t version;
    uint32_t textureRef; // written by the getter, ignored by the setter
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
    double pixelAspect; // from version 7
};
static_assert(sizeof(TextureData) == 144);

// The record the layout engine and a new layout's background start from: colour option 4, glint 10,
// colour 4 a near white, the rest as a blank shader.
ShaderData DefaultShaderData();

// A blank shader under the requested id, or under the first free id from 4096 when none is requested or
// the requested one is taken; its id, 0 for a null layout.
uint32_t NewShader(LayoutRecord* layout, uint32_t requested);
uint32_t NextShader(LayoutRecord* layout, uint32_t id);
uint8_t GetShader(LayoutRecord* layout, uint32_t id, ShaderData* record);
uint8_t SetShader(LayoutRecord* layout, uint32_t id, const ShaderData* record);

// A new texture under the requested or a new id; it reports nothing (textures are reported through the
// shaders that use them).
uint32_t NewTexture(LayoutRecord* layout, uint32_t requested);
uint32_t NextTexture(LayoutRecord* layout, uint32_t id);
uint8_t GetTexture(LayoutRecord* layout, uint32_t id, TextureData* record);
uint8_t SetTexture(LayoutRecord* layout, uint32_t id, const TextureData* record);

// Marks the styles that use the shader (and the background when it is the background shader) changed.
void PropagateShaderChange(LayoutRecord& layout, uint32_t shader);
// Marks the shaders that use the texture changed.
void PropagateTextureChange(LayoutRecord& layout, uint32_t texture);

} // namespace restrel
