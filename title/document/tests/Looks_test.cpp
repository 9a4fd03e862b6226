// Looks: the module default look and the default style of a new layout, the change of paint kinds, the
// fragments a look becomes (written out as text and compared with lists worked out by hand from the
// rules), reading styles back into looks, the older looks' values and the older spline paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "title/document/model/LegacyLooks.h"
#include "title/document/model/Looks.h"
#include "title/document/model/References.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::FragmentRecord;
using restrel::LookColour;
using restrel::LookDescription;
using restrel::LookLayer;
using restrel::LookPaint;
using restrel::ShaderData;
using Lines = std::vector<std::string>;

// Fixture for the tests that need a layout. The default look belongs to the module and not to a
// layout, so a test that changes it would change the default style of layouts made by later tests;
// SetUp therefore takes a copy and TearDown writes it back.
class LooksTest : public document_test::StartedModule {
protected:
    // The base set-up comes first, then the look is copied before a test body can touch it.
    // Creating the layout comes last, and a null layout ends the set-up with a fatal failure
    // because the helpers below pass layout_ on unchecked.
    void SetUp() override {
        StartedModule::SetUp();
        saved_ = restrel::CopyModuleDefaultLook();
        layout_ = Keep(LDCreateLayout(0));
        ASSERT_NE(layout_, nullptr);
    }
    // The saved look goes back before the base tear-down runs, the reverse of the order in SetUp.
    void TearDown() override {
        restrel::Module().defaultLook = saved_;
        StartedModule::TearDown();
    }

    // Follows the two steps from a painter to its shader: the style's reference gives a shader
    // ordinal, and the ordinal gives the data. The painter is signed because -1 asks for the
    // shadow's shader, while 1000 and more ask for a layer's second paint (1013 for painter 13).
    // The checks are EXPECT and not ASSERT because a fatal assertion cannot stand in a function
    // that returns a value; after a failed lookup the returned data means nothing.
    ShaderData Shader(uint32_t style, int32_t painter) {
        restrel::ShaderRefRecord ref{1, 0};
        ShaderData data{};
        data.version = 4;
        EXPECT_EQ(restrel::GetShaderRef(layout_, style, painter, &ref), 1) << "painter " << painter;
        EXPECT_EQ(restrel::GetShader(layout_, ref.shader, &data), 1) << "painter " << painter;
        return data;
    }

    // One line per fragment: annotation, type, size, offset, angle, the ghost, off, place-holder and
    // extended-shadow switches, the painter table (=p every entry p; i[e]=p the identity with entry e
    // set to p) and the place-holder shader index (- for none).
    Lines Fragments(uint32_t style, LDLayout layout = nullptr) {
        // A default argument cannot name a non-static member, so null stands for the fixture's
        // layout.
        if (!layout) layout = layout_;
        Lines lines;
        const uint32_t count = restrel::GetFragmentCount(layout, style);
        for (uint32_t i = 0; i < count; ++i) {
            // A fresh zeroed record for each index keeps values of one fragment from showing up in
            // the next line. The version is set before the call, as for the other versioned
            // records here.
            FragmentRecord f{};
            f.version = 5;
            EXPECT_EQ(restrel::GetFragment(layout, style, i, &f), 1);
            char text[160];
            // The strings behind both c_str() calls are temporaries; they live until the end of
            // this full expression, so they must stay inside the call. With %g a size of 3.0 is
            // written as "3" and 1.5 as "1.5", which is the spelling the expected lists use.
            std::snprintf(text, sizeof text, "%x t%u s%g o%g a%g %d%d%d%d %s %s", unsigned(f.annotation),
                          f.eFragmentType, f.size, f.offset, f.angle, f.ghost, f.fragmentOff, f.placeHolder,
                          f.isExtendedShadowFragment, Mix(f.painterMix).c_str(),
                          f.placeHolderShaderIndex == restrel::kNoPlaceHolderShader
                              ? "-"
                              : std::to_string(f.placeHolderShaderIndex).c_str());
            lines.push_back(text);
        }
        return lines;
    }
    // Shortens a painter table to one of three forms. While walking the entries it counts those
    // that name their own index and remembers the last one that does not: the identity with entry
    // 12 set to 14 gives 15 places and changed = 12, written "i[12]=14". The untouched identity
    // has 16 places and no changed entry, so it falls through to the full list, as does a table
    // with two or more differences. The array reference keeps the length of 16 in the type.
    static std::string Mix(const uint8_t (&mix)[16]) {
        bool uniform = true;
        int changed = -1, places = 0;
        for (int i = 0; i < 16; ++i) {
            uniform = uniform && mix[i] == mix[0];
            if (mix[i] == i)
                ++places;
            else
                changed = i;
        }
        if (uniform) return "=" + std::to_string(mix[0]);
        if (places == 15) return "i[" + std::to_string(changed) + "]=" + std::to_string(mix[changed]);
        std::string raw;
        for (uint8_t entry : mix) raw += std::to_string(entry) + ",";
        return raw;
    }

    // A new layer is hidden, and a hidden layer makes no fragment, so clearing the flag is what
    // brings it into the look. The paint stays at its default kind 5, one colour.
    static LookLayer Visible(int32_t mode, double size) {
        LookLayer layer;
        layer.growthMode = mode;
        layer.size = size;
        layer.hidden = 0;
        return layer;
    }

    LDLayout layout_ = nullptr;
    LookDescription saved_;
};

// The shadow-colour fragment of a new look: offsets 45 and 10, the shadow flag clear.
const char* const kShadowLine = "10001 t0 s0 o10 a45 0101 =0 -";

// Follows the grey from the module to a finished style: the bytes E5 E5 E5 00 of the look must
// arrive as 229, 229, 229, 0 in the shader of painter 15, the face's painter. If the look is right
// and the shader is not, the loss lies in the making of the style.
TEST_F(LooksTest, ModuleDefaultLookIsLightGreyAndMakesEveryNewLayoutsDefaultStyle) {
    const LookDescription look = restrel::ModuleDefaultLookAtLoad();
    uint8_t bytes[4];
    std::memcpy(bytes, &look.face.single, 4);
    EXPECT_EQ(look.face.kind, 5);
    EXPECT_EQ(bytes[0], 0xE5);
    EXPECT_EQ(bytes[1], 0xE5);
    EXPECT_EQ(bytes[2], 0xE5);
    EXPECT_EQ(bytes[3], 0x00);

    LDLayout layout = NewLayout();
    const uint32_t style = LDGetDefaultStyle(layout);
    ASSERT_NE(style, 0u);
    EXPECT_EQ(Fragments(style, layout), (Lines{"10002 t0 s0 o0 a0 0000 =15 -", kShadowLine}))
        << "a face of one colour, no embellishments";
    // The lookup is written out here because Shader() reads layout_, while this style belongs to
    // the layout made above. Ordinals mean something only within their own layout.
    restrel::ShaderRefRecord ref{1, 0};
    ShaderData face{};
    face.version = 4;
    ASSERT_EQ(restrel::GetShaderRef(layout, style, 15, &ref), 1);
    ASSERT_EQ(restrel::GetShader(layout, ref.shader, &face), 1);
    EXPECT_EQ(face.colorOption, 4u);
    EXPECT_EQ((std::vector<int>{face.colors[0].red, face.colors[0].green, face.colors[0].blue,
                                face.colors[0].xpar}),
              (std::vector<int>{229, 229, 229, 0}));
    EXPECT_EQ(face.shaderOn, 1) << "a shader that is off paints transparent black";
    // The new layout counts one content use of its default style and no holder use.
    EXPECT_EQ(layout->tables.styles.Find(style)->contentUses, 1u);
    EXPECT_EQ(layout->tables.styles.Find(style)->holderUses, 0u);
}

