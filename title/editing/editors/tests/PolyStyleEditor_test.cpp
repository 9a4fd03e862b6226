// The poly-style editor: two styles merged into one tree and a change applied to each, an apply of
// nothing, a new target made as a copy, the state after a reset, a merge of no style, the texture file
// name over its 512 units, a source deleted before the apply, an editor without style data, and what
// the renderer paints after a colour was applied to two rectangles.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "title/editing/editors/PolyStyleEditor.h"
#include "title/editing/editors/tests/StyleEditorsTesting.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutRenderer.h"

namespace style_tests {
namespace {

class PolyStyleEditorTest : public EditedStyles {
protected:
    void SetUp() override {
        EditedStyles::SetUp();
        editor_.reset(CreatePolyStyleEditor(&state_, &link_));
        ASSERT_NE(editor_, nullptr);
        ASSERT_NE(editor_->GetStructure(), nullptr);
    }
    void TearDown() override {
        editor_.reset();
        EditedStyles::TearDown();
    }
    // A style whose face is a solid colour and whose shadow has the softness.
    uint32_t Solid(LDLayout layout, PackedColour colour, double softness) {
        StyleRecord record = Initial();
        record.face.solidColour = colour;
        record.shadow.softness = softness;
        return WriteStyleToDocument(layout, record, 0);
    }
    Lumaret::Structure* FaceSolid() {
        return At(editor_->GetStructure(), {"face", "shader", "colouring", "solid colour", "all"});
    }
    Lumaret::Structure* Shadow() { return At(editor_->GetStructure(), {"shadow"}); }
    // What a style keeps through the panel values (colours as reals, the distort in its polar form):
    // the record passed through the values once, with the face colour the test wrote and the other
    // colourings derived from it, as the reader derives them.
    static StyleRecord ThroughValues(StyleRecord record, PackedColour face) {
        StyleValueRecord values;
        bool modified = false;
        EXPECT_TRUE(BuildStyleValueRecord(nullptr, &modified, false, true, &values));
        LoadStyleValues(record, &values);
        StoreStyleValues(values, &record);
        record.face.solidColour = face;
        DeriveColourings(&record.face);
        return record;
    }
    // The face colour written as a panel writes it: opaque green.
    void WriteGreen() {
        Lumaret::Structure* const solid = FaceSolid();
        ASSERT_EQ(solid->SetReal("red", 0.0), 0);
        ASSERT_EQ(solid->SetReal("green", 1.0), 0);
        ASSERT_EQ(solid->SetReal("blue", 0.0), 0);
        EXPECT_TRUE(editor_->IsModified());
    }

