// The style editors' reader: annotated and unannotated styles, shaders and textures read back, and
// seeded records written and read.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "title/editing/editors/StyleReader.h"
#include "title/editing/editors/StyleWriter.h"
#include "title/editing/editors/tests/StyleEditorsTesting.h"
#include "title/editing/tests/RandomStyles.h"

namespace style_tests {
namespace {

// Writes styles or raw fragments into the fixture's document and checks what the editors' reader
// makes of them. Some tests let Write produce the fragments. Others build them by hand with Raw
// and RawStyle, so that the reader meets layouts without annotations or with unusual markers. Read
// starts from an initialised record, so a field the document doesn't supply keeps its initial
// value. The last tests read a single shader and texture directly and then send seeded records
// through the whole round trip.
TEST_F(StyleEditors, TheGlowGrowsAroundTheOuterEdges) {
    StyleRecord d = Initial();
    d.shadow.glow = 4.0;
    d.shadow.on = true;
    Use(d, 11, kEdgeEmbellishment, 3.0);
    Use(d, 10, kEdgeEmbellishment, 2.0);
    const uint32_t style = Write(d, 0);
    std::vector<restrel::FragmentRecord> f = Fragments(style);
    ASSERT_EQ(Annotations(f),
              (std::vector<int32_t>{kGlowAnnotation, 12, 11, kFaceAnnotation, kShadowAnnotation}));
    // The glow fragment holds a total extent: 3 and 2 for the outer edges plus 4 for the glow.
    // Reading takes the edges off again, so 9 - 5 gives back 4.
    EXPECT_EQ(f[0].size, 9.0);
    EXPECT_EQ(f[0].eFragmentType, 2u);
    EXPECT_EQ(f[0].fragmentOff, 0);
    for (uint8_t p : f[0].painterMix) EXPECT_EQ(p, 1);
    EXPECT_EQ(Read(style).shadow.glow, 4.0);
    // A glow fragment smaller than the outer edges reads as none.
    f[0].size = 3.0;
    // With size 3 the subtraction would give 3 - 5 = -2, and the reader must answer 0 instead of a
    // negative glow.
    ASSERT_NE(LDSetFragment(doc_, style, 0, &f[0]), 0);
    EXPECT_EQ(Read(style).shadow.glow, 0.0);
}

TEST_F(StyleEditors, AFaceOfPainterOneWithPlaceHolderFifteenReadsAsGhost) {
    restrel::FragmentRecord face = Raw(0, 0, 0, 1);
    face.annotation = kFaceAnnotation;
    // The placeholder index leads the reader to the shader set under reference 1015 below. That
    // shader supplies the remembered second kind and the ramp, while the face itself reads as
    // ghost.
    face.placeHolderShaderIndex = 15;
    const uint32_t style = RawStyle({face});
    StyleShaderRecord remembered = Initial().face;
    remembered.kind = remembered.secondKind = kFourColourRamp;
    remembered.fourColourRamp[2] = kB;
    int32_t slot = 15;
    const uint32_t shader = WriteShader(doc_, &slot, remembered, kAllSlotsMode, false, 0);
    ASSERT_NE(LDSetShaderRef(doc_, style, 1015, shader), 0);
    const StyleRecord back = Read(style);
    EXPECT_EQ(back.face.kind, kGhostColouring);
    EXPECT_EQ(back.face.secondKind, kFourColourRamp);
    EXPECT_EQ(back.face.fourColourRamp[2], kB);
    EXPECT_TRUE(back.face.on);
}

TEST_F(StyleEditors, UnannotatedInnerRunWithFaceBevelGhostMarkerGlowAndShadow) {
    restrel::FragmentRecord shadow = Raw(0, 0, 7, 0);
    shadow.isExtendedShadowFragment = 1;
    shadow.angle = 90.0;
    // Order matters here, because without annotations the reader tells the parts by their place:
    // an outer edge, the face, the bevel and two inner edges, the ghost marker, the glow and a
    // smaller edge, then the shadow.
    const uint32_t style =
        RawStyle({Raw(2, 4, 0, 2), Raw(0, 0, 0, 15), Raw(1, 3, 0, 14), Raw(1, 2, 0, 5), Raw(1, 5, 0, 6),
                  Raw(0, 0, 0, 1), Raw(2, 10, 0, 7), Raw(2, 1, 0, 7), shadow});
    // The face-bevel painter (15 + 1 is beyond 15, so 14) paints a bevel.
    restrel::ShaderData bevel{};
    bevel.version = 4;
    const uint32_t painter14 = ShaderOfPainter(style, 14);
    // The shader is fetched before it is changed, so the fields not set here go back as they were.
    ASSERT_NE(LDGetShader(doc_, painter14, &bevel), 0);
    bevel.colorOption = 1;
    bevel.colors[0] = {1, 2, 3, 0};
    ASSERT_NE(LDSetShader(doc_, painter14, &bevel), 0);
    const StyleRecord back = Read(style);
    // The bevel took the first inner slot, which keeps its first values and ends outermost.
    EXPECT_EQ(back.innerCount, 3);
    // Inner extents are cumulative and the slots run from the inside out. The edge of extent 5
    // lies within the one of extent 2, so slot 0 gets 5 - 2 = 3 and slot 1 gets 2.
    EXPECT_EQ(back.embellishments[0].size, 3.0);
    EXPECT_EQ(back.embellishments[1].size, 2.0);
    EXPECT_TRUE(back.embellishments[2].excluded);
    EXPECT_EQ(back.face.kind, kGhostColouring);
    EXPECT_EQ(back.face.secondKind, kGhostColouring);
    EXPECT_EQ(back.face.bevel.size, 3.0);
    EXPECT_EQ(back.face.bevel.colour0, (PackedColour{1, 2, 3, 0}));
    // The inner run reaches 5 and the outer edge 4. The edge of size 1 after the glow doesn't
    // change the result.
    EXPECT_EQ(back.shadow.glow, 5.0); // 10 less the larger of 5 and 4
    EXPECT_TRUE(back.shadow.on);
    EXPECT_EQ(back.shadow.offset, 7.0);
    EXPECT_EQ(back.shadow.angle, 90.0);
    // The first outer edge of an unannotated style goes to the last slot, 11.
    EXPECT_EQ(back.embellishments[11].size, 4.0);
}

TEST_F(StyleEditors, AnnotatedExtentsReadBackAsSizes) {
    restrel::FragmentRecord outer = Raw(2, 5, 0, 12);
    // An embellishment's annotation is its slot plus one, so 2 means slot 1 and 1 means slot 0.
    outer.annotation = 2;
    restrel::FragmentRecord inner = Raw(2, 2, 0, 13);
    inner.annotation = 1;
    restrel::FragmentRecord face = Raw(0, 0, 0, 15);
    face.annotation = 0x10002;
    const StyleRecord back = Read(RawStyle({outer, inner, face}));
    EXPECT_EQ(back.embellishments[0].size, 2.0);
    // The outer fragment's extent of 5 includes the 2 of the one inside it, which leaves 3 for its
    // own size.
    EXPECT_EQ(back.embellishments[1].size, 3.0);
    EXPECT_EQ(back.embellishments[1].colouring.solidColour.red, 120);
    EXPECT_EQ(back.innerCount, 0);
}

TEST_F(StyleEditors, AStyleWithoutFragmentsReadsItsBaseValues) {
    const uint32_t style = StyleWithBase([](restrel::StyleBaseRecord& base) {
        base.EmbellishmentSizeRule = 1;
        base.PainterRampType = 1;
        base.shadow_softness = 30.0;
    });
    StyleRecord expected = Initial();
    expected.absoluteSizes = true;
    expected.rampDomain = 1;
    expected.shadow.softness = 30.0;
    // Comparing the whole record also shows that no field besides these three was touched.
    EXPECT_EQ(Read(style), expected);
    StyleRecord untouched = Initial();
    // The id after the new style must be free for this check. A failed read returns false and
    // leaves the caller's record as it was.
    EXPECT_FALSE(ReadStyleFromDocument(doc_, style + 1, &untouched));
    EXPECT_EQ(untouched, Initial());
}

TEST_F(StyleEditors, AnEliminateMarkerAfterTheInnerRunIsFollowedByTheShadow) {
    restrel::FragmentRecord shadow = Raw(0, 0, 3, 0);
    shadow.isExtendedShadowFragment = 1;
    shadow.fragmentOff = 1;
    // The depth fragment carries its 2 in the offset, not in the size, and the reader turns it
    // into the embellishment's size. The plain fragment with painter 0 is the marker that makes
    // the face eliminate.
    const StyleRecord back = Read(RawStyle({Raw(0, 0, 0, 13), Raw(4, 0, 2, 15), Raw(0, 0, 0, 0), shadow}));
    EXPECT_EQ(back.face.kind, kEliminateColouring);
    EXPECT_EQ(back.face.secondKind, kEliminateColouring);
    EXPECT_EQ(back.innerCount, 1);
    EXPECT_EQ(back.embellishments[0].type, kDepthEmbellishment);
    EXPECT_EQ(back.embellishments[0].size, 2.0);
    // A shadow fragment that is switched off still delivers its offset, so the value isn't lost
    // while the shadow is hidden.
    EXPECT_FALSE(back.shadow.on);
    EXPECT_EQ(back.shadow.offset, 3.0);
}

TEST_F(StyleEditors, AFragmentsShaderAndTextureAreReadOverTheDefaults) {
    StyleShaderRecord shader = Initial().face;
    shader.kind = shader.secondKind = kTwoColourRamp;
    shader.twoColourRamp.top = kC;
    shader.texture.textureOn = true;
    shader.texture.scaleX = 2.0;
    int32_t painter = 6;
    const uint32_t id = WriteShader(doc_, &painter, shader, kAllSlotsMode, false, 0);
    StyleShaderRecord back = Initial().face;
    ReadShader(doc_, id, &back);
    EXPECT_EQ(back.kind, kTwoColourRamp);
    EXPECT_EQ(back.fourColourRamp[1], kC); // derived from the ramp
    EXPECT_TRUE(back.texture.textureOn);
    EXPECT_EQ(back.texture.scaleX, 2.0);
    ShaderRecord record;
    InitDefaultShaderRecord(&record);
    record.colorOption = 3;
    // Colour option 3 sets both kinds, replacing the two-colour ramp read just before.
    ReadColouring(&back, record);
    EXPECT_EQ(back.kind, kEliminateColouring);
    EXPECT_EQ(back.secondKind, kEliminateColouring);
    // A missing texture keeps the fields, empties the name.
    StyleTextureRecord texture = shader.texture;
    texture.fileName[0] = u'x';
    ReadTexture(doc_, &texture, 0);
    EXPECT_EQ(texture.fileName[0], 0);
    EXPECT_EQ(texture.scaleX, 2.0);
}

TEST_F(StyleEditors, SeededRecordsSurviveWriteAndRead) {
    RandomStyle random(35114);
    for (int round = 0; round < 200; ++round) {
        const StyleRecord d = random.Make();
        const StyleRecord back = Read(Write(d, 0));
        // The comparison is with Normalised(d), since a random record can hold combinations that
        // don't come back literally. The fixed seed makes a failing round repeatable.
        EXPECT_EQ(back, Normalised(d)) << round;
        if (HasFailure()) break;
    }
}

} // namespace
} // namespace style_tests