// Four different byte values make any swap visible. Read as a little-endian word they are
// 0x40302010: blue in the lowest byte, the fourth value in the highest.
TEST_F(LooksTest, LookColourBytesAreBlueGreenRedFourth) {
    LookDescription look;
    const uint8_t bytes[4] = {0x10, 0x20, 0x30, 0x40};
    std::memcpy(&look.face.single, bytes, 4);
    const uint32_t style = restrel::StyleFromLook(*layout_, look, 0);
    const ShaderData face = Shader(style, 15);
    EXPECT_EQ(face.colors[0].blue, 0x10);
    EXPECT_EQ(face.colors[0].green, 0x20);
    EXPECT_EQ(face.colors[0].red, 0x30);
    EXPECT_EQ(face.colors[0].xpar, 0x40);
    restrel::ShaderRefRecord ref{1, 0};
    // The way back: the paint read from the shader must give the same word, so writing and reading
    // agree on the byte order.
    ASSERT_EQ(restrel::GetShaderRef(layout_, style, 15, &ref), 1);
    LookPaint back;
    restrel::PaintFromShader(*layout_, ref.shader, back);
    EXPECT_EQ(back.single, look.face.single);
}

TEST_F(LooksTest, ConvertColourKind) {
    const uint32_t a = 0x11223344u, b = 0x55667788u;
    // Each row starts from a new paint of kind 5 and applies its targets in turn. Kind and live
    // kind are both compared with the one expected value, so these rows cover conversions that
    // carry the colours along.
    struct Row {
        const char* what;
        std::vector<int32_t> targets;
        int32_t kind;
        std::array<uint32_t, 2> ramp;
        uint32_t single;
    };
    // Going from 5 to 1 copies the single colour into both ends of the ramp and leaves the single
    // colour in place, which is why the way back loses nothing. An unknown target such as 7 leaves
    // the kind and the colours as they were, including the zero ramp of a new paint.
    const Row rows[] = {
        {"5 to 1: an equal pair", {1}, 1, {a, a}, a},
        {"5 to 1 and back keeps the colour", {1, 5}, 5, {a, a}, a},
        {"7 changes nothing", {7}, 5, {0, 0}, a},
    };
    for (const Row& row : rows) {
        LookPaint paint;
        paint.single = a;
        for (int32_t target : row.targets) restrel::ConvertColourKind(paint, target);
        EXPECT_EQ(paint.kind, row.kind) << row.what;
        EXPECT_EQ(paint.liveKind, row.kind) << row.what;
        EXPECT_EQ(paint.ramp, row.ramp) << row.what;
        EXPECT_EQ(paint.single, row.single) << row.what;
    }
    // Kind 3 has no colours of its own to convert, so only the kind moves and the live kind stays
    // at 1, telling which colours still hold. The next conversion starts from that live kind: the
    // ramp a, b becomes the corners a, a, b, b, the first colour for the first two and the second
    // for the last two.
    LookPaint pair;
    pair.kind = pair.liveKind = 1;
    pair.ramp = {a, b};
    restrel::ConvertColourKind(pair, 3);
    EXPECT_EQ(pair.kind, 3);
    EXPECT_EQ(pair.liveKind, 1);
    restrel::ConvertColourKind(pair, 0);
    EXPECT_EQ(pair.corners, (std::array<uint32_t, 4>{a, a, b, b}));
}

TEST_F(LooksTest, DefaultTextureRecordAndNewLookDescription) {
    restrel::TextureData record;
    // The fill pattern stands in for old contents: a field the function forgets to write keeps
    // 0x5A bytes and fails its check, where a zeroed record would hide the gap.
    std::memset(&record, 0x5A, sizeof record);
    layout_->pSCREENAR = 1.25;
    restrel::DefaultTextureRecord(record, layout_);
    EXPECT_EQ(record.version, 7u);
    EXPECT_EQ(record.compositeRule, 4);
    EXPECT_EQ(record.scaleXRule, 1);
    EXPECT_EQ(record.scaleYRule, 1);
    EXPECT_EQ(record.scaleX, 1.0);
    EXPECT_EQ(record.scaleY, 1.0);
    EXPECT_EQ(record.tileX, 1);
    EXPECT_EQ(record.tileY, 1);
    EXPECT_EQ(record.alignXRule, 1);
    EXPECT_EQ(record.alignYRule, 1);
    EXPECT_EQ(record.textureMix, 1.0);
    EXPECT_EQ(record.alphaScale, 1.0);
    EXPECT_EQ(record.autoRotate, 1);
    EXPECT_EQ(record.textureAlphavsKey, 1.0);
    EXPECT_EQ(record.textureOn, 1);
    EXPECT_EQ(record.pixelAspect, 1.25);
    // Eight fields expected to be zero are checked as one sum; a single one that kept the fill
    // pattern makes it nonzero. The ramp field below is a floating-point value and has its own
    // check.
    EXPECT_EQ(record.textureRef + record.textureNameRef + uint32_t(record.invertComposite) +
                  uint32_t(record.autoReflect) + record.alignXSubRule + uint32_t(record.textureXDelta) +
                  record.alignYSubRule + uint32_t(record.textureYDelta),
              0u);
    EXPECT_EQ(record.rampAlphavsKey, 0.0);
    // Without a layout there is no screen aspect to take over, so the pixel aspect is 1. The same
    // record is used again, so this also shows that the 1.25 from before is overwritten.
    restrel::DefaultTextureRecord(record, nullptr);
    EXPECT_EQ(record.pixelAspect, 1.0);

    // These defaults carry the other tests: a layer is enabled but hidden, so setting only a size
    // does not make it appear, and a read-back layer whose fragment holds no size shows 10.
    const LookDescription look;
    for (const LookLayer& layer : look.layers) {
        EXPECT_EQ(layer.size, 10.0);
        EXPECT_EQ(layer.growthMode, 1);
        EXPECT_EQ(layer.enabled, 1);
        EXPECT_EQ(layer.hidden, 1);
        EXPECT_EQ(layer.paint.kind, 5);
        EXPECT_EQ(layer.paint.secondKind, 5);
    }
    EXPECT_EQ(look.shadow.offsetX, 45.0);
    EXPECT_EQ(look.shadow.offsetY, 10.0);
    EXPECT_EQ(look.shadow.colour >> 24, 127u);
    EXPECT_EQ(look.shadow.flag, 0);
    EXPECT_EQ(look.shadow.distance, 0.0);
}

