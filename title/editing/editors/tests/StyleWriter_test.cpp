// The style editors' writer: what it lays out for each kind of embellishment and face, and its ids.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "title/editing/editors/StyleReader.h"
#include "title/editing/editors/StyleWriter.h"
#include "title/editing/editors/tests/StyleEditorsTesting.h"

namespace style_tests {
namespace {

TEST_F(StyleEditors, HiddenInvisibleAndUnusedEmbellishments) {
    // Hidden: a place holder of its own size that adds to no sum.
    StyleRecord hidden = Initial();
    // Use hands back the slot it filled, so a flag can be changed in the same statement. The flag
    // on = false makes this edge hidden, while off = true further down makes one invisible.
    Use(hidden, 0, kEdgeEmbellishment, 2.0).on = false; // exists 0
    Use(hidden, 1, kEdgeEmbellishment, 3.0);
    std::vector<restrel::FragmentRecord> f = Fragments(Write(hidden, 0));
    // Slot 1 comes out before slot 0, and the annotation is the slot number plus one, hence 2
    // before 1.
    ASSERT_EQ(Annotations(f), (std::vector<int32_t>{2, 1, kFaceAnnotation, kShadowAnnotation}));
    // The outer edge's size is the running sum of the edges up to it. The hidden 2.0 is left out,
    // so this is 3.0 and not 5.0.
    EXPECT_EQ(f[0].size, 3.0);
    EXPECT_EQ(f[1].size, 2.0);
    EXPECT_EQ(f[1].placeHolder, 1);
    EXPECT_EQ(f[1].fragmentOff, 0);
    EXPECT_EQ(Read(Write(hidden, 0)).embellishments[0], hidden.embellishments[0]);

    // Invisible: switched off, the sums kept.
    StyleRecord invisible = Initial();
    Use(invisible, 0, kEdgeEmbellishment, 2.0).off = true; // invisible
    Use(invisible, 1, kEdgeEmbellishment, 3.0);
    f = Fragments(Write(invisible, 0));
    EXPECT_EQ(f[0].size, 5.0);
    EXPECT_EQ(f[1].size, 2.0);
    // The two flags tell the states apart: a hidden edge has placeHolder 1 and fragmentOff 0, an
    // invisible one the reverse.
    EXPECT_EQ(f[1].fragmentOff, 1);
    EXPECT_EQ(f[1].placeHolder, 0);
    const StyleRecord back = Read(Write(invisible, 0));
    EXPECT_TRUE(back.embellishments[0].off);
    EXPECT_EQ(back.embellishments[0].size, 2.0);
    // The fragment holds the sum 5.0, so the reader has to take the inner 2.0 off again to get
    // back this edge's own 3.0.
    EXPECT_EQ(back.embellishments[1].size, 3.0);

    // Unused writes nothing, but an unused inner slot still takes its painter.
    StyleRecord unused = Initial();
    // With innerCount above 0 the first slots lie inside the face, so their fragments follow the
    // face's instead of preceding it. Slot 1 is counted as inner but never used.
    unused.innerCount = 2;
    Use(unused, 0, kEdgeEmbellishment, 2.0);
    f = Fragments(Write(unused, 0));
    ASSERT_EQ(Annotations(f), (std::vector<int32_t>{kFaceAnnotation, 1, kShadowAnnotation}));
    EXPECT_EQ(f[1].eFragmentType, 1u);
    EXPECT_EQ(GetFragmentPainter(f[1]), 13); // 14 - 2 went to the unused embellishment 1
    EXPECT_EQ(f[1].painterMix[15], 13);
    // The unused slot left no fragment to read, so the count of 2 comes back as 1.
    EXPECT_EQ(Read(Write(unused, 0)).innerCount, 1);
}

TEST_F(StyleEditors, PainterFacesAreWrittenTwiceAndReadWithTheirRememberedColouring) {
    StyleRecord d = Initial();
    d.face.kind = d.face.secondKind = kTwoColourRamp;
    d.face.twoColourRamp.top = kA;
    d.face.twoColourRamp.bottom = kB;
    // The ramp moves to second place: kind becomes the ghost colouring and secondKind stays the
    // ramp. That is the pair expected when the style is read back.
    SetColouringType(&d.face, kGhostColouring);
    d.innerCount = 1;
    Use(d, 0, kEdgeEmbellishment, 2.0);
    const uint32_t style = Write(d, 0);
    const std::vector<restrel::FragmentRecord> f = Fragments(style);
    ASSERT_EQ(Annotations(f),
              (std::vector<int32_t>{kPainterFaceAnnotation, 1, kFaceAnnotation, kShadowAnnotation}));
    // The extra painter face keeps 15, the painter an ordinary face has. The face proper draws
    // with painter 1 and records 15 as its place holder shader index, which ties the two fragments
    // together.
    EXPECT_EQ(GetFragmentPainter(f[0]), 15);
    EXPECT_EQ(f[2].painterMix[15], 1);
    EXPECT_EQ(GetFragmentPainter(f[2]), 1);
    EXPECT_EQ(f[2].placeHolderShaderIndex, 15u);
    EXPECT_NE(ShaderOfPainter(style, 1015), 0u);
    const StyleRecord back = Read(style);
    EXPECT_EQ(back.face.kind, kGhostColouring);
    EXPECT_EQ(back.face.secondKind, kTwoColourRamp);
    EXPECT_EQ(back.face.twoColourRamp.top, kA);
    EXPECT_EQ(back.face.twoColourRamp.bottom, kB);
    EXPECT_EQ(back.innerCount, 1);

    // An eliminated face with a glow: the glow outside, then again inside the face.
    d.face.kind = kEliminateColouring;
    d.innerCount = 0;
    // An excluded slot writes no fragment, so no edge annotation appears in the list below.
    d.embellishments[0].excluded = true;
    d.shadow.glow = 3.0;
    const std::vector<restrel::FragmentRecord> g = Fragments(Write(d, 0));
    ASSERT_EQ(Annotations(g), (std::vector<int32_t>{kGlowAnnotation, kPainterFaceAnnotation, kFaceAnnotation,
                                                    kInnerGlowAnnotation, kShadowAnnotation}));
    EXPECT_EQ(GetFragmentPainter(g[2]), 0);
    EXPECT_EQ(g[3].eFragmentType, 1u);
    // The inner glow's mix differs by painter: entry 0, the eliminated face's painter, gives 1,
    // while entry 15 stays 15.
    EXPECT_EQ(g[3].painterMix[0], 1);
    EXPECT_EQ(g[3].painterMix[15], 15);
    EXPECT_EQ(g[3].fragmentOff, 1); // the shadow is off
}

TEST_F(StyleEditors, ABareStyleWritesFaceAndShadowUnderANewId) {
    const uint32_t style = Write(Initial(), 0);
    EXPECT_GE(style, 4096u);
    const std::vector<restrel::FragmentRecord> f = Fragments(style);
    // The face and shadow annotations are spelled as numbers here, so the test also fails if the
    // values behind the constants change.
    ASSERT_EQ(Annotations(f), (std::vector<int32_t>{0x10002, 0x10001}));
    EXPECT_EQ(f[1].fragmentOff, 1);
    // An equal record is not shared with the earlier style. A second write makes another style and
    // takes the next id.
    EXPECT_EQ(Write(Initial(), 0), style + 1);
    EXPECT_EQ(WriteStyleToDocument(nullptr, Initial(), 0), 0u);
}

TEST_F(StyleEditors, OuterEdgesAreWrittenFromTheOutsideIn) {
    StyleRecord d = Initial();
    Use(d, 0, kEdgeEmbellishment, 2.0);
    Use(d, 1, kEdgeEmbellishment, 3.0);
    const std::vector<restrel::FragmentRecord> f = Fragments(Write(d, 0));
    ASSERT_EQ(Annotations(f), (std::vector<int32_t>{2, 1, 0x10002, 0x10001}));
    // Sizes add up outwards: the inner edge has its own 2.0, and the outer one 2.0 + 3.0 = 5.0.
    EXPECT_EQ(f[0].size, 5.0);
    // Painters go by slot and not by writing order: slot 1 has 12, slot 0 has 13, and the face has
    // 15.
    EXPECT_EQ(GetFragmentPainter(f[0]), 12);
    EXPECT_EQ(f[1].size, 2.0);
    EXPECT_EQ(GetFragmentPainter(f[1]), 13);
    EXPECT_EQ(GetFragmentPainter(f[2]), 15);
}

TEST_F(StyleEditors, EveryOuterEdgeOverADepthIsFollowedByItsExtension) {
    StyleRecord d = Initial();
    // From the face outwards: a depth of 4.0, an edge of 2.0, a hidden depth of 1.0 and an edge of
    // 1.0. Both edges have a shown depth beneath them, so both get an extension, annotated
    // 0x20001.
    Use(d, 0, kDepthEmbellishment, 4.0);
    Use(d, 1, kEdgeEmbellishment, 2.0);
    Use(d, 2, kDepthEmbellishment, 1.0).on = false; // exists 0: its length is in no sum
    Use(d, 3, kEdgeEmbellishment, 1.0);
    const std::vector<restrel::FragmentRecord> f = Fragments(Write(d, 0));
    ASSERT_EQ(Annotations(f), (std::vector<int32_t>{4, 0x20001, 3, 2, 0x20001, 1, 0x10002, 0x10001}));
    // The extent sums the edges alone, 2.0 + 1.0 = 3.0, while the offset sums the shown depths
    // alone. Counting the hidden depth would make that offset 5.0.
    EXPECT_EQ(f[1].size, 3.0);   // the edge's extent
    EXPECT_EQ(f[1].offset, 4.0); // the depths between it and the face
    EXPECT_EQ(f[2].offset, 1.0); // a place holder of its own length
    EXPECT_EQ(f[2].placeHolder, 1);
    EXPECT_EQ(GetFragmentPainter(f[1]), GetFragmentPainter(f[0]));
}

TEST_F(StyleEditors, AShaderOfAPainterColouringChoosesThePainter) {
    StyleShaderRecord ghost = Initial().face;
    SetColouringType(&ghost, kGhostColouring);
    // The painter is passed by address and overwritten. Starting from 9, which neither colouring
    // gives, shows that the call really set it.
    int32_t painter = 9;
    EXPECT_EQ(WriteShader(doc_, &painter, ghost, kAllSlotsMode, true, 0), 0u);
    EXPECT_EQ(painter, 1);
    painter = 9;
    StyleShaderRecord eliminate = ghost;
    eliminate.kind = kEliminateColouring;
    // Here a shader is written and its id returned, where the ghost call above returned 0. The
    // painter is set in both cases, so a result of 0 does not mean that nothing was chosen.
    EXPECT_NE(WriteShader(doc_, &painter, eliminate, kAllSlotsMode, false, 0), 0u);
    EXPECT_EQ(painter, 0);
    // A texture part is written as a new record each time.
    const uint32_t first = WriteTexture(doc_, ghost.texture);
    EXPECT_NE(first, 0u);
    EXPECT_NE(WriteTexture(doc_, ghost.texture), first);
    EXPECT_EQ(WriteTexture(nullptr, ghost.texture), 0u);
}

} // namespace
} // namespace style_tests
