// Shaders and textures through the flat interface: blank and default records, ids, version gates,
// clamping, and what a change reports to the styles and shaders that use it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "title/document/tests/DocumentTesting.h"

namespace {

using document_test::CallLog;
using document_test::CollectVisitor;
using restrel::HookRecord;
using restrel::ShaderData;
using restrel::TextureData;

using Lines = std::vector<std::string>;

// Shaders and textures are created, written and read through the LD calls, while two hooks turn
// the notifications of layout_ into text lines in log_. The hooks are in place before a test body
// runs, so even the creation of a shader leaves a line, and tests interested in a later change
// clear the log first. A line holds the kind, the id and a number for the sort of change.
// References run from style to shader to texture; changes are reported in the opposite direction,
// and deleting or copying a shader takes its texture along.
class ShadersTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayout(0)); // constructed only: the tables start empty
        ASSERT_NE(layout_, nullptr);
        // Each hook record pairs a callback with the log it writes to, so style and shader reports
        // end up in one list and their relative order can be checked.
        style_ = {reinterpret_cast<void*>(&document_test::LogStyle), &log_};
        shader_ = {reinterpret_cast<void*>(&document_test::LogShader), &log_};
        LDSetStyleChangedHook(layout_, &style_);
        LDSetShaderChangedHook(layout_, &shader_);
    }
    // The caller's version decides which fields are filled. Version 4 is set before the call
    // because shaderOn is left alone for version 3.
    static ShaderData Read(LDLayout layout, uint32_t id) {
        ShaderData data{};
        data.version = 4;
        EXPECT_EQ(LDGetShader(layout, id, &data), 1);
        return data;
    }
    static TextureData ReadTexture(LDLayout layout, uint32_t id) {
        TextureData data{};
        // pixelAspect is filled for version 7 but not for version 6, so the helper asks for 7.
        data.version = 7;
        EXPECT_EQ(LDGetTexture(layout, id, &data), 1);
        return data;
    }
    LDLayout layout_ = nullptr;
    CallLog log_;
    HookRecord style_, shader_;
};

TEST_F(ShadersTest, ABlankShaderDiffersFromTheDefaultRecord) {
    // Blank does not mean all zeros: the ramp positions, the bevel shape, the merge flag and
    // shaderOn have starting values even without the default record.
    const ShaderData blank = Read(layout_, LDCreateShader(layout_, 0));
    EXPECT_EQ(blank.colorOption, 0u);
    EXPECT_EQ(blank.glintSize, 0.0);
    EXPECT_EQ(blank.rampPosTop, 75.0);
    EXPECT_EQ(blank.rampPosBottom, 25.0);
    EXPECT_EQ(blank.bevelShape, 1.0);
    EXPECT_EQ(blank.bevelMerge, 1);
    EXPECT_EQ(blank.shaderOn, 1);
    EXPECT_EQ(blank.colors[4].red, 0);

    // A set-up layout's background starts from the default record.
    LDLayout set = NewLayout();
    const ShaderData background = Read(set, set->tables.backgroundShader);
    EXPECT_EQ(background.colorOption, 4u);
    EXPECT_EQ(background.glintSize, 10.0);
    EXPECT_EQ(background.rampPosTop, 75.0);
    EXPECT_EQ(background.bevelMerge, 1);
    EXPECT_EQ(background.shaderOn, 1);
    const restrel::ColorSpecRecord c4 = background.colors[4];
    EXPECT_EQ((std::vector<int>{c4.red, c4.green, c4.blue, c4.xpar}), (std::vector<int>{250, 250, 250, 0}));
    // Colour 3 is still black, which shows that the 250 values belong to colour 4 and were not
    // spread over its neighbour.
    EXPECT_EQ(background.colors[3].red, 0);
}