// The fragments of looks, worked out by hand: painters, order, running sums and painter tables.
TEST_F(LooksTest, LookBecomesFragmentsInOrder) {
    // The expected lines are in drawing order, from the back to the front: drop shadow, outer
    // layers from the farthest inwards, the face, then what lies on top of it, and last the
    // shadow-colour fragment.
    struct Row {
        const char* what;
        LookDescription look;
        Lines expected;
    };
    std::vector<Row> rows;
    {
        // Outer layer 1 a width of 3, layer 2 running 4 beyond it, a drop shadow 5 beyond both.
        LookDescription look;
        // The sizes are sums. Layer 1 keeps its 3, layer 2 gets 3 + 4 = 7, and the drop shadow
        // gets the width 3 plus its distance 5 = 8. Outer layer n is painted by 14 - n, here 13
        // and 12, and the direction 30 lands in the angle of the drop shadow and both layers.
        look.layers[0] = Visible(1, 3.0);
        look.layers[1] = Visible(0, 4.0);
        look.shadow.distance = 5.0;
        look.direction = 30.0;
        rows.push_back({"outer layers and drop shadow",
                        look,
                        {"10003 t2 s8 o0 a30 1000 =1 -", "2 t5 s7 o0 a30 0000 =12 -",
                         "1 t2 s3 o0 a30 0000 =13 -", "10002 t0 s0 o0 a0 0000 =15 -", kShadowLine}});
    }
    {
        // Two inner layers: layer 2 running 3, layer 1 a width of 2 around it; the running size moves
        // the face to painter 14 - c.
        LookDescription look;
        // With two inner layers the face is painted by 14 - 2 = 12. The inner fragments follow it,
        // the deeper one first: layer 2 with size 3, then layer 1 with 3 + 2 = 5. They change only
        // table entry 12, the face's painter, and leave the other entries as they are.
        look.innerCount = 2;
        look.layers[0] = Visible(1, 2.0);
        look.layers[1] = Visible(0, 3.0);
        rows.push_back({"inner layers",
                        look,
                        {"10002 t0 s0 o0 a0 0000 =12 -", "2 t4 s3 o0 a0 0000 i[12]=14 -",
                         "1 t1 s5 o0 a0 0000 i[12]=15 -", kShadowLine}});
    }
    {
        // Two outer width layers: the second has a width sum before it and is followed by a running
        // fragment; a disabled layer is a place-holder; an offset layer keeps its offsets.
        LookDescription look;
        // The width layers keep their own sizes 3 and 4, and the fragment 20001 between them
        // carries the second layer's 4 as its offset. The disabled layer 3 still gives a fragment
        // with its annotation and painter 11, so it can be recovered on reading; a hidden layer
        // would give none.
        look.layers[0] = Visible(1, 3.0);
        look.layers[1] = Visible(1, 4.0);
        look.layers[2] = Visible(2, 1.0);
        look.layers[2].offsetX = 6.0;
        look.layers[2].offsetY = 7.0;
        look.layers[2].enabled = 0;
        look.layers[2].secondFlag = 1;
        rows.push_back(
            {"follow fragment",
             look,
             {"3 t0 s0 o6 a7 0110 =11 -", "2 t2 s4 o0 a0 0000 =12 -", "20001 t5 s0 o4 a0 0000 =12 -",
              "1 t2 s3 o0 a0 0000 =13 -", "10002 t0 s0 o0 a0 0000 =15 -", kShadowLine}});
    }
    {
        // Only the kind is set; the live kind stays at 5. The first pass uses painter 15 as for a
        // plain face, and the second sends entry 15 to painter 1 and names place-holder shader 1.
        LookDescription look;
        look.face.kind = 4;
        rows.push_back({"face of kind 4: two passes, the second painted by the rasteriser",
                        look,
                        {"20002 t0 s0 o0 a0 0000 =15 -", "10002 t0 s0 o0 a0 0000 i[15]=1 1", kShadowLine}});
    }
    {
        // Kind 3 also takes two passes, but the second sends entry 15 to painter 0. The distance 2
        // shows up twice, once outside as the ghost fragment and once inside as a type 1 fragment
        // acting on entry 0. With the shadow flag set, the last line has its off digit clear,
        // unlike kShadowLine.
        LookDescription look;
        look.face.kind = 3;
        look.face.secondKind = 3;
        look.shadow.distance = 2.0;
        look.shadow.flag = 1;
        rows.push_back({"face of kind 3 with its inner drop shadow",
                        look,
                        {"10003 t2 s2 o0 a0 1000 =1 -", "20002 t0 s0 o0 a0 0000 =15 15",
                         "10002 t0 s0 o0 a0 0000 i[15]=0 -", "20003 t1 s2 o0 a0 0000 i[0]=1 -",
                         "10001 t0 s0 o10 a45 0001 =0 -"}});
    }
    {
        // The overlay is a type 1 fragment of size 0 over the same painter 15, so it covers the
        // face without shrinking it.
        LookDescription look;
        look.face.kind = look.face.liveKind = look.face.secondKind = 2;
        rows.push_back({"shaded face with its overlay",
                        look,
                        {"10002 t0 s0 o0 a0 0000 =15 -", "10004 t1 s0 o0 a0 0000 =15 -", kShadowLine}});
    }
    for (const Row& row : rows) {
        // Ordinal 0 asks for a new style, so no row sees the fragments of the row before. A result
        // of 0 means failure and ends the test, because reading fragments of style 0 would only
        // add misleading differences.
        const uint32_t style = restrel::StyleFromLook(*layout_, row.look, 0);
        ASSERT_NE(style, 0u) << row.what;
        EXPECT_EQ(Fragments(style), row.expected) << row.what;
    }
}

