// The style editors' shaders and textures: the document records' layouts, the defaults, the conversions
// both ways, storing and loading through the document library, and a fragment's painters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "title/editing/ShaderExchange.h"
#include "title/editing/tests/StyleTesting.h"

namespace style_tests {
namespace {

using namespace Lumaret::Implementation;

// Checks how a shader or texture moves between the editors' data, the packed records and the
// document library, and how a fragment picks its painter. The first tests fix the records' byte
// layout and default values, which the later comparisons build on. The conversion tests work in
// memory without a document; the ShaderStore tests write through doc_ and read back, either with
// the library's own calls or with the matching load function. Most tests start from a defaults
// call, so fields a test does not set still hold known values when results are compared.
struct FieldOffset {
    const char* name;
    size_t offset;
    size_t expected;
};

// The two records follow different packing. The shader record has its doubles on multiples of 8
// and no gaps, while the texture record has none of that alignment: scaleXRule takes two bytes at
// 18 and scaleX follows at 20. A field added, resized or moved shifts the offsets after it, and
// the failure message names each field affected.
TEST(ShaderRecords, FieldOffsetsFollowTheRecordOrder) {
    const FieldOffset shader[] = {
        {"version", offsetof(ShaderRecord, version), 0},
        {"cReference", offsetof(ShaderRecord, cReference), 4},
        {"textureRef", offsetof(ShaderRecord, textureRef), 8},
        {"colorOption", offsetof(ShaderRecord, colorOption), 12},
        {"glintSize", offsetof(ShaderRecord, glintSize), 16},
        {"glintOffset", offsetof(ShaderRecord, glintOffset), 24},
        {"rampPosTop", offsetof(ShaderRecord, rampPosTop), 32},
        {"rampPosBottom", offsetof(ShaderRecord, rampPosBottom), 40},
        {"rampAngle", offsetof(ShaderRecord, rampAngle), 48},
        {"bevelBalance", offsetof(ShaderRecord, bevelBalance), 56},
        {"rampCycle", offsetof(ShaderRecord, rampCycle), 64},
        {"classicStyle", offsetof(ShaderRecord, classicStyle), 68},
        {"rampType", offsetof(ShaderRecord, rampType), 72},
        {"colors", offsetof(ShaderRecord, colors), 76},
        {"glintAngle", offsetof(ShaderRecord, glintAngle), 96},
        {"bevelSize", offsetof(ShaderRecord, bevelSize), 104},
        {"bevelDirection", offsetof(ShaderRecord, bevelDirection), 112},
        {"bevelPipe", offsetof(ShaderRecord, bevelPipe), 116},
        {"bevelShape", offsetof(ShaderRecord, bevelShape), 120},
        {"bevelShining", offsetof(ShaderRecord, bevelShining), 128},
        {"bevelAngle", offsetof(ShaderRecord, bevelAngle), 136},
        {"bevelLight", offsetof(ShaderRecord, bevelLight), 144},
        {"bevelMerge", offsetof(ShaderRecord, bevelMerge), 148},
        {"sheenOn", offsetof(ShaderRecord, sheenOn), 152},
        {"shaderOn", offsetof(ShaderRecord, shaderOn), 156},
    };
    for (const FieldOffset& f : shader) EXPECT_EQ(f.offset, f.expected) << f.name;
    const FieldOffset texture[] = {
        {"version", offsetof(TextureRecord, version), 0},
        {"textureRef", offsetof(TextureRecord, textureRef), 4},
        {"textureNameRef", offsetof(TextureRecord, textureNameRef), 8},
        {"compositeRule", offsetof(TextureRecord, compositeRule), 12},
        {"reserved1", offsetof(TextureRecord, reserved1), 14},
        {"scaleXRule", offsetof(TextureRecord, scaleXRule), 18},
        {"scaleX", offsetof(TextureRecord, scaleX), 20},
        {"scaleYRule", offsetof(TextureRecord, scaleYRule), 28},
        {"scaleY", offsetof(TextureRecord, scaleY), 30},
        {"tileX", offsetof(TextureRecord, tileX), 38},
        {"tileY", offsetof(TextureRecord, tileY), 42},
        {"reserved2", offsetof(TextureRecord, reserved2), 46},
        {"alignXRule", offsetof(TextureRecord, alignXRule), 50},
        {"alignXSubRule", offsetof(TextureRecord, alignXSubRule), 52},
        {"textureXDelta", offsetof(TextureRecord, textureXDelta), 54},
        {"alignYRule", offsetof(TextureRecord, alignYRule), 58},
        {"alignYSubRule", offsetof(TextureRecord, alignYSubRule), 60},
        {"textureYDelta", offsetof(TextureRecord, textureYDelta), 62},
        {"textureMix", offsetof(TextureRecord, textureMix), 66},
        {"alphaScale", offsetof(TextureRecord, alphaScale), 74},
        {"invertComposite", offsetof(TextureRecord, invertComposite), 82},
        {"autoReflect", offsetof(TextureRecord, autoReflect), 86},
        {"autoRotate", offsetof(TextureRecord, autoRotate), 90},
        {"textureAlphavsKey", offsetof(TextureRecord, textureAlphavsKey), 94},
        {"rampAlphavsKey", offsetof(TextureRecord, rampAlphavsKey), 102},
        {"classicTint", offsetof(TextureRecord, classicTint), 110},
        {"textureOn", offsetof(TextureRecord, textureOn), 114},
        {"pixelAspect", offsetof(TextureRecord, pixelAspect), 118},
    };
    for (const FieldOffset& f : texture) EXPECT_EQ(f.offset, f.expected) << f.name;
    EXPECT_EQ(sizeof(ShaderRecord), 160u);
    // The last field, pixelAspect, starts at 118 and takes 8 bytes, so 126 leaves no tail padding.
    // With natural alignment the size would have to be a multiple of 8.
    EXPECT_EQ(sizeof(TextureRecord), 126u);
}

TEST(ShaderRecords, DefaultsAreExact) {
    ShaderRecord s;
    ShaderDefaults(&s);
    // The unary plus passes a copy of the field's value. EXPECT_EQ binds its arguments by
    // reference, and a reference to a packed member such as scaleX at offset 20 would not be
    // aligned for a double.
    EXPECT_EQ(+s.version, 4);
    EXPECT_EQ(+s.colorOption, 4);
    EXPECT_EQ(+s.glintSize, 10.0);
    EXPECT_EQ(+s.rampPosTop, 75.0);
    EXPECT_EQ(+s.rampPosBottom, 25.0);
    EXPECT_EQ(+s.bevelShape, 1.0);
    // Colour 4 is the sheen's colour, apart from the four colouring entries, which start zeroed.
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(s.colors[4], (PackedColour{250, 250, 250, 0}));
    EXPECT_EQ(+s.bevelMerge, 1);
    EXPECT_EQ(+s.shaderOn, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.colors[i], PackedColour{});
    EXPECT_EQ(+s.rampType, 0);
    EXPECT_EQ(+s.glintOffset + s.rampAngle + s.bevelBalance + s.glintAngle + s.bevelSize + s.bevelShining +
                  s.bevelAngle,
              0.0);
    EXPECT_EQ(+s.bevelLight + s.sheenOn + s.bevelPipe, 0);

    TextureRecord t;
    // With no layout to ask, the pixel aspect falls back to 1.0.
    // TextureDefaultsTakeTheLayoutsAspect covers the same call with a document.
    TextureDefaults(nullptr, &t);
    EXPECT_EQ(+t.version, 7);
    EXPECT_EQ(+t.compositeRule, 4);
    EXPECT_EQ(+t.scaleXRule, 1);
    EXPECT_EQ(+t.scaleYRule, 1);
    EXPECT_EQ(+t.scaleX, 1.0);
    EXPECT_EQ(+t.scaleY, 1.0);
    EXPECT_EQ(+t.tileX, 1);
    EXPECT_EQ(+t.tileY, 1);
    EXPECT_EQ(+t.alignXRule, 1);
    EXPECT_EQ(+t.alignYRule, 1);
    EXPECT_EQ(+t.alignXSubRule + t.alignYSubRule, 0);
    EXPECT_EQ(+t.textureXDelta + t.textureYDelta, 0);
    EXPECT_EQ(+t.textureMix, 1.0);
    EXPECT_EQ(+t.alphaScale, 1.0);
    EXPECT_EQ(+t.invertComposite + t.autoReflect + t.classicTint, 0);
    EXPECT_EQ(+t.autoRotate, 1);
    EXPECT_EQ(+t.textureAlphavsKey, 1.0);
    EXPECT_EQ(+t.rampAlphavsKey, 0.0);
    EXPECT_EQ(+t.textureOn, 1);
    EXPECT_EQ(+t.pixelAspect, 1.0);

    ShaderData d;
    ShaderDataDefaults(&d);
    EXPECT_EQ(d.kind, kSolidColour);
    EXPECT_EQ(d.secondKind, kSolidColour);
    EXPECT_EQ(d.solidColour, PackedColour{});
    EXPECT_EQ(d.twoColourRamp.topPosition, 75.0);
    EXPECT_EQ(d.twoColourRamp.bottomPosition, 25.0);
    EXPECT_EQ(d.bevel.shape, 1.0);
    EXPECT_FALSE(d.sheen.on);
    EXPECT_EQ(d.sheen.colour, (PackedColour{250, 250, 250, 0}));
    EXPECT_EQ(d.sheen.size, 10.0);
    EXPECT_EQ(d.sheen.angle + d.sheen.offset, 0.0);
    EXPECT_TRUE(d.on);
    // The editors' data starts with its texture off, although TextureDefaults sets textureOn to 1
    // in the record. The two sets of defaults are therefore not interchangeable.
    EXPECT_FALSE(d.texture.textureOn);
    EXPECT_TRUE(d.texture.textureAlphaIsKey);
    EXPECT_FALSE(d.texture.rampAlphaIsKey);
    EXPECT_TRUE(d.texture.autoRotate);
    EXPECT_EQ(d.texture.pixelAspect, 1.0);
    EXPECT_EQ(d.texture.compositeRule, 4);
    EXPECT_EQ(d.texture.fileName[0], 0);
}

TEST(ShaderConversions, RecordFieldsByKind) {
    ShaderData d;
    ShaderDataDefaults(&d);
    // Each kind's own data is filled before converting, so the record shows which part the chosen
    // kind was read from.
    d.fourColourRamp[0] = kA;
    d.fourColourRamp[1] = kB;
    d.fourColourRamp[2] = kC;
    d.fourColourRamp[3] = kD;
    // The values are positional: top, bottom, angle, top position, bottom position, cycle,
    // classic. So 30.0 must arrive in rampAngle, 80.0 in rampPosTop and 20.0 in rampPosBottom.
    d.twoColourRamp = TwoColourRampData{kA, kB, 30.0, 80.0, 20.0, 3, true};
    // Shape comes last in this type, after lit: 0.5 is the balance, 1 the tube, 7.0 the size, 45.0
    // the angle, 0.25 the shining and 0.75 the shape.
    d.bevel = BevelData{kC, kD, 0.5, 1, 7.0, 45.0, 0.25, true, 0.75};
    d.solidColour = kD;

    // Kind 1 writes ramp type -1 and leaves colour 1 as it was.
    ShaderRecord r;
    ShaderDefaults(&r);
    r.colors[1] = kC;
    // An arbitrary starting slot that the four colouring kinds must leave alone. It is checked
    // once after all of them, and the painter kinds then replace it.
    int32_t slot = 9;
    d.kind = kTwoColourRamp;
    ShaderDataToRecord(&r, &slot, d, kAllSlotsMode);
    // The defaults hold colour option 4, so 0 here was written by the conversion. Both ramp kinds
    // share option 0, and the ramp type tells them apart: -1 for two colours, 0 for four.
    EXPECT_EQ(+r.colorOption, 0);
    EXPECT_EQ(+r.rampType, -1);
    EXPECT_EQ(r.colors[0], kA);
    EXPECT_EQ(r.colors[1], kC);
    EXPECT_EQ(r.colors[2], kB);
    EXPECT_EQ(+r.rampAngle, 30.0);
    EXPECT_EQ(+r.rampPosTop, 80.0);
    EXPECT_EQ(+r.rampPosBottom, 20.0);
    EXPECT_EQ(+r.rampCycle, 3u);
    EXPECT_EQ(+r.classicStyle, 1u);

    ShaderDefaults(&r);
    d.kind = kFourColourRamp;
    ShaderDataToRecord(&r, &slot, d, kAllSlotsMode);
    EXPECT_EQ(+r.colorOption, 0);
    EXPECT_EQ(+r.rampType, 0);
    EXPECT_EQ(r.colors[0], kA);
    EXPECT_EQ(r.colors[3], kD);

    // A bevel: direction 1 only in own-slot mode, merge the negation of lit.
    for (int32_t mode : {kOwnSlotMode, kAllSlotsMode}) {
        // The record is reset before each conversion, because a conversion writes just the fields
        // of its kind and values from the previous one would otherwise remain.
        ShaderDefaults(&r);
        d.kind = kTwoColourBevel;
        ShaderDataToRecord(&r, &slot, d, mode);
        EXPECT_EQ(+r.colorOption, 1);
        EXPECT_EQ(r.colors[0], kC);
        EXPECT_EQ(r.colors[1], kD);
        EXPECT_EQ(+r.bevelBalance, 0.5);
        EXPECT_EQ(+r.bevelPipe, 1);
        EXPECT_EQ(+r.bevelSize, 7.0);
        EXPECT_EQ(+r.bevelAngle, 45.0);
        EXPECT_EQ(+r.bevelShining, 0.25);
        EXPECT_EQ(+r.bevelShape, 0.75);
        EXPECT_EQ(+r.bevelLight, 1);
        // The default merge is 1, so a lit bevel has to clear it as well as set bevelLight.
        EXPECT_EQ(+r.bevelMerge, 0);
        EXPECT_EQ(+r.bevelDirection, mode == kOwnSlotMode ? 1u : 0u);
    }

    ShaderDefaults(&r);
    d.kind = kSolidColour;
    ShaderDataToRecord(&r, &slot, d, kAllSlotsMode);
    EXPECT_EQ(+r.colorOption, 4);
    EXPECT_EQ(r.colors[0], kD);
    EXPECT_EQ(slot, 9);

    // Painter kinds write nothing and choose the slot.
    ShaderRecord before;
    ShaderDefaults(&before);
    for (int32_t kind : {kPainterZero, kPainterOne}) {
        ShaderDefaults(&r);
        d.kind = kind;
        ShaderDataToRecord(&r, &slot, d, kAllSlotsMode);
        EXPECT_EQ(slot, kind == kPainterZero ? 0 : 1);
        // Comparing the whole record also covers fields no single check names. It works bytewise
        // because the shader record has no padding between its fields, as the offsets test shows.
        EXPECT_EQ(std::memcmp(&r, &before, sizeof(r)), 0);
    }
}

TEST(ShaderConversions, RecordToDataByColourOption) {
    struct Case {
        int32_t option, rampType, kind;
    };
    // Option 0 needs the ramp type as well: 0 means four colours, and other values, here -1 and 7,
    // mean two. Options 2 and 9 are unknown, so the kind set before the call stays.
    const Case cases[] = {{0, -1, kTwoColourRamp}, {0, 7, kTwoColourRamp}, {0, 0, kFourColourRamp},
                          {1, 0, kTwoColourBevel}, {3, 0, kPainterZero},   {4, 0, kSolidColour},
                          {2, 0, kTwoColourBevel}, {9, 0, kTwoColourBevel}};
    for (const Case& c : cases) {
        ShaderRecord r;
        ShaderDefaults(&r);
        r.colorOption = c.option;
        r.rampType = c.rampType;
        r.colors[0] = kA;
        r.colors[1] = kB;
        r.colors[2] = kC;
        r.colors[3] = kD;
        ShaderData d;
        ShaderDataDefaults(&d);
        d.kind = kTwoColourBevel; // what an unknown option keeps
        ShaderRecordToData(r, &d);
        EXPECT_EQ(d.kind, c.kind) << c.option;
        // The second kind starts as solid from the defaults, so this shows that loading sets it to
        // the resulting kind, even when an unknown option leaves the kind itself as it was.
        EXPECT_EQ(d.secondKind, c.kind) << c.option;
    }
    // A two-colour ramp spreads its colours into every other kind.
    ShaderRecord r;
    ShaderDefaults(&r);
    r.colorOption = 0;
    r.rampType = -1;
    r.colors[0] = kA;
    // The ramp's bottom goes in colour 2 and colour 1 stays at its default, matching what
    // ShaderDataToRecord writes for this kind.
    r.colors[2] = kB;
    ShaderData d;
    ShaderDataDefaults(&d);
    ShaderRecordToData(r, &d);
    EXPECT_EQ(d.twoColourRamp.top, kA);
    EXPECT_EQ(d.twoColourRamp.bottom, kB);
    // Four-colour entries 0 and 1 form the top and 2 and 3 the bottom, so the top colour fills the
    // first pair and the bottom colour the second. The solid colour takes the top.
    EXPECT_EQ(d.fourColourRamp[0], kA);
    EXPECT_EQ(d.fourColourRamp[1], kA);
    EXPECT_EQ(d.fourColourRamp[2], kB);
    EXPECT_EQ(d.fourColourRamp[3], kB);
    EXPECT_EQ(d.bevel.colour0, kA);
    EXPECT_EQ(d.bevel.colour1, kB);
    EXPECT_EQ(d.solidColour, kA);
    EXPECT_EQ(d.kind, kTwoColourRamp);
}

// The bevel and two-colour ramp records as the record's fields give them: the tube is any non-zero
// pipe read as 1, the ramp is classic only for classic style 1, the ramp's bottom is colour 2.
TEST(ShaderConversions, BevelAndRampFieldsComeFromTheirRecordFields) {
    ShaderRecord r;
    ShaderDefaults(&r);
    r.colors[0] = kA;
    r.colors[1] = kB;
    r.colors[2] = kC;
    r.bevelBalance = 0.25;
    r.bevelSize = 6.0;
    r.bevelAngle = 135.0;
    r.bevelShining = 0.5;
    r.bevelShape = 2.0;
    r.rampAngle = 33.0;
    r.rampPosTop = 90.0;
    r.rampPosBottom = 10.0;
    r.rampCycle = 4;
    const struct {
        int32_t pipe, light;
        uint32_t classicStyle;
        int32_t tube;
        bool lit, classic;
    } cases[] = {{0, 0, 0, 0, false, false}, {1, 1, 1, 1, true, true}, {7, -1, 2, 1, true, false}};
    // In the third row pipe 7 becomes tube 1, light -1 counts as lit because it is not zero, and
    // classic style 2 gives false because the ramp compares with 1 exactly.
    for (const auto& c : cases) {
        r.bevelPipe = c.pipe;
        r.bevelLight = c.light;
        r.classicStyle = c.classicStyle;
        BevelData bevel;
        ShaderRecordToBevelData(r, &bevel);
        // Both conversions read the same record but not the same colours: the bevel takes colours
        // 0 and 1, the ramp 0 and 2. That is why the second colour is kB here and kC for the ramp.
        EXPECT_EQ(bevel, (BevelData{kA, kB, 0.25, c.tube, 6.0, 135.0, 0.5, c.lit, 2.0})) << c.pipe;
        TwoColourRampData ramp;
        ShaderRecordToRampData(r, &ramp);
        EXPECT_EQ(ramp, (TwoColourRampData{kA, kC, 33.0, 90.0, 10.0, 4, c.classic})) << c.classicStyle;
    }
}

TEST(ShaderConversions, ConvertColouringCarriesTheSecondKindsColours) {
    ShaderData d;
    ShaderDataDefaults(&d);
    // The second kind names the colouring whose colours a conversion reads, so it has to be set
    // along with the kind when data is built by hand.
    d.kind = d.secondKind = kTwoColourRamp;
    d.twoColourRamp.top = kA;
    d.twoColourRamp.bottom = kB;

    // ConvertColouring edits its argument in place, so each target kind starts from a fresh copy
    // of the same ramp.
    ShaderData four = d;
    ConvertColouring(&four, kFourColourRamp);
    EXPECT_EQ(four.fourColourRamp[0], kA);
    EXPECT_EQ(four.fourColourRamp[1], kA);
    EXPECT_EQ(four.fourColourRamp[2], kB);
    EXPECT_EQ(four.fourColourRamp[3], kB);
    EXPECT_EQ(four.kind, kFourColourRamp);
    EXPECT_EQ(four.secondKind, kFourColourRamp);

    ShaderData bevel = d;
    ConvertColouring(&bevel, kTwoColourBevel);
    EXPECT_EQ(bevel.bevel.colour0, kA);
    EXPECT_EQ(bevel.bevel.colour1, kB);

    ShaderData solid = d;
    ConvertColouring(&solid, kSolidColour);
    EXPECT_EQ(solid.solidColour, kA);

    // Into kind 4: every colour and the second kind stay.
    ShaderData ghost = d;
    ConvertColouring(&ghost, kPainterOne);
    ShaderData expected = d;
    expected.kind = kPainterOne;
    EXPECT_EQ(ghost, expected);
    // Back from it the remembered colours return.
    ConvertColouring(&ghost, kFourColourRamp);
    EXPECT_EQ(ghost.fourColourRamp[1], kA);
    EXPECT_EQ(ghost.fourColourRamp[3], kB);

    // From a four-colour ramp a two-colour ramp takes top right and bottom right.
    ShaderData ramp = four;
    ramp.fourColourRamp[0] = kA;
    ramp.fourColourRamp[1] = kB;
    ramp.fourColourRamp[2] = kC;
    ramp.fourColourRamp[3] = kD;
    ConvertColouring(&ramp, kTwoColourRamp);
    EXPECT_EQ(ramp.twoColourRamp.top, kB);
    EXPECT_EQ(ramp.twoColourRamp.bottom, kD);

    // The same kind and kinds above 5 change nothing.
    ShaderData same = d;
    // This top colour no longer agrees with the other kinds' colours, so a conversion that ran
    // anyway would have something to alter.
    same.twoColourRamp.top = kC;
    ShaderData copy = same;
    ConvertColouring(&same, kTwoColourRamp);
    EXPECT_EQ(same, copy);
    ConvertColouring(&same, 6);
    EXPECT_EQ(same, copy);
}

// TEST_F takes the suite name from a class, so this gives the document tests their own suite on
// the shared style fixture.
class ShaderStore : public StyleFixture {};

TEST_F(ShaderStore, DocumentRecordsAreExchangedFieldByField) {
    const uint32_t shader = LDCreateShader(doc_, 0);
    ShaderRecord r;
    // Defaults first: version and cReference are not set by hand below, yet they take part in the
    // byte comparison at the end.
    ShaderDefaults(&r);
    r.textureRef = 0;
    r.colorOption = 1;
    r.glintSize = 1.5;
    r.glintOffset = 2.5;
    r.rampPosTop = 60.0;
    r.rampPosBottom = 10.0;
    r.rampAngle = 12.0;
    r.bevelBalance = -0.5;
    r.rampCycle = 4;
    r.classicStyle = 1;
    r.rampType = -1;
    r.colors[0] = kA;
    r.colors[1] = kB;
    r.colors[2] = kC;
    r.colors[3] = kD;
    r.colors[4] = kA;
    r.glintAngle = 33.0;
    r.bevelSize = 6.0;
    r.bevelDirection = 1;
    r.bevelPipe = 1;
    r.bevelShape = 0.5;
    r.bevelShining = 0.75;
    r.bevelAngle = 135.0;
    r.bevelLight = 1;
    r.bevelMerge = 0;
    r.sheenOn = 1;
    r.shaderOn = 0;
    ASSERT_TRUE(SetShaderRecord(doc_, shader, r));
    restrel::ShaderData d{};
    // The version is filled in before the library is asked for the record. It matches the version
    // ShaderDefaults writes, as 7 does for the texture further down.
    d.version = 4;
    ASSERT_NE(LDGetShader(doc_, shader, &d), 0);
    EXPECT_EQ(d.colorOption, 1u);
    EXPECT_EQ(d.glintSize, 1.5);
    EXPECT_EQ(d.glintOffset, 2.5);
    EXPECT_EQ(d.rampPosTop, 60.0);
    EXPECT_EQ(d.rampPosBottom, 10.0);
    EXPECT_EQ(d.rampAngle, 12.0);
    EXPECT_EQ(d.bevelBalance, -0.5);
    EXPECT_EQ(d.rampCycle, 4u);
    EXPECT_EQ(d.classicStyle, 1u);
    // The library's field is unsigned, so the record's ramp type -1 comes back as the largest
    // 32-bit value. Flags are compared with zero, not with 1, since their exact non-zero value
    // does not matter here.
    EXPECT_EQ(d.rampType, uint32_t(-1));
    EXPECT_EQ(d.colors[2].red, kC.red);
    EXPECT_EQ(d.colors[3].xpar, kD.transparency);
    EXPECT_EQ(d.glintAngle, 33.0);
    EXPECT_EQ(d.bevelSize, 6.0);
    EXPECT_EQ(d.bevelDirection, 1u);
    EXPECT_NE(d.bevelPipe, 0);
    EXPECT_EQ(d.bevelShape, 0.5);
    EXPECT_EQ(d.bevelShining, 0.75);
    EXPECT_EQ(d.bevelAngle, 135.0);
    EXPECT_NE(d.bevelLight, 0);
    EXPECT_EQ(d.bevelMerge, 0);
    EXPECT_NE(d.sheenOn, 0);
    EXPECT_EQ(d.shaderOn, 0);
    ShaderRecord back;
    ShaderDefaults(&back);
    ASSERT_TRUE(GetShaderRecord(doc_, shader, &back));
    // The stored shader may carry a different cReference from the one passed in, so that field is
    // taken from the result. All other bytes must come back unchanged.
    r.cReference = back.cReference;
    EXPECT_EQ(std::memcmp(&back, &r, sizeof(r)), 0);

    const uint32_t texture = LDCreateTexture(doc_, 0);
    TextureRecord t;
    TextureDefaults(doc_, &t);
    t.textureNameRef = LDAddTextureFileReference(doc_, u"/tmp/a.png");
    t.compositeRule = 2;
    t.scaleXRule = 3;
    t.scaleX = 2.5;
    t.scaleYRule = 2;
    t.scaleY = 0.5;
    t.tileX = 0;
    t.tileY = 1;
    t.alignXRule = 2;
    t.alignXSubRule = 1;
    t.textureXDelta = -7;
    t.alignYRule = 3;
    t.alignYSubRule = 2;
    t.textureYDelta = 9;
    t.textureMix = 0.25;
    t.alphaScale = 0.5;
    t.invertComposite = 1;
    t.autoReflect = 1;
    t.autoRotate = 0;
    t.textureAlphavsKey = 0.0;
    t.rampAlphavsKey = 1.0;
    t.classicTint = 1;
    t.textureOn = 0;
    t.pixelAspect = 1.25;
    ASSERT_TRUE(SetTextureRecord(doc_, texture, t));
    restrel::TextureData e{};
    e.version = 7;
    ASSERT_NE(LDGetTexture(doc_, texture, &e), 0);
    EXPECT_EQ(e.textureNameRef, t.textureNameRef);
    EXPECT_EQ(e.compositeRule, 2);
    EXPECT_EQ(e.scaleX, 2.5);
    EXPECT_EQ(e.scaleY, 0.5);
    EXPECT_EQ(e.textureXDelta, -7);
    EXPECT_EQ(e.textureYDelta, 9);
    EXPECT_EQ(e.alignYSubRule, 2);
    EXPECT_EQ(e.textureMix, 0.25);
    EXPECT_EQ(e.rampAlphavsKey, 1.0);
    EXPECT_NE(e.classicTint, 0);
    EXPECT_EQ(e.pixelAspect, 1.25);
    TextureRecord tb;
    TextureDefaults(doc_, &tb);
    ASSERT_TRUE(GetTextureRecord(doc_, texture, &tb));
    // The texture's own reference is taken from the result for the same reason. The comparison
    // then includes the two reserved fields, which must return as TextureDefaults left them.
    t.textureRef = tb.textureRef;
    EXPECT_EQ(std::memcmp(&tb, &t, sizeof(t)), 0);
}

TEST_F(ShaderStore, TextureDefaultsTakeTheLayoutsAspect) {
    TextureRecord t;
    TextureDefaults(doc_, &t);
    EXPECT_EQ(+t.pixelAspect, LDGetScreenAspect(doc_));
    // Without an aspect other than 1.0 the check above could not tell the layout's value from the
    // fallback used when there is no document.
    EXPECT_NE(+t.pixelAspect, 1.0);
}

TEST_F(ShaderStore, PainterKindWithoutSlotOnlyWritesADefaultShader) {
    ShaderData d;
    ShaderDataDefaults(&d);
    d.kind = kPainterZero;
    d.solidColour = kA;
    d.fourColourRamp[0] = kB;
    int32_t slot = 7;
    // Id 0 asks for a new shader. The painter kind chooses slot 0 in place of 7 and contributes no
    // colours, so kA and kB must not show up in the stored record.
    const uint32_t shader = StoreShader(0, doc_, d, &slot, kAllSlotsMode, false);
    ASSERT_NE(shader, 0u);
    EXPECT_EQ(slot, 0);
    ShaderRecord r;
    ShaderDefaults(&r);
    ASSERT_TRUE(GetShaderRecord(doc_, shader, &r));
    ShaderRecord defaults;
    ShaderDefaults(&defaults);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.colors[i], defaults.colors[i]) << i;