TEST_F(ShadersTest, ATakenRequestedIdNotifiesTheIdMade) {
    EXPECT_EQ(LDCreateShader(layout_, 7), 7u);
    // 7 is taken by now, so the request is dropped and numbering starts at 4096; the report must
    // name 4096 and not the 7 that was asked for.
    EXPECT_EQ(LDCreateShader(layout_, 7), 4096u);
    EXPECT_EQ(LDCreateShader(layout_, 0), 4097u);
    EXPECT_EQ(LDCreateShader(nullptr, 0), 0u);
    // Four calls leave three lines, as the call without a layout makes nothing and reports
    // nothing.
    EXPECT_EQ(log_.lines, (Lines{"shader 7 8", "shader 4096 8", "shader 4097 8"}));
    std::vector<uint32_t> walked;
    // 0 both starts the walk and ends it, which works because no shader has that id.
    for (uint32_t id = LDNextShader(layout_, 0); id != 0; id = LDNextShader(layout_, id))
        walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<uint32_t>{7, 4096, 4097}));
    // The walk continues only from an id in the table: 8 is absent, so the answer is 0 although
    // 4096 lies above it.
    EXPECT_EQ(LDNextShader(layout_, 8), 0u);
    CollectVisitor visited;
    // The layout also keeps its own list of changes, apart from the hooks, with the same number 8
    // for a new shader.
    LDVisitChangedShaders(layout_, &visited);
    EXPECT_EQ(visited.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{7, 8}, {4096, 8}, {4097, 8}}));
}

TEST_F(ShadersTest, FieldsRoundTripAndShaderOnIsGatedByVersion) {
    const uint32_t id = LDCreateShader(layout_, 0);
    ShaderData in = restrel::DefaultShaderData();
    in.cReference = 55; // ignored
    in.textureRef = 9;
    in.glintAngle = 33.5;
    in.bevelPipe = 17; // booleans are stored as 0 or 1
    in.sheenOn = -1;
    // The record asks for off but is first sent as version 3, so the stored value stays at the 1
    // that creation gave it. Sent again as version 4, the same record switches it off.
    in.shaderOn = 0;
    in.colors[1] = {1, 2, 3, 4};
    in.version = 3;
    ASSERT_EQ(LDSetShader(layout_, id, &in), 1);
    ShaderData out = Read(layout_, id);
    EXPECT_EQ(out.cReference, id);
    EXPECT_EQ(out.textureRef, 9u);
    EXPECT_EQ(out.glintAngle, 33.5);
    EXPECT_EQ(out.bevelPipe, 1);
    EXPECT_EQ(out.sheenOn, 1);
    EXPECT_EQ(out.shaderOn, 1) << "a version-3 record does not carry shaderOn";
    EXPECT_EQ(out.colors[1].blue, 3);
    EXPECT_EQ(out.colors[1].xpar, 4);
    in.version = 4;
    ASSERT_EQ(LDSetShader(layout_, id, &in), 1);
    EXPECT_EQ(Read(layout_, id).shaderOn, 0);

    ShaderData old{};
    old.version = 3;
    // 77 is a value the library would never store in this flag, so finding it again proves that
    // the word was not written.
    old.shaderOn = 77;
    ASSERT_EQ(LDGetShader(layout_, id, &old), 1);
    EXPECT_EQ(old.shaderOn, 77) << "a version-3 record's word is left alone";
}

TEST_F(ShadersTest, NullAbsentOrZeroChangeNothing) {
    const uint32_t id = LDCreateShader(layout_, 0);
    const uint32_t texture = LDCreateTexture(layout_, 0);
    ShaderData shader = restrel::DefaultShaderData();
    TextureData data{};
    data.version = 7;
    EXPECT_EQ(LDGetShader(nullptr, id, &shader), 0);
    EXPECT_EQ(LDGetShader(layout_, 0, &shader), 0);
    // The table holds one shader, so id + 1 is sure to be absent.
    EXPECT_EQ(LDGetShader(layout_, id + 1, &shader), 0);
    EXPECT_EQ(LDGetShader(layout_, id, nullptr), 0);
    EXPECT_EQ(LDSetShader(layout_, id + 1, &shader), 0);
    EXPECT_EQ(LDSetShader(layout_, id, nullptr), 0);
    EXPECT_EQ(LDGetTexture(layout_, texture + 1, &data), 0);
    EXPECT_EQ(LDSetTexture(layout_, 0, &data), 0);
    EXPECT_EQ(LDSetTexture(nullptr, texture, &data), 0);
    EXPECT_EQ(LDSetTexture(layout_, texture, nullptr), 0);
    // The refused writes carried colorOption 4 for the shader and compositeRule 0 for the texture.
    // Reading 0 and 4 shows that neither record got through.
    EXPECT_EQ(Read(layout_, id).colorOption, 0u);
    EXPECT_EQ(ReadTexture(layout_, texture).compositeRule, 4);
}