// One look sets many values at once, each different from its default, and the checks follow them
// into the style base, the shaders and the fragments. The second half then writes a smaller look
// over the same style.
TEST_F(LooksTest, StyleBaseShadersAndRewrittenStyles) {
    LookDescription look;
    look.baseWords = {3.0, 4.0};
    look.shadowSoftness = 2.5;
    look.linked = 1;
    look.sizeRuleFlag = 1;
    look.kind = 2;
    look.shadow.colour = LookColour(1, 2, 3, 4);
    look.layers[0] = Visible(1, 3.0);
    // Layer 1 gets two paints: a two-colour ramp as its first and four colours as its second. Each
    // must end up in its own shader.
    look.layers[0].paint.kind = look.layers[0].paint.liveKind = 1;
    look.layers[0].paint.secondKind = 0;
    look.layers[0].paint.ramp = {LookColour(9, 8, 7, 0), LookColour(6, 5, 4, 0)};
    look.layers[0].paint.rampType = 2;
    look.layers[0].paint.rampStart = 60.0;
    look.layers[1] = Visible(1, 1.0);
    look.layers[1].paint.kind = 4;
    const uint32_t style = restrel::StyleFromLook(*layout_, look, 0);
    restrel::StyleBaseRecord base{};
    base.version = 4;
    ASSERT_EQ(restrel::GetStyleBase(layout_, style, &base), 1);
    EXPECT_EQ(base.positionDominance, 50000u);
    EXPECT_EQ(base.faceDistortX, 3.0);
    EXPECT_EQ(base.faceDistortY, 4.0);
    EXPECT_EQ(base.shadow_softness, 2.5);
    EXPECT_EQ(base.linked, 1);
    EXPECT_EQ(base.EmbellishmentSizeRule, 1);
    EXPECT_EQ(base.PainterRampType, 2u);
    // Painter 13 is 14 - 1, the first outer layer. The two ramp colours spread over four corners,
    // so the second ramp colour is found at index 2 and not at index 1.
    const ShaderData ramp = Shader(style, 13);
    EXPECT_EQ(ramp.colorOption, 0u);
    EXPECT_NE(ramp.rampType, 0u);
    EXPECT_EQ(ramp.rampCycle, 2u);
    EXPECT_EQ(ramp.rampPosTop, 60.0);
    EXPECT_EQ(ramp.colors[0].red, 9);
    EXPECT_EQ(ramp.colors[2].red, 6);
    // The second paint lies 1000 above the layer's painter. It shares colour option 0 with the
    // ramp, so the ramp type alone tells the two apart.
    const ShaderData second = Shader(style, 1013);
    EXPECT_EQ(second.colorOption, 0u);
    EXPECT_EQ(second.rampType, 0u) << "the second kind paints four colours";
    // The shadow colour hangs on painter -1. LookColour takes red, green, blue and then the fourth
    // value, so 1 and 4 come back as red and xpar.
    const ShaderData shadow = Shader(style, -1);
    EXPECT_EQ(shadow.colors[0].red, 1);
    EXPECT_EQ(shadow.colors[0].xpar, 4);
    // Layer 2 would have painter 12, but kind 4 sends it and its follow fragment to painter 1.
    // That fragment has the layer's width 1 as offset and size 2, which fits 3 - 1; in the
    // fragment test above the same difference, 3 - 4, shows as 0.
    EXPECT_EQ(Fragments(style),
              (Lines{"2 t2 s1 o0 a0 0000 =1 1", "20001 t5 s2 o1 a0 0000 =1 1", "1 t2 s3 o0 a0 0000 =13 13",
                     "10002 t0 s0 o0 a0 0000 =15 -", kShadowLine}))
        << "a layer of kind 4 is painted by painter 1 without a shader";

    // Written again into the same style, a shorter look leaves no old fragment behind.
    EXPECT_EQ(restrel::StyleFromLook(*layout_, LookDescription{}, style), style);
    EXPECT_EQ(Fragments(style), (Lines{"10002 t0 s0 o0 a0 0000 =15 -", kShadowLine}));
}

TEST_F(LooksTest, InnerCountAboveTwelveActsAsTwelve) {
    LookDescription look;
    // The growth modes run 0, 1, 2 in turn, so layers 2, 5, 8 and 11 are width layers; they
    // account for the four follow fragments in the count of 12 + 4 + 2 = 18. Different sizes from
    // 1 to 12 make a mixed-up layer visible.
    for (size_t n = 0; n < 12; ++n) look.layers[n] = Visible(int32_t(n % 3), 1.0 + double(n));
    look.innerCount = 12;
    const Lines twelve = Fragments(restrel::StyleFromLook(*layout_, look, 0));
    // The field takes any number, so the limit has to be applied when the style is made. Taken as
    // it stands, 20 would reach past the twelve layers and give the face painter 14 - 20 = -6; at
    // twelve it is 14 - 12 = 2, as the last check shows.
    look.innerCount = 20;
    EXPECT_EQ(Fragments(restrel::StyleFromLook(*layout_, look, 0)), twelve);
    ASSERT_EQ(twelve.size(), 12u + 4u + 2u) << "twelve layers, four follow fragments, face and shadow colour";
    EXPECT_EQ(twelve.front(), "10002 t0 s0 o0 a0 0000 =2 -");
}

// Styles made from looks and read back give the looks' face kinds, inner counts and layer sizes.
TEST_F(LooksTest, LookFromStyleReadsBackWhatTheLookMade) {
    // A round trip: the rows hold looks and no expected fragments, because the look itself is what
    // must come back. Sizes are stored as running sums, so the reader has to take the sums apart
    // again.
    struct Row {
        const char* what;
        LookDescription look;
    };
    std::vector<Row> rows;
    rows.push_back({"plain face", LookDescription{}});
    for (int32_t mode = 0; mode < 3; ++mode) {
        // Layer 1 lies inside and layer 2 outside with the same growth mode, so each mode is read
        // from both sides of the face.
        LookDescription look;
        look.innerCount = 1;
        look.layers[0] = Visible(mode, 2.0);
        look.layers[1] = Visible(mode, 5.0);
        // An offset layer writes size 0 into its fragment, so its own size cannot come back.
        // Setting 10 here, the size of a new layer, makes the comparison hold.
        if (mode == 2) look.layers[0].size = look.layers[1].size = 10.0;
        look.layers[1].offsetX = look.layers[0].offsetX = mode == 2 ? 3.0 : 0.0;
        rows.push_back({mode == 0 ? "running layers" : mode == 1 ? "width layers" : "offset layers", look});
    }
    {
        // Both sides mix the two modes. On the inner side the sizes 2 and 3 are stored as 5 and 3,
        // and the reader must get 2 back as 5 - 3.
        LookDescription look;
        look.innerCount = 2;
        look.layers[0] = Visible(1, 2.0);
        look.layers[1] = Visible(0, 3.0);
        look.layers[2] = Visible(1, 4.0);
        look.layers[3] = Visible(0, 6.0);
        look.layers[4] = Visible(1, 1.5);
        rows.push_back({"running and width layers on each side", look});
    }
    {
        // The drop shadow is stored with the width in front of it, 4 + 7 = 11, so the distance
        // comes back only if the layer's 4 is subtracted.
        LookDescription look;
        look.layers[0] = Visible(1, 4.0);
        look.shadow.distance = 7.0;
        look.shadow.flag = 1;
        look.shadow.offsetX = 30.0;
        look.shadow.offsetY = 3.0;
        look.shadow.colour = LookColour(10, 20, 30, 40);
        rows.push_back({"drop shadow", look});
    }
    {
        LookDescription look;
        look.face.kind = 4;
        rows.push_back({"face of kind 4", look});
    }
    for (const Row& row : rows) {
        const uint32_t style = restrel::StyleFromLook(*layout_, row.look, 0);
        LookDescription back;
        ASSERT_TRUE(restrel::LookFromStyle(*layout_, style, back)) << row.what;
        EXPECT_EQ(back.face.kind, row.look.face.kind) << row.what;
        EXPECT_EQ(back.innerCount, row.look.innerCount) << row.what;
        for (size_t n = 0; n < 12; ++n) {
            const LookLayer& want = row.look.layers[n];
            // Hidden layers leave no fragment, so there is nothing in the style their values could
            // be read from.
            if (want.hidden) continue;
            EXPECT_EQ(back.layers[n].hidden, 0) << row.what << " layer " << n + 1;
            EXPECT_EQ(back.layers[n].growthMode, want.growthMode) << row.what << " layer " << n + 1;
            // Sizes and distances pass through additions and subtractions and may differ in the
            // last bits, hence the tolerant comparison. Offsets and colours are carried over
            // unchanged and must match exactly.
            EXPECT_DOUBLE_EQ(back.layers[n].size, want.size) << row.what << " layer " << n + 1;
            EXPECT_EQ(back.layers[n].offsetX, want.offsetX) << row.what << " layer " << n + 1;
        }
        EXPECT_DOUBLE_EQ(back.shadow.distance, row.look.shadow.distance) << row.what;
        EXPECT_EQ(back.shadow.flag, row.look.shadow.flag) << row.what;
        EXPECT_EQ(back.shadow.offsetX, row.look.shadow.offsetX) << row.what;
        EXPECT_EQ(back.shadow.colour, row.look.shadow.colour) << row.what;
    }
    // An ordinal the layout does not hold gives false, so a caller must test the result before
    // using the look.
    LookDescription absent;
    EXPECT_FALSE(restrel::LookFromStyle(*layout_, 777, absent));

    // Annotations past the twelfth layer land on it.
    const uint32_t style = restrel::CreateStyle(layout_, 0);
    // This fragment is written directly because no look of twelve layers can produce annotation
    // 40. Type 2 lies outside the face, so the layer lands in the last slot, index 11, and the
    // inner count stays 0.
    FragmentRecord far{};
    far.version = 5;
    far.annotation = 40;
    far.eFragmentType = 2;
    far.size = 5.0;
    far.placeHolderShaderIndex = restrel::kNoPlaceHolderShader;
    ASSERT_EQ(restrel::SetFragment(layout_, style, 0, &far), 1);
    LookDescription back;
    ASSERT_TRUE(restrel::LookFromStyle(*layout_, style, back));
    EXPECT_EQ(back.layers[11].hidden, 0);
    EXPECT_EQ(back.layers[11].size, 5.0);
    EXPECT_EQ(back.innerCount, 0u);
}