    // Slot only: nothing written, the slot chosen.
    const uint32_t last = LDNextShader(doc_, 0);
    d.kind = kPainterOne;
    EXPECT_EQ(StoreShader(0, doc_, d, &slot, kAllSlotsMode, true), 0u);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(LDNextShader(doc_, 0), last);
}

TEST_F(ShaderStore, EveryKindSurvivesStoreAndLoad) {
    for (int32_t kind : {kFourColourRamp, kTwoColourRamp, kTwoColourBevel, kSolidColour}) {
        ShaderData d;
        ShaderDataDefaults(&d);
        d.fourColourRamp[0] = kA;
        d.fourColourRamp[1] = kB;
        d.fourColourRamp[2] = kC;
        d.fourColourRamp[3] = kD;
        d.kind = d.secondKind = kFourColourRamp;
        // Starting from four colours gives each kind colours derived from the same set. For the
        // four-colour kind itself the call changes nothing.
        ConvertColouring(&d, kind);
        if (kind == kTwoColourRamp) d.twoColourRamp.angle = 15.0;
        if (kind == kTwoColourBevel) d.bevel.balance = 0.5;
        if (kind == kTwoColourBevel) d.bevel.lit = true;
        d.sheen = SheenData{true, kC, 4.0, 30.0, 2.0};
        d.on = false;
        d.texture.textureOn = true;
        d.texture.scaleX = 3.0;
        const std::u16string name = u"/media/texture.png";
        std::copy(name.begin(), name.end(), d.texture.fileName);
        int32_t slot = 5;
        const uint32_t shader = StoreShader(0, doc_, d, &slot, kAllSlotsMode, false);
        ASSERT_NE(shader, 0u);
        ShaderData back;
        ShaderDataDefaults(&back);
        LoadShader(&back, doc_, shader);
        // Loading spreads the stored colours into the other kinds, so the original needs the same
        // treatment before a full comparison. For the two-colour ramp, kB and kD are stored, and
        // the loaded four-colour entries read kB, kB, kD, kD instead of the original four.
        SpreadColours(&d);
        EXPECT_EQ(back, d) << kind;
    }
}

TEST_F(ShaderStore, TextureNamesAndIds) {
    TextureData d;
    TextureDataDefaults(&d);
    // An empty name is a reference to the empty path.
    const uint32_t texture = StoreTexture(doc_, d, 0);
    ASSERT_NE(texture, 0u);
    TextureRecord r;
    TextureDefaults(doc_, &r);
    ASSERT_TRUE(GetTextureRecord(doc_, texture, &r));
    restrel::FileReferenceData ref{};
    ref.version = 1;
    ASSERT_NE(LDGetTextureFileReference(doc_, r.textureNameRef, &ref), 0);
    EXPECT_EQ(ref.fileString[0], 0);
    // The record was filled with the layout's aspect by TextureDefaults; after the read it must
    // hold the one from the stored data.
    EXPECT_EQ(+r.pixelAspect, d.pixelAspect);

    // Without a layout nothing is stored; id 0 loads as an emptied name.
    EXPECT_EQ(StoreTexture(nullptr, d, 0), 0u);
    TextureData loaded = d;
    loaded.fileName[0] = u'x';
    EXPECT_TRUE(LoadTexture(doc_, &loaded, 0));
    EXPECT_EQ(loaded.fileName[0], 0);

    // A name of 300 characters is cut to 259.
    for (size_t i = 0; i < 300; ++i) d.fileName[i] = char16_t(u'a' + i % 26);
    d.textureOn = true;
    const uint32_t longer = StoreTexture(doc_, d, 0);
    ASSERT_NE(longer, 0u);
    EXPECT_NE(longer, texture);
    TextureData back;
    TextureDataDefaults(&back);
    EXPECT_TRUE(LoadTexture(doc_, &back, longer));
    EXPECT_EQ(std::u16string(back.fileName).size(), kTextureNameCharacters);
    EXPECT_EQ(std::u16string(back.fileName), std::u16string(d.fileName, kTextureNameCharacters));
    EXPECT_TRUE(back.textureOn);

    // An existing id is rewritten in place.
    d.scaleX = 4.0;
    EXPECT_EQ(StoreTexture(doc_, d, longer), longer);
    EXPECT_TRUE(LoadTexture(doc_, &back, longer));
    EXPECT_EQ(back.scaleX, 4.0);
}

TEST_F(ShaderStore, FragmentPaintersAndReferences) {
    const uint32_t style = LDCreateStyle(doc_, 0);
    ShaderData d;
    ShaderDataDefaults(&d);
    d.solidColour = kA;
    restrel::FragmentRecord f;

    // Own-slot mode starts from the identity mix and changes entry 15 alone. Painter 9 then occurs
    // twice, at entries 9 and 15, and every other value once, so PainterOfFragment finds 9.
    BuildFragment(doc_, &f, style, kOwnSlotMode, 15, 9, d, true);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(f.painterMix[i], i);
    EXPECT_EQ(f.painterMix[15], 9);
    EXPECT_EQ(PainterOfFragment(f), 9);
    EXPECT_EQ(f.version, 5u);
    EXPECT_EQ(f.placeHolderShaderIndex, uint32_t(-1));
    const uint32_t nine = ShaderOfPainter(style, 9);
    ASSERT_NE(nine, 0u);
    ShaderData loaded;
    ShaderDataDefaults(&loaded);
    LoadShader(&loaded, doc_, nine);
    EXPECT_EQ(loaded.solidColour, kA);

    // Slot-zero mode puts the painter in entry 0 although slot 15 is passed, and entry 15 keeps
    // its identity value.
    BuildFragment(doc_, &f, style, kSlotZeroMode, 15, 6, d, true);
    EXPECT_EQ(f.painterMix[0], 6);
    EXPECT_EQ(f.painterMix[15], 15);
    EXPECT_EQ(PainterOfFragment(f), 6);

    // A ghost with a remembered ramp: its second shader under slot + 1000, the mix painted by 1.
    ShaderData ghost = d;
    ghost.kind = kTwoColourRamp;
    ghost.secondKind = kTwoColourRamp;
    // The ramp must be the second kind before this call, because converting to a painter kind
    // keeps the second kind, and that is what gets stored under 1012.
    ConvertColouring(&ghost, kPainterOne);
    const uint32_t before = ShaderOfPainter(style, 12);
    BuildFragment(doc_, &f, style, kAllSlotsMode, 12, 12, ghost, true);
    for (uint8_t p : f.painterMix) EXPECT_EQ(p, 1);
    EXPECT_EQ(PainterOfFragment(f), 1);
    EXPECT_EQ(f.placeHolderShaderIndex, 12u);
    // Slot 12 must still answer as it did before the call: the remembered colours go under 1012,
    // and the fragment refers to them through its placeholder index 12.
    EXPECT_EQ(ShaderOfPainter(style, 12), before);
    const uint32_t second = ShaderOfPainter(style, 1012);
    ASSERT_NE(second, 0u);
    LoadShader(&loaded, doc_, second);
    EXPECT_EQ(loaded.kind, kTwoColourRamp);

    // Without references nothing is stored or referenced.
    const uint32_t shaders = LDNextShader(doc_, 0);
    // The mix is still filled in, so the fragment names painter 3 even though the style has no
    // shader there.
    BuildFragment(doc_, &f, style, kAllSlotsMode, 3, 3, d, false);
    EXPECT_EQ(LDNextShader(doc_, 0), shaders);
    EXPECT_EQ(ShaderOfPainter(style, 3), 0u);
    EXPECT_EQ(PainterOfFragment(f), 3);
}

TEST(FragmentPainter, MostFrequentValueUnlessEntryZeroNamesOne) {
    struct Case {
        const char* name;
        std::vector<uint8_t> mix;
        int32_t painter;
    };
    // Builds the identity mix, entry i painted by i, with one entry replaced. Passing the entry's
    // own number, as in own(3, 3), leaves the identity.
    auto own = [](size_t at, uint8_t p) {
        std::vector<uint8_t> m(16);
        for (size_t i = 0; i < 16; ++i) m[i] = uint8_t(i);
        m[at] = p;
        return m;
    };
    // Entry zero decides alone when it is 2 or more, even above 15, as with 40. Otherwise the
    // values are counted, those above 15 skipped, and the smallest wins a tie. In the fifth case
    // 200 occurs seven times but is skipped, so 9 wins with six.
    const Case cases[] = {
        {"own slot at 15 painting 9", own(15, 9), 9},
        {"all slots painter 1", std::vector<uint8_t>(16, 1), 1},
        {"entry zero 2 or more", own(0, 7), 7},
        {"identity: smallest of the ties", own(3, 3), 0},
        {"values above 15 do not count", {0, 200, 200, 200, 1, 1, 9, 9, 9, 9, 9, 9, 200, 200, 200, 200}, 9},
        {"entry zero above 15 is taken as it is", std::vector<uint8_t>(16, 40), 40},
    };
    for (const Case& c : cases) {
        restrel::FragmentRecord f;
        FragmentDefaults(&f);
        std::copy(c.mix.begin(), c.mix.end(), f.painterMix);
        EXPECT_EQ(PainterOfFragment(f), c.painter) << c.name;
    }
}

} // namespace
} // namespace style_tests