    std::unique_ptr<PolyStyleEditor> editor_;
};

TEST_F(PolyStyleEditorTest, FacesDifferingInColourMergeMixedAndTakeTheWrittenColour) {
    const uint32_t one = Solid(doc_, kRed, 10.0);
    const uint32_t two = Solid(doc_, kBlue, 20.0);
    editor_->Reset();
    ASSERT_TRUE(editor_->Merge(doc_, one));
    ASSERT_TRUE(editor_->Merge(doc_, two));
    EXPECT_FALSE(editor_->IsModified());
    double value = -1.0;
    EXPECT_EQ(FaceSolid()->GetReal("red", &value), 120);
    EXPECT_EQ(FaceSolid()->GetReal("blue", &value), 120);
    EXPECT_EQ(FaceSolid()->GetReal("green", &value), 0);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(FaceSolid()->GetReal("alpha", &value), 0);
    EXPECT_EQ(value, 1.0);
    int32_t code = -1;
    EXPECT_EQ(
        editor_tests::ReadName(At(editor_->GetStructure(), {"face", "shader", "colouring"}), "type", &code),
        "solid colour");
    bool on = false;
    EXPECT_EQ(At(editor_->GetStructure(), {"face", "shader"})->GetBoolean("on", &on), 0);
    EXPECT_EQ(Shadow()->GetReal("softness", &value), 120) << "the shadows differ too";

    WriteGreen();
    const StyleRecord before[2] = {Read(one), Read(two)};
    ASSERT_TRUE(editor_->Apply(doc_, one, one));
    ASSERT_TRUE(editor_->Apply(doc_, two, two));
    const uint32_t ids[2] = {one, two};
    for (int i = 0; i < 2; ++i) {
        const StyleRecord after = Read(ids[i]);
        EXPECT_EQ(after.face.solidColour, kGreen);
        EXPECT_EQ(after.shadow.softness, before[i].shadow.softness);
        EXPECT_EQ(after, ThroughValues(before[i], kGreen))
            << "style " << i << " keeps all but its face colour";
    }
}

TEST_F(PolyStyleEditorTest, ApplyOfNothingToItselfWritesNothing) {
    const uint32_t one = Solid(doc_, kRed, 10.0);
    editor_->Reset();
    ASSERT_TRUE(editor_->Merge(doc_, one));
    TakeStyleChanges();
    EXPECT_TRUE(editor_->Apply(doc_, one, one));
    EXPECT_EQ(TakeStyleChanges(), 0);
}

TEST_F(PolyStyleEditorTest, NewTargetIsACopyWithTheChanges) {
    const uint32_t one = Solid(doc_, kRed, 10.0);
    editor_->Reset();
    ASSERT_TRUE(editor_->Merge(doc_, one));
    WriteGreen();
    const uint32_t target = 9000;
    ASSERT_EQ(LDStyleExists(doc_, target), 0);
    ASSERT_TRUE(editor_->Apply(doc_, target, one));
    ASSERT_NE(LDStyleExists(doc_, target), 0);
    const StyleRecord source = Read(one);
    EXPECT_EQ(source.face.solidColour, kRed) << "the source stays";
    EXPECT_EQ(Read(target), ThroughValues(source, kGreen));
}

TEST_F(PolyStyleEditorTest, AfterResetEveryKeyWithARecordReadsNothing) {
    const uint32_t one = Solid(doc_, kRed, 10.0);
    editor_->Reset();
    ASSERT_TRUE(editor_->Merge(doc_, one));
    editor_->Reset();
    EXPECT_FALSE(editor_->IsModified());
    double value = -1.0;
    EXPECT_EQ(Shadow()->GetReal("softness", &value), 150);
    EXPECT_EQ(FaceSolid()->GetReal("red", &value), 150);
    int32_t count = -1;
    EXPECT_EQ(editor_->GetStructure()->GetInteger("inner embellishment count", &count), 150);
    EXPECT_EQ(editor_->GetStructure()->GetInteger("style ref", &count), 150);
    // A merge of style 0 is refused and leaves them so.
    EXPECT_FALSE(editor_->Merge(doc_, 0));
    EXPECT_EQ(Shadow()->GetReal("softness", &value), 150);
    ASSERT_TRUE(editor_->Merge(doc_, one));
    EXPECT_EQ(Shadow()->GetReal("softness", &value), 0);
    EXPECT_EQ(value, 10.0);
    EXPECT_EQ(editor_->GetStructure()->GetInteger("style ref", &count), 0);
    EXPECT_EQ(uint32_t(count), one);
}

// The apply starts from the default style; the values every merged style agreed on come back with it.
TEST_F(PolyStyleEditorTest, SourceDeletedBeforeTheApplyIsTheDefaultStyle) {
    const uint32_t one = Solid(doc_, kRed, 10.0);
    const StyleRecord merged = Read(one);
    editor_->Reset();
    ASSERT_TRUE(editor_->Merge(doc_, one));
    WriteGreen();
    ASSERT_EQ(LDRetainStyle(doc_, one, 0), 1);
    ASSERT_EQ(LDReleaseStyle(doc_, one, 0), 1) << "the last use gone, the style is deleted";
    ASSERT_EQ(LDStyleExists(doc_, one), 0);
    ASSERT_TRUE(editor_->Apply(doc_, one, one));
    EXPECT_EQ(Read(one), ThroughValues(merged, kGreen));
}

TEST_F(PolyStyleEditorTest, WithoutStyleDataNothingIsMergedOrApplied) {
    const uint32_t one = Solid(doc_, kRed, 10.0);
    PolyStyleEditorImpl bare(&state_, &link_, false);
    EXPECT_TRUE(bare.IsModified());
    EXPECT_EQ(bare.GetStructure(), nullptr);
    bare.Reset();
    EXPECT_FALSE(bare.Merge(doc_, one));
    EXPECT_FALSE(bare.Apply(doc_, one, one));
    uint32_t id = one;
    EXPECT_TRUE(bare.ApplyStyleId(id));
    EXPECT_EQ(id, one);
    EXPECT_FALSE(bare.ReservedQuery());
}

// The file name compares and copies all of its 512 units, and an applied name ends in 0.
TEST(StyleChanges, TextureFileNameOverItsFullLength) {
    StyleValueRecord editor;
    StyleValueRecord a;
    StyleValueRecord b;
    bool modified = false;
    for (StyleValueRecord* record : {&editor, &a, &b})
        ASSERT_TRUE(BuildStyleValueRecord(nullptr, &modified, true, true, record));
    for (char16_t& unit : a.face.texture.fileName) unit = u'a';
    std::copy(std::begin(a.face.texture.fileName), std::end(a.face.texture.fileName),
              b.face.texture.fileName);
    b.face.texture.fileName[kTextureNameUnits - 1] = u'b';
    MergeStyleChanges(&editor, a);
    EXPECT_EQ(editor.face.texture.fileNameChange.state, Absolute);
    MergeStyleChanges(&editor, b);
    EXPECT_EQ(editor.face.texture.fileNameChange.state, Relative) << "the last unit differs";
    // Mixed names are left as they are; a written name reaches every unit but the last.
    ApplyStyleChanges(editor, &b);
    EXPECT_EQ(b.face.texture.fileName[kTextureNameUnits - 1], u'b');
    editor.face.texture.fileNameChange.state = Absolute;
    for (char16_t& unit : editor.face.texture.fileName) unit = u'z';
    ApplyStyleChanges(editor, &b);
    EXPECT_EQ(b.face.texture.fileName[0], u'z');
    EXPECT_EQ(b.face.texture.fileName[kTextureNameUnits - 2], u'z');
    EXPECT_EQ(b.face.texture.fileName[kTextureNameUnits - 1], u'\0');
}

// "style ref" written marks the item's flag only where it changed it; the distort's flags follow the
// editor's.
TEST(StyleChanges, StyleRefAndDistortFlags) {
    StyleValueRecord editor;
    StyleValueRecord item;
    bool modified = false;
    ASSERT_TRUE(BuildStyleValueRecord(nullptr, &modified, true, true, &editor));
    ASSERT_TRUE(BuildStyleValueRecord(nullptr, &modified, true, true, &item));
    item.styleRef = 5;
    MergeStyleChanges(&editor, item);
    editor.distort.cartesianWritten = 1;
    ApplyStyleChanges(editor, &item);
    EXPECT_EQ(item.styleRefWritten, 0);
    EXPECT_EQ(item.distort.cartesianWritten, 1);
    EXPECT_EQ(item.distort.polarWritten, 0);
    editor.styleRef = 12;
    ApplyStyleChanges(editor, &item);
    EXPECT_EQ(item.styleRef, 12);
    EXPECT_EQ(item.styleRefWritten, 1);
    uint32_t id = 5;
    // The editor's record applied to a style id.
    static_cast<void>(ApplyChangeUnsigned(editor.styleRefChange, &id, uint32_t(editor.styleRef)));
    EXPECT_EQ(id, 12u);
}

// What the user sees: two rectangles of a red and a blue style, both merged, the face colour written
// green and applied; the renderer's raw B, G, R, A pixels, read by ImageMagick at each centre, are green.
TEST_F(PolyStyleEditorTest, BothRectanglesArePaintedInTheWrittenColour) {
    LayoutRecInterface* const layout = CreateLayoutRec(160, 90, 1.0, 0);
    ASSERT_NE(layout, nullptr);
    LDLayout rec = layout->GetLayoutRec();
    const uint32_t one = Solid(rec, kRed, 0.0);
    const uint32_t two = Solid(rec, kBlue, 0.0);
    const uint16_t left = layout_tests::AddRectangle(rec, 10, 30, 40, 30);
    const uint16_t right = layout_tests::AddRectangle(rec, 100, 30, 40, 30);
    ASSERT_NE(LDSetGraphicStyle(rec, left, one), 0);
    ASSERT_NE(LDSetGraphicStyle(rec, right, two), 0);
    editor_->Reset();
    ASSERT_TRUE(editor_->Merge(rec, one));
    ASSERT_TRUE(editor_->Merge(rec, two));
    WriteGreen();
    ASSERT_TRUE(editor_->Apply(rec, one, one));
    ASSERT_TRUE(editor_->Apply(rec, two, two));
    layout_tests::TestImage image(160, 90);
    LayoutRecRenderer renderer;
    ASSERT_EQ(renderer.Render(layout, &image), 0);
    layout->Release();

    layout_xml_testing::ToolFolder folder("poly-style");
    const std::string raw = (folder.Path() / "title.bgra").string();
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.pixels.data()), std::streamsize(image.pixels.size()));
    for (const auto& [x, y] : {std::pair{30, 45}, std::pair{120, 45}}) {
        int status = 0;
        const std::string pixel = layout_xml_testing::RunTool(
            "convert -size 160x90 -depth 8 bgra:'" + raw + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                std::to_string(y) + "}]' info: 2>&1",
            status);
        ASSERT_EQ(status, 0) << "ImageMagick (imagemagick) must be installed: " << pixel;
        EXPECT_EQ(pixel, "srgba(0,255,0,1)") << x << ", " << y;
    }
}

} // namespace
} // namespace style_tests