TEST_F(LooksTest, MainPainterPaintsAndCategories) {
    struct MixRow {
        std::array<uint8_t, 16> mix;
        uint32_t main;
    };
    // Entries above 15 name no painter and do not count: 20 stands five times in the third row and
    // 200 eight times in the fourth, and neither wins. Zeros do not outvote another painter, as
    // the first row shows. In the fourth row 14 and 3 stand three times each and the lower number
    // wins, although 14 comes first.
    const MixRow mixes[] = {
        {{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0},
        {{1, 1, 7, 7, 9, 9, 9, 20, 20, 20, 20, 20, 7, 1, 30, 30}, 1},
        {{0, 14, 14, 14, 3, 3, 3, 200, 200, 200, 200, 200, 200, 200, 200, 4}, 3},
    };
    for (const MixRow& row : mixes) {
        uint8_t mix[16];
        std::copy(row.mix.begin(), row.mix.end(), mix);
        EXPECT_EQ(restrel::MainPainter(mix), row.main) << unsigned(row.mix[0]);
    }
    const uint32_t style = restrel::CreateStyle(layout_, 0);
    // The table is all zeros and the test gave the style no shader, so there is no colour to read;
    // both kinds become 3 where a new paint would have 5.
    FragmentRecord zeros{};
    zeros.placeHolderShaderIndex = restrel::kNoPlaceHolderShader;
    LookPaint paint;
    restrel::PaintFromFragment(paint, zeros, *layout_, style);
    EXPECT_EQ(paint.kind, 3);
    EXPECT_EQ(paint.secondKind, 3);

    struct OptionRow {
        uint32_t colorOption, rampType;
        int32_t kind;
    };
    // Option 0 covers two kinds, told apart by the ramp type: nonzero is a two-colour ramp, zero
    // is four colours. The unknown option 9 falls back to 5, one colour.
    const OptionRow options[] = {{0, 1, 1}, {0, 0, 0}, {1, 0, 2}, {3, 0, 3}, {4, 0, 5}, {9, 0, 5}};
    for (const OptionRow& row : options) {
        const uint32_t shader = restrel::NewShader(layout_, 0);
        ShaderData data = restrel::DefaultShaderData();
        data.colorOption = row.colorOption;
        data.rampType = row.rampType;
        data.colors[0] = {1, 2, 3, 4};
        ASSERT_EQ(restrel::SetShader(layout_, shader, &data), 1);
        LookPaint from;
        restrel::PaintFromShader(*layout_, shader, from);
        EXPECT_EQ(from.kind, row.kind) << row.colorOption;
        EXPECT_EQ(from.secondKind, row.kind) << row.colorOption;
        EXPECT_EQ(from.softColour, LookColour(250, 250, 250, 0)) << row.colorOption;
    }

    struct CategoryRow {
        uint32_t type;
        int32_t extended;
        int category;
    };
    // The extended-shadow switch is looked at before the type: type 2 alone is category 6, with
    // the switch it is 7. Types 3 and 9 have no meaning here and give 0.
    const CategoryRow categories[] = {{0, 0, 1}, {8, 0, 1}, {1, 0, 3}, {2, 0, 6}, {4, 0, 5},
                                      {5, 0, 4}, {3, 0, 0}, {9, 0, 0}, {2, 1, 7}};
    for (const CategoryRow& row : categories) {
        FragmentRecord f{};
        f.eFragmentType = row.type;
        f.isExtendedShadowFragment = row.extended;
        EXPECT_EQ(restrel::FragmentCategory(f), row.category) << row.type;
    }
}

// A style made by hand, without annotations: outer width layers, the face, an inner layer, the
// rasteriser's face pass and the shadow.
TEST_F(LooksTest, PlainStylesAreReadByTheirOrder) {
    const uint32_t style = restrel::CreateStyle(layout_, 0);
    // A shader has to exist and hold its data before the style's painter 15 can refer to it. The
    // red 200 is found again below as the face colour.
    const uint32_t faceShader = restrel::NewShader(layout_, 0);
    ShaderData red = restrel::DefaultShaderData();
    red.colors[0] = {200, 0, 0, 0};
    ASSERT_EQ(restrel::SetShader(layout_, faceShader, &red), 1);
    ASSERT_EQ(restrel::SetShaderRef(layout_, style, 15, faceShader), 1);
    // The annotation stays 0, so nothing but type, order and painter tells the reader what a
    // fragment is. One painter in all sixteen entries leaves no doubt about the main painter.
    auto fragment = [](uint32_t type, double size, uint8_t painter) {
        FragmentRecord f{};
        f.version = 5;
        f.eFragmentType = type;
        f.size = size;
        std::fill(std::begin(f.painterMix), std::end(f.painterMix), painter);
        f.placeHolderShaderIndex = restrel::kNoPlaceHolderShader;
        return f;
    };
    // The outer sizes 9 and 6 are measured from the face, as in a style drawn from the outside in.
    // The last entry, painter 1 at size 0, is what makes the face kind 4.
    std::vector<FragmentRecord> fragments = {fragment(2, 9.0, 12), fragment(2, 6.0, 13), fragment(0, 0, 15),
                                             fragment(1, 2.0, 11), fragment(0, 0, 1)};
    FragmentRecord shadow = fragment(0, 0, 0);
    shadow.isExtendedShadowFragment = 1;
    shadow.angle = 20.0;
    shadow.offset = 4.0;
    fragments.push_back(shadow);
    // Fourteen more outer layers than the look holds stop at the twelfth.
    for (int i = 0; i < 14; ++i)
        fragments.insert(fragments.begin(), fragment(2, 20.0 + i, uint8_t(2 + i % 10)));
    // The style starts empty, so ascending indices append the fragments one by one and keep the
    // order the reader depends on.
    for (uint32_t i = 0; i < fragments.size(); ++i)
        ASSERT_EQ(restrel::SetFragment(layout_, style, i, &fragments[i]), 1);

    LookDescription look;
    ASSERT_TRUE(restrel::LookFromStyle(*layout_, style, look));
    EXPECT_EQ(look.face.kind, 4) << "the rasteriser's face pass (painter 1)";
    EXPECT_EQ(look.face.single, LookColour(200, 0, 0, 0));
    EXPECT_EQ(look.innerCount, 0u) << "no slot is left for inner layers";
    EXPECT_EQ(look.shadow.offsetX, 20.0);
    EXPECT_EQ(look.shadow.offsetY, 4.0);
    for (const LookLayer& layer : look.layers) EXPECT_EQ(layer.hidden, 0);

    // Without the extra outer layers: two outer layers turned into own sizes, one inner layer.
    ASSERT_EQ(restrel::DeleteFragments(layout_, style, 0, 14), 1);
    ASSERT_TRUE(restrel::LookFromStyle(*layout_, style, look));
    // Without annotations the outer layers take slots from the end: the outermost goes to index
    // 11, the next to index 10. Stored sizes 9 and 6 become own sizes 9 - 6 = 3 and 6. The inner
    // layer takes index 0, which leaves the slots between them hidden.
    EXPECT_EQ(look.layers[11].growthMode, 1);
    EXPECT_EQ(look.layers[11].size, 3.0);
    EXPECT_EQ(look.layers[10].size, 6.0);
    EXPECT_EQ(look.innerCount, 1u);
    EXPECT_EQ(look.layers[0].size, 2.0);
    EXPECT_EQ(look.layers[0].hidden, 0);
    EXPECT_EQ(look.layers[1].hidden, 1);
}

// Styles from other layouts carry whatever their callers wrote: odd annotations, types, painter tables
// and place-holder indices read into a look of twelve layers, which makes a style again.
TEST_F(LooksTest, OddFragmentsStayWithinTheLook) {
    // A fixed start value gives the same fragments on every run, so a failure can be repeated. The
    // low bits of such a generator repeat after short periods, so the lowest eight are dropped
    // before the remainders are taken.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    // The first fragment has no annotation in one round and annotation 1 in the other, because
    // styles without annotations are read by their order. The generator runs on between the
    // rounds, so the other fragments differ too.
    for (int32_t first : {0, 1}) {
        const uint32_t style = restrel::CreateStyle(layout_, 0);
        for (uint32_t i = 0; i < 60; ++i) {
            FragmentRecord f{};
            f.version = 5;
            // About a third of the annotations are numbers of up to 24 bits; the others stay below
            // 0x10006, a range that holds the layer numbers and the values from 0x10001 to 0x10004
            // used for shadow, face and overlay.
            f.annotation = i == 0 ? first : int32_t(next() % 3 == 0 ? next() : next() % 0x10006);
            f.eFragmentType = next() % 10;
            f.isExtendedShadowFragment = next() % 7 == 0;
            f.size = double(next() % 50);
            f.offset = double(next() % 50) - 25.0;
            // Table entries take the whole range of a byte, most of it above the sixteen painters,
            // and the types above run from 0 to 9, including ones without a category.
            for (uint8_t& entry : f.painterMix) entry = uint8_t(next());
            f.placeHolderShaderIndex = next() % 4 == 0 ? restrel::kNoPlaceHolderShader : next() % 40;
            ASSERT_EQ(restrel::SetFragment(layout_, style, i, &f), 1);
        }
        LookDescription look;
        // No particular look is expected. What must hold is that reading succeeds, that the inner
        // count stays within the twelve layers, and that the result can be written back into the
        // same style.
        ASSERT_TRUE(restrel::LookFromStyle(*layout_, style, look));
        EXPECT_LE(look.innerCount, 12u);
        EXPECT_EQ(restrel::StyleFromLook(*layout_, look, style), style);
    }
}

TEST_F(LooksTest, DefaultStyleDescriptionOrdinal) {
    const LookDescription before = restrel::CopyModuleDefaultLook();
    // An unknown style is refused and the module's look stays as it was, so a failed call has no
    // half-done effect. A null layout is refused as well.
    EXPECT_EQ(LDSetDefaultStyleDescription(layout_, 4242), 0);
    EXPECT_EQ(restrel::CopyModuleDefaultLook().face.single, before.face.single);
    EXPECT_EQ(LDSetDefaultStyleDescription(nullptr, 4096), 0);

    LookDescription look;
    look.face.single = LookColour(0, 0, 255, 0);
    look.layers[0] = Visible(1, 3.0);
    const uint32_t style = restrel::StyleFromLook(*layout_, look, 0);
    EXPECT_EQ(LDSetDefaultStyleDescription(layout_, style), 1);
    // The layout must be made after the call, since the default look is used when a layout gets
    // its default style. Three fragments in place of the usual two show that the outer layer came
    // along with the colour.
    LDLayout layout = NewLayout();
    const uint32_t made = LDGetDefaultStyle(layout);
    EXPECT_EQ(restrel::GetFragmentCount(layout, made), 3u) << "outer layer, face, shadow colour";
    restrel::ShaderRefRecord ref{1, 0};
    ShaderData face{};
    face.version = 4;
    ASSERT_EQ(restrel::GetShaderRef(layout, made, 15, &ref), 1);
    ASSERT_EQ(restrel::GetShader(layout, ref.shader, &face), 1);
    EXPECT_EQ(face.colors[0].blue, 255);
}

TEST(LegacyLooks, LookRecordValues) {
    uint8_t bytes[restrel::kLegacyLookRecordSize] = {};
    // Both helpers write the lowest byte first, whatever the byte order of the machine, so the
    // bytes match the record's own order.
    auto put16 = [&](size_t at, uint16_t v) {
        bytes[at] = uint8_t(v);
        bytes[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    };
    put16(2, 77);
    put32(4 + 4, 0x40A08060u);                       // group 0, layer 1
    put32(16 + 4, 0x01020304u);                      // group 1, layer 1
    // The value is signed: -2 + 192 = 190, and 190 x 100 / 255 is about 74.5. The end value below
    // gives 75 x 100 / 255, about 29.4.
    put16(28 + 2, uint16_t(-2));                     // set 0, layer 1: start (-2 + 192) x 100 / 255
    put16(34 + 2, 11);                               // set 1, layer 1: end (11 + 64) x 100 / 255
    put16(40 + 2, 0x45);                             // set 2, layer 1: texture 5 and bit 6
    // The shift binds tighter than the bars, so the word is 0x0600 + 0x01E0 + 1 = 0x07E1. Bit 0 is
    // the flag, the next eight bits hold 0xF0, read as a signed byte -16, and the bits from 9 up
    // give 3.
    put16(46 + 2, uint16_t(0x0600 | 0xF0 << 1 | 1)); // set 3: ramp type 3, angle -16, flag
    const restrel::LegacyLookRecord look = restrel::ReadLegacyLookRecord(bytes);
    EXPECT_EQ(look.key, 77);

    // The layout is needed only to find the texture's file, and this test has no fixture to
    // release it, so it is destroyed by hand after the second conversion.
    restrel::LayoutRecord* layout = restrel::ConstructLayout();
    ASSERT_NE(layout, nullptr);
    LookPaint ramp = restrel::RampFromLookLayer(look, 1, layout);
    EXPECT_EQ(ramp.kind, 1);
    EXPECT_EQ(ramp.ramp, (std::array<uint32_t, 2>{0x40A08060u, 0x01020304u}));
    EXPECT_DOUBLE_EQ(ramp.rampStart, 190.0 * 100.0 / 255.0);
    EXPECT_DOUBLE_EQ(ramp.rampEnd, 75.0 * 100.0 / 255.0);
    EXPECT_EQ(ramp.rampAngle, -16.0);
    EXPECT_EQ(ramp.rampType, 3u);
    EXPECT_EQ(ramp.rampFlag, 1);
    EXPECT_TRUE(ramp.texture.path.empty()) << "no file reference (2, 5): no texture";
    // The record holds just the number 5; the path comes from the layout's table of file
    // references. The same layer is therefore converted twice, before and after the entry exists.
    layout->tables.fileReferences[restrel::FileReferenceKey(5, restrel::kTextureFile)] =
        restrel::FileReference{u"C:\\tex.bmp", 0, 0};
    ramp = restrel::RampFromLookLayer(look, 1, layout);
    EXPECT_EQ(ramp.texture.path, u"C:\\tex.bmp");
    EXPECT_EQ(ramp.texture.mapping.version, 7u);
    restrel::DestroyLayout(layout);
    EXPECT_EQ(restrel::LookRecordFlag(look), 1);
    EXPECT_EQ(restrel::LookRecordFlag(restrel::LegacyLookRecord{}), 0);

    // The second colour is the first one darkened: 0xA0, 0x80, 0x60 become 0x50, 0x40, 0x30. The
    // fourth byte stays 0x40, since scaling it too would change more than the brightness.
    const LookPaint angled = restrel::ShadedFromLookLayer(look, 1, 0.5, true);
    EXPECT_EQ(angled.kind, 2);
    EXPECT_EQ(angled.shade.colours[0], 0x40A08060u);
    EXPECT_EQ(angled.shade.colours[1], 0x40504030u)
        << "each of the first three bytes halved, the fourth kept";
    EXPECT_EQ(angled.shade.angle, 45.0);
    EXPECT_EQ(angled.shade.angleFlag, 1);
    // Truncation shows in two of the bytes: 128 x 0.7 = 89.6 becomes 89 = 0x59 and 96 x 0.7 = 67.2
    // becomes 67 = 0x43. Rounding would give 0x5A for the first.
    const LookPaint plain = restrel::ShadedFromLookLayer(look, 1, 0.7, false);
    EXPECT_EQ(plain.shade.colours[1], 0x40705943u) << "0xA0, 0x80, 0x60 times 0.7, truncated";
    EXPECT_EQ(plain.shade.alternative, 1);
    EXPECT_EQ(plain.shade.angleFlag, 0);
}

TEST_F(LooksTest, SimpleTextAndGraphicLooks) {
    restrel::LegacyLookRecord look;
    look.colours[0] = {LookColour(200, 100, 50, 0), LookColour(10, 20, 30, 0), LookColour(1, 2, 3, 0)};
    look.colours[1] = {LookColour(0, 0, 0, 0), LookColour(90, 90, 90, 0), LookColour(7, 7, 7, 0)};

    uint8_t text[restrel::kLegacyObjectRecordSize] = {};
    text[6] = 0x40;     // style-base kind 1
    text[8] = 3;        // shadow size
    text[9] = 10;       // edge code 10: class 3 (drop shadow), sub-value 2
    text[10] = 1;       // direction 45 degrees, diagonal
    text[11] = 4;       // edge size
    text[12] = 1 | 0xC; // angled shade; bits 2 and 3 equal to 3: the face one colour
    // The face and the start of the edge shade both take the first colour of group 0; the shade
    // ends at 0.7 of it, 140, 70, 35. The diagonal direction stretches the shadow size 3 by
    // 1.4142, and the edge's sub-value 2 sets the softness, 2 x 10 / 3.
    LookDescription made = restrel::TextLookFromRecord(look, text, layout_);
    EXPECT_EQ(made.face.kind, 5);
    EXPECT_EQ(made.face.single, LookColour(200, 100, 50, 0));
    const LookLayer& edge = made.layers[0];
    EXPECT_EQ(edge.hidden, 0);
    EXPECT_EQ(edge.growthMode, 1);
    EXPECT_EQ(edge.size, 4.0);
    EXPECT_EQ(edge.paint.kind, 2);
    EXPECT_EQ(edge.paint.shade.colours[0], LookColour(200, 100, 50, 0));
    EXPECT_EQ(edge.paint.shade.colours[1], LookColour(140, 70, 35, 0));
    EXPECT_EQ(edge.paint.shade.angle, -45.0);
    EXPECT_EQ(made.sizeRuleFlag, 1);
    EXPECT_EQ(made.shadow.colour, LookColour(1, 2, 3, 0));
    EXPECT_EQ(made.shadow.flag, 1);
    EXPECT_EQ(made.shadowSoftness, 2 * 3.3333333333333335);
    EXPECT_EQ(made.shadow.offsetY, 3 * 1.4142);
    EXPECT_EQ(made.shadow.offsetX, 45.0);
    EXPECT_EQ(made.kind, 1u);
    EXPECT_NE(restrel::StyleFromLook(*layout_, made, 0), 0u);

    // The record is reused, so bytes 6 and 11 keep their values: the edge size is still 4, and yet
    // layer 1 stays hidden, because byte 12 now says there is no edge. With bits 2 and 3 clear the
    // face becomes a ramp, kind 1. The direction 90 is not diagonal, so the offset 2 is not
    // stretched.
    text[8] = 2; // a second layer of class 1: offsets (2, 90 degrees)
    text[9] = 1;
    text[10] = 2;
    text[12] = 0x82; // no edge layer, the shadow colour from colour 1; one inner layer
    made = restrel::TextLookFromRecord(look, text, layout_);
    EXPECT_EQ(made.layers[0].hidden, 1);
    EXPECT_EQ(made.shadow.colour, LookColour(10, 20, 30, 0));
    EXPECT_EQ(made.shadowSoftness, 20.0);
    EXPECT_EQ(made.innerCount, 1u);
    EXPECT_EQ(made.face.kind, 1);
    EXPECT_EQ(made.layers[1].hidden, 0);
    EXPECT_EQ(made.layers[1].growthMode, 2);
    EXPECT_EQ(made.layers[1].offsetX, 2.0);
    EXPECT_EQ(made.layers[1].offsetY, 90.0);
    EXPECT_EQ(made.layers[1].paint.ramp[0], LookColour(1, 2, 3, 0));
    EXPECT_EQ(made.direction, 90.0);

    uint8_t draw[restrel::kLegacyObjectRecordSize] = {};
    draw[0] = 0x81; // no face
    draw[2] = 5;
    draw[3] = 1;
    draw[5] = 8; // class 3 even at size 0, without the shadow flag
    // The third argument is the kind of object and decides the side of the edge: with 1 it lies
    // inside and counts as an inner layer, with 10 it lies outside and is painted with a ramp in
    // place of a shade.
    made = restrel::GraphicLookFromRecord(look, draw, 1, layout_);
    EXPECT_EQ(made.face.kind, 3);
    EXPECT_EQ(made.layers[0].paint.kind, 2);
    EXPECT_EQ(made.layers[0].paint.shade.angle, 45.0);
    EXPECT_EQ(made.layers[0].paint.shade.size, 5.0);
    EXPECT_EQ(made.innerCount, 1u);
    EXPECT_EQ(made.shadow.flag, 0);
    EXPECT_EQ(made.shadow.colour, LookColour(1, 2, 3, 0));
    made = restrel::GraphicLookFromRecord(look, draw, 10, layout_);
    EXPECT_EQ(made.innerCount, 0u) << "a polyline's edge lies outside";
    EXPECT_EQ(made.layers[0].paint.kind, 1);
}

TEST(LegacyLooks, EdgeCodesDirectionsAndExtendedTypes) {
    // The pairs sit on the borders of the ranges. Codes up to 7 are the class itself; from 8 on
    // each class has thirty sub-values, counted from the start of its range: 37 - 8 = 29 is the
    // last of class 3 and 38 begins class 5.
    const std::pair<int, restrel::EdgeStyle> codes[] = {
        {0, {0, 0}},   {7, {7, 0}},  {8, {3, 0}},   {37, {3, 29}}, {38, {5, 0}},
        {67, {5, 29}}, {68, {6, 0}}, {97, {6, 29}}, {98, {7, 0}},  {120, {7, 22}}};
    for (const auto& [code, style] : codes) EXPECT_EQ(restrel::EdgeStyleOf(code), style) << code;
    // Directions are steps of 45 degrees, and those past 180 are given as negative angles: 5 x 45
    // = 225 becomes -135. The calls below set the upper four bits to show that only the lower ones
    // count.
    const double angles[8] = {0.0, 45.0, 90.0, 135.0, 180.0, -135.0, -90.0, -45.0};
    for (uint8_t d = 0; d < 8; ++d)
        EXPECT_EQ(restrel::DirectionAngle(uint8_t(d | 0xF0)), angles[d]) << int(d);
    // Odd directions are the diagonals. The comparison is exact, so the factor must stay 1.4142; a
    // more precise root of 2 would fail here.
    EXPECT_EQ(restrel::DirectionalSize(10, 1), 10 * 1.4142);
    EXPECT_EQ(restrel::DirectionalSize(10, 2), 10.0);
    for (uint8_t type = 0; type < 16; ++type)
        EXPECT_EQ(restrel::ExtendedLookType(uint8_t(0x20 | type)).has_value(), type <= 5) << int(type);
    // Both values have 6 in their low four bits, which is no valid type, so the flag is read from
    // the upper bits alone: 0x20 sets it and 0x40 does not.
    EXPECT_EQ(restrel::ExtendedLookFlag(0x26), 1);
    EXPECT_EQ(restrel::ExtendedLookFlag(0x46), 0);
}

TEST(LegacyLooks, SplinesOfOlderPaths) {
    using restrel::Point2;
    // Two points make neither an open nor a closed path; fewer than three give an empty list.
    EXPECT_TRUE(restrel::OpenPathControlPoints({{0, 0}, {3, 0}}).empty());
    EXPECT_TRUE(restrel::ClosedPathControlPoints({{0, 0}, {3, 0}}).empty());
    // An open path of n points gives n - 1 control points: both ends, and the midpoints of the
    // inner sides. For three points that leaves the ends. Each holds a position and two opposite
    // tangents; at the last point the tangent runs on from P1 to P2, 2/3 of (3, -3) = (2, -2).
    const restrel::ControlPoints three = restrel::OpenPathControlPoints({{0, 0}, {3, 3}, {6, 0}});
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0], (restrel::ControlPoint{{0, 0}, {2, 2}, {-2, -2}, 0})) << "2/3 toward P1";
    EXPECT_EQ(three[1], (restrel::ControlPoint{{6, 0}, {2, -2}, {-2, 2}, 0}));
    // At a midpoint the tangent is 2/3 of the way from there to the next point, a third of the
    // side: (0, 6) / 3 = (0, 2). Coordinates divisible by 3 keep the results whole, so they can be
    // compared exactly.
    const restrel::ControlPoints four = restrel::OpenPathControlPoints({{0, 0}, {3, 0}, {3, 6}, {9, 6}});
    ASSERT_EQ(four.size(), 3u);
    EXPECT_EQ(four[1], (restrel::ControlPoint{{3, 3}, {0, 2}, {0, -2}, 0})) << "midpoint of P1 and P2";
    // A closed path has no ends, so each side gives its midpoint, as many as there are points. The
    // last side leads back to the start: from (6, 6) to (0, 0) the midpoint is (3, 3) and the
    // tangent (-6, -6) / 3 = (-2, -2).
    const restrel::ControlPoints closed = restrel::ClosedPathControlPoints({{0, 0}, {6, 0}, {6, 6}});
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[0], (restrel::ControlPoint{{3, 0}, {2, 0}, {-2, 0}, 0}));
    EXPECT_EQ(closed[2], (restrel::ControlPoint{{3, 3}, {-2, -2}, {2, 2}, 0})) << "from P2 to P0";
}

} // namespace