TEST_F(ShadersTest, NewTexturesReadBackTheirDefaultsAndTheLayoutAspect) {
    LDLayout sized = Keep(LDCreateLayoutSized(720, 480, 1.5));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(LDCreateTexture(sized, 0), 4096u);
    EXPECT_EQ(LDCreateTexture(sized, 0), 4097u);
    // 4096 is already in use, so the request falls to the next free id, 4098.
    EXPECT_EQ(LDCreateTexture(sized, 4096), 4098u);
    EXPECT_EQ(LDCreateTexture(nullptr, 0), 0u);
    const TextureData t = ReadTexture(sized, 4096);
    EXPECT_EQ(t.textureRef, 4096u);
    EXPECT_EQ(t.compositeRule, 4);
    EXPECT_EQ(t.autoRotate, 1);
    EXPECT_EQ(t.scaleX, 1.0);
    EXPECT_EQ(t.scaleY, 1.0);
    EXPECT_EQ(t.alphaScale, 1.0);
    // The aspect is not a fixed default but comes from the layout, which was made with 1.5.
    EXPECT_EQ(t.pixelAspect, 1.5);
    EXPECT_EQ(t.textureOn, 0);
    std::vector<uint32_t> walked;
    for (uint32_t id = LDNextTexture(sized, 0); id != 0; id = LDNextTexture(sized, id)) walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<uint32_t>{4096, 4097, 4098}));
    EXPECT_TRUE(log_.lines.empty()) << "textures report nothing of their own";
}

TEST_F(ShadersTest, TextureWritesClampAlphaAndGatePixelAspect) {
    LDLayout sized = Keep(LDCreateLayoutSized(720, 480, 0.9));
    const uint32_t id = LDCreateTexture(sized, 0);
    struct Case {
        uint32_t version;
        double alpha, pixelAspect;
        double storedAlpha, storedAspect;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases run in order on one texture. Alpha is held between 0 and 1, and a NaN becomes 1.
    // The version-6 case follows two writes that stored an aspect of 2.0, yet expects 0.9: a
    // record without the field puts the layout's aspect back and does not keep the earlier value.
    for (const Case& c : {Case{7, 1.5, 2.0, 1.0, 2.0}, Case{7, -0.2, 2.0, 0.0, 2.0},
                          Case{6, 0.25, 2.0, 0.25, 0.9}, Case{7, nan, 1.0, 1.0, 1.0}}) {
        TextureData in{};
        in.version = c.version;
        in.textureRef = 1234; // ignored
        in.alphaScale = c.alpha;
        in.pixelAspect = c.pixelAspect;
        in.scaleXRule = 0xFFFF;
        in.tileY = 5;
        in.textureXDelta = -7;
        ASSERT_EQ(LDSetTexture(sized, id, &in), 1);
        const TextureData out = ReadTexture(sized, id);
        EXPECT_EQ(out.alphaScale, c.storedAlpha) << c.alpha;
        EXPECT_EQ(out.pixelAspect, c.storedAspect) << c.version;
        EXPECT_EQ(out.textureRef, id);
        // 5 is stored as 1, since the tile setting is a flag, while the delta below keeps its
        // sign.
        EXPECT_EQ(out.tileY, 1);
        EXPECT_EQ(out.textureXDelta, -7);
    }
    // The 16-bit rules widen without sign.
    EXPECT_EQ(sized->tables.textures.Find(id)->scaleXRule, 0xFFFFu);
    // A version-6 reader's aspect word is left alone.
    TextureData old{};
    old.version = 6;
    old.pixelAspect = 42.0;
    ASSERT_EQ(LDGetTexture(sized, id, &old), 1);
    EXPECT_EQ(old.pixelAspect, 42.0);
}

TEST_F(ShadersTest, AChangeReachesTheStylesAndShadersThatUseIt) {
    const uint32_t style = LDCreateStyle(layout_, 0);
    const uint32_t other = LDCreateStyle(layout_, 0);
    const uint32_t shader = LDCreateShader(layout_, 0);
    const uint32_t texture = LDCreateTexture(layout_, 0);
    ASSERT_EQ(LDSetShaderRef(layout_, style, 5, shader), 1);
    ShaderData data = Read(layout_, shader);
    data.textureRef = texture;
    ASSERT_EQ(LDSetShader(layout_, shader, &data), 1);
    // Wiring up the references makes reports of its own. Both the log and the layout's list are
    // emptied, so that what follows comes from the texture change alone.
    log_.lines.clear();
    LDClearChangedStyles(layout_);

    TextureData t = ReadTexture(layout_, texture);
    t.textureOn = 1;
    ASSERT_EQ(LDSetTexture(layout_, texture, &t), 1);
    // The shader's users first (inside the texture's walk), then the shader itself.
    EXPECT_EQ(log_.lines,
              (Lines{"style " + std::to_string(style) + " 1", "shader " + std::to_string(shader) + " 1"}));
    CollectVisitor styles;
    LDVisitChangedStyles(layout_, &styles);
    // One entry is expected: the second style refers to no shader and must not be marked.
    EXPECT_EQ(styles.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{style, 1}}));
    EXPECT_NE(style, other);
}

