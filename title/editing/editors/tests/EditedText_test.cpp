// What the user sees of edits made through the editors: a line "HHHH" in DejaVu Sans drawn by the
// document's renderer as raw BGRA, its ink box measured by ImageMagick before and after a change of
// "size", of "ratio" and of the object's "x".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "title/editing/editors/PlacementEditors.h"
#include "title/editing/editors/TypeEditors.h"
#include "title/layers/ulvane/LayerRecords.h"
#include "title/layers/ulvane/Ulvane.h"

namespace {

using namespace Lumaret::Implementation;
using editor_tests::ChildStructure;
using editor_tests::ReadReal;

// Width, height and top left corner in pixels, in the order in which ImageMagick prints them.
struct InkBox {
    int w = 0, h = 0, x = 0, y = 0;
};

// Draws real text, changes it through an editor and draws it again, so a test compares pictures
// and not stored numbers. It is also the layout provider that the placement structures are given.
class EditedText : public editor_tests::StartedEditors, public LayoutProvider {
protected:
    static constexpr int32_t kWidth = 480, kHeight = 240;

    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = std::filesystem::temp_directory_path() / ("title-edited-text-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        doc_ = LDCreateLayoutSized(kWidth, kHeight, 1.0);
        ASSERT_NE(doc_, nullptr);
        description_ = LDCreateTextDescription(doc_, 0);
        TypeSpec spec = LoadDefaultTypeSpec();
        spec.height = 20.0;
        spec.width = 20.0;
        const std::u16string face = u"DejaVu Sans";
        std::copy(face.begin(), face.end(), spec.font.fontName.begin());
        std::copy(face.begin(), face.end(), spec.font.familyName.begin());
        ASSERT_TRUE(WriteTypeSpec(doc_, description_, spec));
        // Typed text takes the layout's default description.
        ASSERT_NE(LDSetDefaultTextDescription(doc_, description_), 0);
        object_ = LDCreateObject(doc_, 0, 40, 60, 100);
        restrel::ChainProperty box{};
        box.version = restrel::kChainPropertyVersion;
        const int32_t chain = LDGetChainKey(doc_, object_);
        ASSERT_NE(LDGetChainProperties(doc_, chain, &box), 0);
        // The properties were read first, so the fields not set here keep their values. The box
        // leaves ample room for four letters at twice their size, so that the line can grow
        // without breaking.
        box.Position[0] = 40;
        box.Position[1] = 60;
        box.Size[0] = 400;
        box.Size[1] = 120;
        box.boxGiven = 1;
        ASSERT_NE(LDSetChainProperties(doc_, chain, &box), 0);
        restrel::TextCaret caret{object_, 0, 0, 0};
        const std::u16string text = u"HHHH";
        ASSERT_NE(LDInsertText(doc_, &caret, text.data(), uint32_t(text.size()), 0), 0);
        // The tests edit this one description. If the characters used another, an edit would leave
        // the picture unchanged, so this is settled before a test begins.
        std::vector<uint32_t> descriptions(text.size(), 0);
        ASSERT_EQ(LDGetCharStyles(doc_, uint32_t(LDGetChainKey(doc_, object_)), 0, int32_t(text.size()),
                                  nullptr, descriptions.data(), nullptr),
                  int32_t(text.size()));
        ASSERT_EQ(descriptions, std::vector<uint32_t>(text.size(), description_));
    }
    void TearDown() override {
        LDDestroyLayout(doc_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    LDLayout CurrentLayout() override { return doc_; }

    // The layout drawn at zoom 1 and the ink box ImageMagick finds in its alpha.
    InkBox Ink(const std::string& name) {
        PLLayer layer = PLCreateLayer(kWidth, kHeight);
        EXPECT_NE(layer, nullptr);
        EXPECT_EQ(LDRenderLayoutRect(doc_, 0, 0, kWidth, kHeight, 2, layer), 1);
        // Filled with zeros, so if the layer cannot be opened the picture is fully transparent and
        // holds no ink.
        std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
        LayerAccess access;
        if (PLBeginLayerAccess(&access, layer)) {
            // Copied row by row because the layer's stride need not be the 480 × 4 = 1920 bytes of
            // a packed row.
            for (int32_t y = 0; y < kHeight; ++y)
                std::memcpy(&bytes[size_t(y) * kWidth * 4], access.address + ptrdiff_t(y) * access.stride,
                            size_t(kWidth) * 4);
            PLEndLayerAccess(&access);
        }
        PLReleaseLayer(layer);
        const std::filesystem::path raw = folder_ / (name + ".bgra");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the tool reads it.
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Raw pixels carry no header, so size and depth are given. Extracting alpha and cutting it
        // at 50% leaves faint edge pixels out, and '%@' prints the box of what remains, for
        // example 60x15+41+70. Error output is joined in so that a failed check can show it.
        const std::string command = "convert -size " + std::to_string(kWidth) + "x" +
                                    std::to_string(kHeight) + " -depth 8 bgra:" + raw.string() +
                                    " -alpha extract -threshold 50% -format '%@' info: 2>&1";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
            pclose(pipe);
        }
        InkBox box;
        // Four numbers must be read; an error message in place of the box fails here and is
        // printed.
        EXPECT_EQ(std::sscanf(text.c_str(), "%dx%d+%d+%d", &box.w, &box.h, &box.x, &box.y), 4)
            << "ImageMagick's convert (imagemagick) is needed; it answered: " << text;
        return box;
    }
    // The target is set before the refresh, which loads the values of that description. The caller
    // owns the editor.
    std::unique_ptr<TextSpecEditor> TypeEditor() {
        std::unique_ptr<TextSpecEditor> editor(CreateTextSpecHeavy(&state_, &link_));
        EXPECT_NE(editor, nullptr);
        editor->SetTextDescription(description_);
        EXPECT_TRUE(editor->Refresh(doc_));
        return editor;
    }

    std::filesystem::path folder_;
    LDLayout doc_ = nullptr;
    uint32_t description_ = 0;
    uint16_t object_ = 0;
    editor_tests::TestState state_;
    editor_tests::TestReportLink link_;
};

TEST_F(EditedText, SizeDoublesBothSides) {
    const InkBox before = Ink("before");
    // An empty picture would pass the doubling checks below, since twice 0 is 0, so some ink is
    // required first.
    ASSERT_GT(before.w, 20) << "the line is drawn";
    auto editor = TypeEditor();
    ASSERT_EQ(editor->GetStructure()->SetReal("size", 40.0), 0);
    ASSERT_TRUE(editor->Commit(doc_));
    const InkBox after = Ink("after");
    // Both boxes are whole pixels, and doubling the first also doubles its rounding, hence a
    // tolerance of 2.
    EXPECT_NEAR(after.w, 2 * before.w, 2) << before.w << " to " << after.w;
    EXPECT_NEAR(after.h, 2 * before.h, 2) << before.h << " to " << after.h;
}

TEST_F(EditedText, RatioDoublesOnlyTheWidth) {
    const InkBox before = Ink("before");
    auto editor = TypeEditor();
    // The present ratio is read and doubled, so the test does not depend on the scale in which the
    // key is expressed.
    const double ratio = ReadReal(editor->GetStructure(), "ratio").value;
    ASSERT_EQ(editor->GetStructure()->SetReal("ratio", 2.0 * ratio), 0);
    ASSERT_TRUE(editor->Commit(doc_));
    const InkBox after = Ink("after");
    EXPECT_NEAR(after.w, 2 * before.w, 2) << before.w << " to " << after.w;
    EXPECT_NEAR(after.h, before.h, 2);
}

// Adding 30 to the x that was read makes the move relative, so the ink's left edge must shift by
// 30 pixels at zoom 1. Top and width stay, which shows that the line was moved and not laid out
// anew.
TEST_F(EditedText, PlacementMovesTheLine) {
    const InkBox before = Ink("before");
    PlacementStructures placement(&state_, &link_);
    placement.AddObject(object_);
    placement.PushObjects();
    placement.Invalidate(this);
    Lumaret::Structure* const position = ChildStructure(placement.GetStructure(), "position");
    ASSERT_EQ(position->SetReal("x", ReadReal(position, "x").value + 30.0), 0);
    ASSERT_TRUE(placement.Commit(doc_));
    const InkBox after = Ink("after");
    EXPECT_NEAR(after.x - before.x, 30, 2);
    EXPECT_NEAR(after.y, before.y, 2);
    EXPECT_NEAR(after.w, before.w, 2);
}

} // namespace
