// Styles laid out as document fragments and read back: the order, sizes, painters and annotations of
// what is written, the reading of annotated styles and of styles made elsewhere, hostile fragment
// lists, and a seeded round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "title/document/tests/LayoutXmlTesting.h"
#include "title/editing/StyleLayering.h"
#include "title/editing/tests/RandomStyles.h"
#include "title/editing/tests/StyleTesting.h"
#include "title/framework/DataBlocks.h"
#include "title/layout/LayoutFactory.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutRenderer.h"

namespace style_tests {
namespace {

using namespace Lumaret::Implementation;

// Checks how a style is turned into a list of document fragments and back. Most tests fill a
// StyleData, store it with StoreStyle, look at the raw fragments and then load the style again;
// others write raw fragments first, to test the reading alone. The order of the fragments carries
// meaning, outermost first, and outer sizes are stored as extents from the face, so a width is the
// difference between neighbours.
class StyleLayering : public StyleFixture {
protected:
    // Starts from the initial style, so whatever LoadStyle does not set shows up as a default. The
    // check is an EXPECT because a fatal assertion cannot be used in a function that returns a
    // value.
    StyleData Load(uint32_t style) {
        StyleData d = InitialStyle();
        EXPECT_TRUE(LoadStyle(doc_, style, &d));
        return d;
    }
};

TEST(StyleDefaults, AreExact) {
    const StyleData d = InitialStyle();
    EXPECT_EQ(d.distortX + d.distortY + d.depthAngle, 0.0);
    EXPECT_EQ(d.innerCount, 0);
    EXPECT_EQ(d.shadow.colour, (PackedColour{0, 0, 0, 127}));
    EXPECT_EQ(d.shadow.angle, 45.0);
    EXPECT_EQ(d.shadow.offset, 10.0);
    EXPECT_EQ(d.shadow.softness + d.shadow.glow, 0.0);
    EXPECT_FALSE(d.shadow.on);
    EXPECT_FALSE(d.linked);
    EXPECT_FALSE(d.absoluteSizes);
    EXPECT_EQ(d.rampDomain, 0);
    ShaderData face;
    ShaderDataDefaults(&face);
    EXPECT_EQ(d.face, face);
    // Each slot starts switched on but excluded. It is the exclusion that keeps it out of the
    // stored fragments: the initial style writes none for its embellishments.
    for (const EmbellishmentData& e : d.embellishments) {
        EXPECT_EQ(e.size, 10.0);
        EXPECT_EQ(e.type, kEdgeEmbellishment);
        EXPECT_TRUE(e.on);
        EXPECT_FALSE(e.off);
        EXPECT_TRUE(e.excluded);
        EXPECT_EQ(e.colouring, face);
    }
}

TEST_F(StyleLayering, BareStyleWritesFaceAndSwitchedOffShadowOnly) {
    const uint32_t style = LDCreateStyle(doc_, 0);
    // Fills the style with five edges beforehand. StoreStyle has to remove them, since only two
    // fragments may be left afterwards.
    for (uint32_t i = 0; i < 5; ++i) {
        const restrel::FragmentRecord f = Raw(2, 3.0 + i, 0, 2);
        ASSERT_NE(LDSetFragment(doc_, style, i, &f), 0);
    }
    ASSERT_EQ(StoreStyle(InitialStyle(), doc_, style), style);
    const std::vector<restrel::FragmentRecord> f = Fragments(style);
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(Annotations(f), (std::vector<int32_t>{kFaceAnnotation, kShadowAnnotation}));
    EXPECT_EQ(f[0].eFragmentType, 0u);
    EXPECT_EQ(PainterOfFragment(f[0]), 15);
    // The shadow is written even when it is off, marked by fragmentOff, so its offset and angle
    // are not lost with the switch.
    EXPECT_EQ(f[1].fragmentOff, 1);
    EXPECT_EQ(f[1].isExtendedShadowFragment, 1);
    EXPECT_EQ(f[1].offset, 10.0);
    EXPECT_EQ(f[1].angle, 45.0);
    for (uint8_t p : f[1].painterMix) EXPECT_EQ(p, 0);
    restrel::StyleBaseRecord base{};
    // The version is filled in before the call, as the record is passed in for LDGetStyleBase to
    // fill.
    base.version = 4;
    ASSERT_NE(LDGetStyleBase(doc_, style, &base), 0);
    EXPECT_EQ(base.type, kEditorStyleType);
    // The shadow's colour is the shader of painter -1.
    ShaderRecord shadow;
    ShaderDefaults(&shadow);
    ASSERT_TRUE(GetShaderRecord(doc_, ShaderOfPainter(style, -1), &shadow));
    EXPECT_EQ(shadow.colors[0], (PackedColour{0, 0, 0, 127}));
}

TEST_F(StyleLayering, StyleIds) {
    // Id 0 asks for a new style, which gets an id of 4096 or more.
    const uint32_t made = StoreStyle(InitialStyle(), doc_, 0);
    EXPECT_GE(made, 4096u);
    // Any other id is taken as given: 77 does not exist yet and is created under that number.
    EXPECT_EQ(StoreStyle(InitialStyle(), doc_, 77), 77u);
    EXPECT_NE(LDStyleExists(doc_, 77), 0);
    // Storing to an existing id replaces that style and returns the same id.
    EXPECT_EQ(StoreStyle(InitialStyle(), doc_, made), made);
    // Without a document nothing can be stored, and 0 reports the failure.
    EXPECT_EQ(StoreStyle(InitialStyle(), nullptr, 0), 0u);
}

TEST_F(StyleLayering, OuterEdgesAreWrittenOutermostFirstAndReadBackAsWidths) {
    struct Case {
        int inner, outer; // embellishment numbers, the outer one farther out
        double innerSize, outerSize;
    };
    const Case cases[] = {{10, 11, 2.0, 3.0}};
    for (const Case& c : cases) {
        StyleData d = InitialStyle();
        Use(d, c.inner, kEdgeEmbellishment, c.innerSize);
        Use(d, c.outer, kEdgeEmbellishment, c.outerSize);
        const uint32_t style = StoreStyle(d, doc_, 0);
        const std::vector<restrel::FragmentRecord> f = Fragments(style);
        // An embellishment's annotation is its number plus one, so 11 and 10 are written as 12 and
        // 11, before the face.
        ASSERT_EQ(Annotations(f),
                  (std::vector<int32_t>{c.outer + 1, c.inner + 1, kFaceAnnotation, kShadowAnnotation}));
        // The outer fragment has to reach past the inner edge, so its size is the sum 2 + 3 = 5.
        // Loading subtracts the next extent again, 5 - 2 = 3.
        EXPECT_EQ(f[0].size, 5.0);
        EXPECT_EQ(f[0].eFragmentType, 2u);
        // Outer painters count down from 13 as the number rises: embellishment 11 gets painter 2
        // and embellishment 10 painter 3, while the face keeps 15.
        EXPECT_EQ(PainterOfFragment(f[0]), 13 - c.outer);
        EXPECT_EQ(f[1].size, 2.0);
        EXPECT_EQ(PainterOfFragment(f[1]), 13 - c.inner);
        EXPECT_EQ(PainterOfFragment(f[2]), 15);
        const StyleData back = Load(style);
        EXPECT_EQ(back.embellishments[c.inner].size, c.innerSize);
        EXPECT_EQ(back.embellishments[c.outer].size, c.outerSize);
        EXPECT_EQ(back.innerCount, 0);
    }
}

TEST_F(StyleLayering, AnEdgeOverADepthIsExtendedAlongIt) {
    StyleData d = InitialStyle();
    // The angle belongs to the style and not to the single depth; it is copied to the fragments
    // that run along it.
    d.depthAngle = 30.0;
    Use(d, 1, kEdgeEmbellishment, 2.0);
    Use(d, 0, kDepthEmbellishment, 4.0);
    const uint32_t style = StoreStyle(d, doc_, 0);
    const std::vector<restrel::FragmentRecord> f = Fragments(style);
    ASSERT_EQ(Annotations(f),
              (std::vector<int32_t>{2, kEdgeExtensionAnnotation, 1, kFaceAnnotation, kShadowAnnotation}));
    // The depth below does not add to the edge's extent: the size stays 2, and the length of 4
    // goes into the extension's offset.
    EXPECT_EQ(f[0].size, 2.0);
    EXPECT_EQ(f[1].eFragmentType, 5u);
    EXPECT_EQ(f[1].size, 2.0);
    EXPECT_EQ(f[1].offset, 4.0);
    EXPECT_EQ(f[1].angle, 30.0);
    // The extension continues the same edge, so it has to use the same painter or the edge would
    // change colour along the depth.
    EXPECT_EQ(PainterOfFragment(f[1]), PainterOfFragment(f[0]));
    EXPECT_EQ(f[1].placeHolderShaderIndex, uint32_t(-1));
    EXPECT_EQ(f[2].eFragmentType, 5u);
    // The depth itself has size 0 and only an offset. That sets it apart from an extension, which
    // is of the same type 5 but has the size of its edge.
    EXPECT_EQ(f[2].size, 0.0);
    EXPECT_EQ(f[2].offset, 4.0);
    const StyleData back = Load(style);
    // The extension must not come back as an embellishment of its own: two were stored and these
    // two are read.
    EXPECT_EQ(back.embellishments[1].size, 2.0);
    EXPECT_EQ(back.embellishments[0].type, kDepthEmbellishment);
    EXPECT_EQ(back.embellishments[0].size, 4.0);
    EXPECT_EQ(back.depthAngle, 30.0);
}

TEST_F(StyleLayering, PaintersFollowTheInnerDepths) {
    struct Case {
        const char* name;
        int32_t innermost;
        int32_t face, outerInner, innerInner;
    };
    // Inner embellishment 1 an edge of 2, inner embellishment 0 a depth or an edge of 3.
    const Case cases[] = {{"inner depth", kDepthEmbellishment, 12, 15, 14},
                          {"no inner depth", kEdgeEmbellishment, 15, 12, 13}};
    for (const Case& c : cases) {
        StyleData d = InitialStyle();
        // The first innerCount embellishments are the inner ones, so 0 and 1 both lie inside the
        // face here and are written after it.
        d.innerCount = 2;
        Use(d, 1, kEdgeEmbellishment, 2.0);
        Use(d, 0, c.innermost, 3.0);
        const std::vector<restrel::FragmentRecord> f = Fragments(StoreStyle(d, doc_, 0));
        ASSERT_EQ(Annotations(f), (std::vector<int32_t>{kFaceAnnotation, 2, 1, kShadowAnnotation})) << c.name;
        // One inner depth turns the numbering round. With it the face drops to 12 and the inner
        // fragments lie above, at 15 and 14; without it the face keeps 15 and they lie below, at
        // 12 and 13.
        EXPECT_EQ(PainterOfFragment(f[0]), c.face) << c.name;
        EXPECT_EQ(PainterOfFragment(f[1]), c.outerInner) << c.name;
        EXPECT_EQ(PainterOfFragment(f[2]), c.innerInner) << c.name;
        // The mix replaces the face's painter with the fragment's own: in the first case entry 12
        // holds 15, in the second entry 15 holds 12.
        EXPECT_EQ(f[1].painterMix[size_t(c.face)], c.outerInner) << c.name;
        EXPECT_EQ(f[2].eFragmentType, c.innermost == kDepthEmbellishment ? 4u : 1u) << c.name;
    }
}

TEST_F(StyleLayering, AFaceBevelIsAnInnerEdgeOfItsOwn) {
    // Runs once without and once with an inner depth, as the depth changes the numbering of the
    // painters.
    for (int inner : {0, 1}) {
        StyleData d = InitialStyle();
        d.face.kind = d.face.secondKind = kTwoColourBevel;
        d.face.bevel.colour0 = kA;
        d.face.bevel.colour1 = kB;
        d.face.bevel.size = 4.0;
        d.face.bevel.balance = 0.5;
        SpreadColours(&d.face);
        if (inner == 1) {
            d.innerCount = 1;
            Use(d, 0, kDepthEmbellishment, 3.0);
        }
        const uint32_t style = StoreStyle(d, doc_, 0);
        const std::vector<restrel::FragmentRecord> f = Fragments(style);
        // An inner depth and the bevel together move the face from 15 down to 13.
        const int32_t face = inner == 1 ? 13 : 15;
        const std::vector<int32_t> expected =
            inner == 1 ? std::vector<int32_t>{kFaceAnnotation, 1, kFaceBevelAnnotation, kShadowAnnotation}
                       : std::vector<int32_t>{kFaceAnnotation, kFaceBevelAnnotation, kShadowAnnotation};
        ASSERT_EQ(Annotations(f), expected);
        // The shadow is always the last of the expected fragments, so the bevel is the one before
        // it in both runs.
        const restrel::FragmentRecord& bevel = f[expected.size() - 2];
        EXPECT_EQ(bevel.eFragmentType, 1u);
        EXPECT_EQ(bevel.size, 4.0);
        EXPECT_EQ(PainterOfFragment(f[0]), face);
        // Both runs give painter 14: above the face at 13 when there is an inner depth, below the
        // face at 15 when there is none.
        EXPECT_EQ(PainterOfFragment(bevel), inner == 1 ? face + 1 : face - 1);
        // The face itself is painted as a solid colour of the bevel's top colour.
        ShaderData painted;
        ShaderDataDefaults(&painted);
        // Reads the painter's shader directly, because LoadStyle would put the bevel back and hide
        // what was really stored.
        LoadShader(&painted, doc_, ShaderOfPainter(style, face));
        EXPECT_EQ(painted.kind, kSolidColour);
        EXPECT_EQ(painted.solidColour, kA);
        const StyleData back = Load(style);
        // The solid colour in the document is thus only half of the face; the bevel fragment
        // supplies the rest when the style is loaded.
        EXPECT_EQ(back.face.kind, kTwoColourBevel);
        EXPECT_EQ(back.face.bevel, d.face.bevel);
    }
}

TEST_F(StyleLayering, BaseValuesAndDistortClamping) {
    StyleData d = InitialStyle();
    // The distortion is limited to the range from -100 to 100, so 150 reads back as 100 and -300
    // as -100. The other values have to pass unchanged.
    d.distortX = 150.0;
    d.distortY = -300.0;
    d.linked = true;
    d.absoluteSizes = true;
    d.shadow.softness = 20.0;
    d.rampDomain = 2;
    const StyleData back = Load(StoreStyle(d, doc_, 0));
    EXPECT_EQ(back.distortX, 100.0);
    EXPECT_EQ(back.distortY, -100.0);
    EXPECT_TRUE(back.linked);
    EXPECT_TRUE(back.absoluteSizes);
    EXPECT_EQ(back.shadow.softness, 20.0);
    EXPECT_EQ(back.rampDomain, 2);
}

TEST_F(StyleLayering, NoFragmentsAndNoStyle) {
    // A style with a base record but no fragments still loads: the base values are taken and
    // everything else stays at its default.
    const uint32_t style = StyleWithBase([](restrel::StyleBaseRecord& base) {
        base.faceDistortX = 12.0;
        base.linked = 1;
    });
    StyleData expected = InitialStyle();
    expected.distortX = 12.0;
    expected.linked = true;
    EXPECT_EQ(Load(style), expected);

    StyleData untouched = InitialStyle();
    // A value other than the default, so that a failed load that resets the style would be
    // noticed.
    untouched.innerCount = 3;
    const StyleData copy = untouched;
    // A failed load returns false and leaves the caller's style alone.
    EXPECT_FALSE(LoadStyle(doc_, 9999, &untouched));
    EXPECT_EQ(untouched, copy);
    // The style id is a valid one here, so only the missing document can cause the refusal.
    EXPECT_FALSE(LoadStyle(nullptr, style, &untouched));
}

// Styles made elsewhere carry no annotations: they are read by the order and kinds of their fragments.
TEST_F(StyleLayering, UnannotatedOuterEdgesReadAsWidths) {
    const uint32_t style = RawStyle({Raw(2, 5, 0, 2), Raw(2, 2, 0, 3), Raw(0, 0, 0, 15)});
    const StyleData back = Load(style);
    // Without annotations the slots are filled from 11 downwards, outermost first. The extents 5
    // and 2 become the widths 5 - 2 = 3 in slot 11 and 2 in slot 10.
    EXPECT_EQ(back.embellishments[11].size, 3.0);
    EXPECT_EQ(back.embellishments[11].type, kEdgeEmbellishment);
    EXPECT_FALSE(back.embellishments[11].excluded);
    // In these raw styles the red of a painter's colour is ten times its number, so 20 proves that
    // painter 2 was read, 30 painter 3 and 150 the face's painter 15.
    EXPECT_EQ(back.embellishments[11].colouring.solidColour.red, 20);
    EXPECT_EQ(back.embellishments[10].size, 2.0);
    EXPECT_EQ(back.embellishments[10].colouring.solidColour.red, 30);
    // The slot after the last edge has to stay excluded.
    EXPECT_TRUE(back.embellishments[9].excluded);
    EXPECT_EQ(back.innerCount, 0);
    EXPECT_EQ(back.face.solidColour.red, 150);
}

TEST_F(StyleLayering, UnannotatedExtensionsAreSkippedAndDepthsReadAsLengths) {
    restrel::FragmentRecord depth = Raw(5, 0, 6, 4);
    depth.angle = 20.0;
    // From the outside in: an edge of 2, its extension with the same size and painter, a depth
    // reaching to 10, a depth reaching to 6, and the face.
    const uint32_t style =
        RawStyle({Raw(2, 2, 0, 2), Raw(5, 2, 6, 2), Raw(5, 0, 10, 3), depth, Raw(0, 0, 0, 15)});
    const StyleData back = Load(style);
    EXPECT_EQ(back.embellishments[11].type, kEdgeEmbellishment);
    EXPECT_EQ(back.embellishments[11].size, 2.0);
    EXPECT_EQ(back.embellishments[10].type, kDepthEmbellishment);
    // Offsets of depths add up like the extents of edges, so the outer depth is 10 - 6 = 4 long
    // and the inner one keeps its 6.
    EXPECT_EQ(back.embellishments[10].size, 4.0);
    EXPECT_EQ(back.embellishments[9].type, kDepthEmbellishment);
    EXPECT_EQ(back.embellishments[9].size, 6.0);
    EXPECT_EQ(back.depthAngle, 20.0);
    // Three slots are used for four outer fragments, which shows that the extension took none.
    EXPECT_TRUE(back.embellishments[8].excluded);
}

// Fragment lists another program may hold: each loads what fits, nothing beyond the twelve slots.
TEST_F(StyleLayering, HostileFragmentListsLoadWhatFits) {
    std::vector<restrel::FragmentRecord> many;
    // Fourteen edges with sizes falling from 40 to 27. The first twelve fill the slots: slot 11
    // gets 40 - 39 = 1, and slot 0 the edge of size 29.
    for (int i = 0; i < 14; ++i) many.push_back(Raw(2, 40.0 - i, 0, 2 + i % 12));
    many.push_back(Raw(0, 0, 0, 15));
    for (int i = 0; i < 14; ++i) many.push_back(Raw(1, 1.0 + i, 0, 3));
    StyleData back = Load(RawStyle(many));
    for (int j = 0; j < 12; ++j) EXPECT_EQ(back.embellishments[j].type, kEdgeEmbellishment) << j;
    // The twelfth outer edge keeps its extent: the fragments beyond it are left out.
    EXPECT_EQ(back.embellishments[11].size, 1.0);
    // The last edge that fits is not reduced by the 28 of the dropped one; it counts as reaching
    // down to the face.
    EXPECT_EQ(back.embellishments[0].size, 29.0);
    // The outer edges have used up all slots, so none of the fourteen inner edges after the face
    // is loaded.
    EXPECT_EQ(back.innerCount, 0);

    std::vector<restrel::FragmentRecord> inner = {Raw(0, 0, 0, 15)};
    // The same inner edges without any outer ones: now twelve of the fourteen fit.
    for (int i = 0; i < 14; ++i) inner.push_back(Raw(1, 1.0 + i, 0, 3));
    back = Load(RawStyle(inner));
    EXPECT_EQ(back.innerCount, 12);

    // Annotated: items 0 and 99, kinds outside the table, painters and place holders above 15.
    restrel::FragmentRecord zero = Raw(2, 3, 0, 2);
    // Annotations count from 1, so 0 would mean slot -1. It ends up in slot 0, and 99 below in
    // slot 11, the nearest ones that exist.
    zero.annotation = 0;
    restrel::FragmentRecord high = Raw(2, 4, 0, 200);
    high.annotation = 99;
    high.placeHolderShaderIndex = 77;
    restrel::FragmentRecord odd = Raw(3, 4, 0, 2);
    // Annotation 5 names slot 4, and 6 below names slot 5. Neither type 3 nor type 9 is an
    // embellishment, so both slots have to stay excluded.
    odd.annotation = 5;
    restrel::FragmentRecord nine = Raw(9, 4, 0, 2);
    nine.annotation = 6;
    restrel::FragmentRecord unknown = Raw(0, 4, 0, 2);
    // The upper half is 5 and the lower half 7, a pair that none of the known annotations uses. No
    // slot is checked for it; the list around it still has to load.
    unknown.annotation = 0x50007;
    restrel::FragmentRecord face = Raw(0, 0, 0, 15);
    face.annotation = kFaceAnnotation;
    back = Load(RawStyle({face, high, zero, odd, nine, unknown}));
    EXPECT_EQ(back.embellishments[11].type, kEdgeEmbellishment);
    EXPECT_FALSE(back.embellishments[11].excluded);
    EXPECT_FALSE(back.embellishments[0].excluded);
    EXPECT_TRUE(back.embellishments[4].excluded);
    EXPECT_TRUE(back.embellishments[5].excluded);
}

TEST_F(StyleLayering, SeededStylesSurviveStoreAndLoad) {
    // The fixed seed gives the same styles in each run, so a failing round can be repeated.
    RandomStyle random(20261231);
    for (int round = 0; round < 200; ++round) {
        const StyleData d = random.Make();
        // Odd rounds store to the one id 4096 again and again, so anything left over from an
        // earlier style would show; even rounds ask for a new style.
        const uint32_t style = StoreStyle(d, doc_, round % 2 == 0 ? 0 : 4096);
        ASSERT_NE(style, 0u);
        const StyleData back = Load(style);
        // Storing does not keep each value exactly, as the limited distortion shows, so the result
        // is compared with the normalised style and not with d itself.
        const StyleData expected = Normalised(d);
        // The parts are compared before the whole, so that a failure names the part; the last
        // comparison covers the fields not checked singly.
        EXPECT_EQ(back.face, expected.face) << round;
        for (int j = 0; j < kEmbellishmentCount; ++j)
            EXPECT_EQ(back.embellishments[j], expected.embellishments[j])
                << round << " embellishment " << j << ": "
                << Differences(back.embellishments[j], expected.embellishments[j]);
        EXPECT_EQ(back.shadow, expected.shadow) << round;
        EXPECT_EQ(back, expected) << round;
        // The checks above do not end the test, so this stops after the first bad round instead of
        // repeating the same failure many times.
        if (HasFailure()) break;
    }
}

// What an independent reader finds in the saved title: the layout exported through the factory, its
// UTF-16 XML converted by iconv and counted by xmllint.
TEST_F(StyleLayering, TheSavedTitleHoldsTheFragmentsWritten) {
    Lumaret::Implementation::LayoutRecFactory factory;
    Lumaret::Layout* layout = nullptr;
    ASSERT_EQ(factory.Create(&layout, 160, 90, 1.0, 0), 0);
    // The style is written through the record behind the layout, the same one the factory saves
    // afterwards.
    LDLayout rec = dynamic_cast<Lumaret::Implementation::HasLayoutRec*>(layout)->GetLayoutRec();
    StyleData d = InitialStyle();
    d.depthAngle = 30.0;
    Use(d, 1, kEdgeEmbellishment, 2.0);
    Use(d, 0, kDepthEmbellishment, 4.0);
    // A glow adds a fragment of its own, the first in the list.
    d.shadow.glow = 1.0;
    const uint32_t style = StoreStyle(d, rec, 0);
    ASSERT_GE(style, 4096u);
    // Saved titles keep the styles in use.
    const uint16_t rectangle = layout_tests::AddRectangle(rec, 20, 20, 40, 30);
    ASSERT_NE(LDSetGraphicStyle(rec, rectangle, style), 0);
    // The first string is the number of fragments, the others their annotations. A pair (h, l) is
    // h * 65536 + l, so the extension (2, 1) reads as 131073 and the glow (1, 3) as 65539.
    const std::vector<std::string> saved = SavedFragmentAnnotations(factory, layout, style);
    layout->Release();
    // Glow (1, 3), embellishment 1, its extension (2, 1), embellishment 0, face (1, 2), shadow (1, 1).
    EXPECT_EQ(saved,
              (std::vector<std::string>{"6\n", "65539\n", "2\n", "131073\n", "1\n", "65538\n", "65537\n"}))
        << "iconv (libc-bin) and xmllint (libxml2-utils) must be installed and read the file";
}

// What the user sees of a stored style: the renderer paints the face with the face's colour and the
// outer edge around it with the edge's.
TEST_F(StyleLayering, TheRendererPaintsTheFaceAndTheEdgeWithTheirColours) {
    Lumaret::Implementation::LayoutRecInterface* const layout =
        Lumaret::Implementation::CreateLayoutRec(160, 90, 1.0, 0);
    ASSERT_NE(layout, nullptr);
    LDLayout rec = layout->GetLayoutRec();
    StyleData d = InitialStyle();
    // The fourth value of a colour is 0 for opaque, the reverse of the image's alpha, where opaque
    // is 0xFF.
    d.face.solidColour = PackedColour{255, 0, 0, 0};
    d.absoluteSizes = true; // sizes in layout pixels
    Use(d, 11, kEdgeEmbellishment, 6.0).colouring.solidColour = PackedColour{0, 0, 255, 0};
    const uint32_t style = StoreStyle(d, rec, 0);
    // Covers x from 40 to 100 and y from 30 to 60; with the edge of 6 around it, paint reaches out
    // to x = 34 and y = 24.
    const uint16_t rectangle = layout_tests::AddRectangle(rec, 40, 30, 60, 30);
    ASSERT_NE(LDSetGraphicStyle(rec, rectangle, style), 0);
    layout_tests::TestImage image(160, 90);
    Lumaret::Implementation::LayoutRecRenderer renderer;
    ASSERT_EQ(renderer.Render(layout, &image), 0);
    // The middle of the rectangle, far from the edge on all sides.
    EXPECT_EQ(image.At(70, 45), 0xFFFF0000u); // opaque red, as B, G, R, A bytes
    EXPECT_EQ(image.At(37, 45), 0xFF0000FFu); // the edge, 3 pixels out: opaque blue
    EXPECT_EQ(image.At(70, 27), 0xFF0000FFu);
    // Only the alpha is tested: x = 20 lies 14 pixels outside the edge, where the image has to
    // stay fully transparent.
    EXPECT_EQ(image.At(20, 45) >> 24, 0u); // beyond the edge nothing
    layout->Release();
}

} // namespace
} // namespace style_tests