TEST_F(ShadersTest, TheBackgroundShaderMarksTheExtentAndRepaintsOnlyWhenShown) {
    LDLayout set = NewLayout();
    CallLog changes;
    HookRecord hook{reinterpret_cast<void*>(&document_test::LogChange), &changes};
    LDSetChangeCallbacks(set, &hook);
    const uint32_t background = set->tables.backgroundShader;
    // Setting up the layout leaves marks behind; they are cleared so that the lists show the
    // effect of one shader write.
    LDClearChangedExtents(set);
    LDClearChangedObjects(set);
    ShaderData data = Read(set, background);
    data.colors[0] = {9, 9, 9, 0};
    ASSERT_EQ(LDSetShader(set, background, &data), 1);
    CollectVisitor extents, objects;
    LDVisitChangedExtents(set, &extents);
    LDVisitChangedObjects(set, &objects);
    EXPECT_EQ(extents.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 4}}));
    EXPECT_TRUE(objects.entries.empty());
    EXPECT_TRUE(changes.lines.empty()) << "a hidden background repaints nothing";

    // The flag is set directly in the table, so showing the background makes no report itself. The
    // write that follows sends the same data again and still repaints, so a write counts as a
    // change even when the values are equal.
    set->tables.backgroundOn = 1;
    ASSERT_EQ(LDSetShader(set, background, &data), 1);
    EXPECT_EQ(changes.lines, (Lines{"change 0 kind 7"}));
}

TEST_F(ShadersTest, AShaderTakesItsTextureAlongWhenDeletedOrCopied) {
    const uint32_t style = LDCreateStyle(layout_, 0);
    const uint32_t shader = LDCreateShader(layout_, 0);
    const uint32_t texture = LDCreateTexture(layout_, 0);
    ShaderData data = Read(layout_, shader);
    data.textureRef = texture;
    ASSERT_EQ(LDSetShader(layout_, shader, &data), 1);
    ASSERT_EQ(LDSetShaderRef(layout_, style, 4, shader), 1);
    // Copying the style copies its shader, and copying the shader copies its texture, so three new
    // records come from one call.
    const uint32_t copy = LDDuplicateStyle(layout_, style);
    ASSERT_NE(copy, 0u);
    restrel::ShaderRefRecord ref{1, 0};
    ASSERT_EQ(LDGetShaderRef(layout_, copy, 4, &ref), 1);
    ASSERT_NE(ref.shader, shader);
    const uint32_t copiedTexture = Read(layout_, ref.shader).textureRef;
    EXPECT_NE(copiedTexture, texture) << "the copy has a texture of its own";
    // Replacing the original's reference deletes its shader and that shader's texture only.
    ASSERT_EQ(LDSetShaderRef(layout_, style, 4, 0), 1);
    TextureData probe{};
    probe.version = 7;
    // The copy's texture has to survive. Were it shared, clearing the original's reference would
    // leave the copy pointing at a deleted record.
    EXPECT_EQ(LDGetTexture(layout_, texture, &probe), 0);
    EXPECT_EQ(LDGetTexture(layout_, copiedTexture, &probe), 1);
}

} // namespace
