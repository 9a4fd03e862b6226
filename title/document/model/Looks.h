// Look descriptions: a style told as a face paint, twelve look layers around or inside the face and a
// drop shadow. A look becomes a style with its shaders, textures and fragments, and a style is read back
// into a look; the module keeps one default look from which every new layout's default style is made.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "title/document/model/Layout.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"

namespace restrel {

inline constexpr int kLookLayers = 12;

// Fragment annotations written with a look's fragments and read back from them. Values below 0x10000
// are look layer numbers.
inline constexpr int32_t kShadowColourFragment = 0x10001;
inline constexpr int32_t kFaceFragment = 0x10002;
inline constexpr int32_t kOuterDropShadowFragment = 0x10003;
inline constexpr int32_t kOverlayFragment = 0x10004;
inline constexpr int32_t kFollowFragment = 0x20001;
inline constexpr int32_t kFaceFirstPassFragment = 0x20002;
inline constexpr int32_t kInnerDropShadowFragment = 0x20003;
inline constexpr uint32_t kStyleBaseMark = 50000;

// Colours are 32-bit words whose bytes in memory are blue, green, red and a fourth byte.
inline constexpr uint32_t LookColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth) {
    return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16 | uint32_t(fourth) << 24;
}
inline ColorSpecRecord RecordOfColour(uint32_t colour) {
    return {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), uint8_t(colour >> 24)};
}
inline uint32_t ColourOfRecord(const ColorSpecRecord& record) {
    return LookColour(record.red, record.green, record.blue, record.xpar);
}

// The texture of a paint: the image's path (empty: no texture) and how it is mapped.
struct LookTexture {
    std::u16string path;
    TextureData mapping{};
};

// The shaded colour of a kind-2 paint: its colour and second colour, and the bevel it is shaded with.
struct LookShade {
    std::array<uint32_t, 2> colours{};
    double angle = 0.0;
    uint8_t angleFlag = 0;
    uint8_t alternative = 0;
    double balance = 0.0, size = 0.0, shape = 0.0, shining = 0.0;
    uint32_t direction = 0;
    uint8_t merge = 0;
};

// The paint of a face or a layer. The kind says which colour slots are in use: 0 four corner colours,
// 1 a ramp, 2 a shaded colour, 3 and 4 no shader of its own, 5 one colour. The live kind is the kind
// whose slots hold the colours, which kinds 3 and 4 leave alone.
struct LookPaint {
    std::array<uint32_t, 4> corners{};
    std::array<uint32_t, 2> ramp{};
    double rampAngle = 0.0, rampStart = 0.0, rampEnd = 0.0;
    uint32_t rampType = 0;
    uint8_t rampFlag = 0;
    LookShade shade;
    uint32_t single = 0;
    int32_t kind = 5;
    int32_t liveKind = 5;
    int32_t secondKind = 5;
    LookTexture texture;
    uint8_t softOn = 0;
    uint32_t softColour = 0;
    std::array<double, 3> soft{}; // glint size, offset and angle of the shader
    // A look's shader starts on as a blank shader does: a shader that is off paints transparent black.
    uint8_t shaderOn = 1;
};

struct LookLayer {
    double size = 10.0;
    double offsetX = 0.0, offsetY = 0.0;
    int32_t growthMode = 1; // 0 running, 1 width, 2 offset
    LookPaint paint;
    uint8_t enabled = 1;
    uint8_t secondFlag = 0;
    uint8_t hidden = 1; // a hidden layer makes no fragment
};

struct LookShadow {
    uint32_t colour = LookColour(0, 0, 0, 127);
    double offsetX = 45.0, offsetY = 10.0;
    uint8_t flag = 0;
    double distance = 0.0;
};

// A new look description: every layer 10 wide, growth mode 1, enabled and hidden, paints of kind 5.
struct LookDescription {
    std::array<double, 2> baseWords{};
    LookPaint face;
    std::array<LookLayer, kLookLayers> layers{}; // look layers 1 to 12
    uint32_t innerCount = 0;                     // layers 1..c lie inside the face; more than 12 counts as 12
    double direction = 0.0;
    LookShadow shadow;
    double shadowSoftness = 0.0;
    uint8_t linked = 0;
    uint8_t sizeRuleFlag = 0;
    uint32_t kind = 0;
    double scale = 0.0;
};

// The module default look under the module mutex: at load a new look whose face is light grey.
LookDescription ModuleDefaultLookAtLoad();
LookDescription CopyModuleDefaultLook();

// Changes a paint's kind, carrying its colours over through four corner colours.
void ConvertColourKind(LookPaint& paint, int32_t target);
// A texture record of version 7 with the defaults a look's texture starts from.
void DefaultTextureRecord(TextureData& record, const LayoutRecord* layout);

// The look made into a style: into the given style when it exists, else into a new one. The style id,
// 0 when no style could be made.
uint32_t StyleFromLook(LayoutRecord& layout, const LookDescription& look, uint32_t style);

// The style read back into a look; false when the style is absent.
bool LookFromStyle(LayoutRecord& layout, uint32_t style, LookDescription& look);
void PaintFromShader(LayoutRecord& layout, uint32_t shader, LookPaint& paint);
void PaintFromFragment(LookPaint& paint, const FragmentRecord& fragment, LayoutRecord& layout,
                       uint32_t style);
// The painter a fragment mostly paints with: a first entry of 2 or more, else the most frequent of
// 0 to 15, the smallest on a tie.
uint32_t MainPainter(const uint8_t (&mix)[16]);
// 1 face, 3 inner width, 6 outer width, 5 inner running, 4 outer running, 7 extended shadow, else 0.
int FragmentCategory(const FragmentRecord& fragment);

// Makes the style the module default look; 1 when the style was read, 0 (default unchanged) otherwise.
uint8_t SetDefaultStyleDescription(LayoutRecord* layout, uint32_t style);

} // namespace restrel
