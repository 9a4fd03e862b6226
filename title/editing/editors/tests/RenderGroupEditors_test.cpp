// The render group, logo and action areas editors: merged opacities and their limits, one file
// reference for all logos, safe areas in percent, and what the user gets: the rendered group's alpha
// and the saved layout's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "title/editing/editors/RenderGroupEditors.h"
#include "title/editing/editors/TextObjectEditors.h"
#include "title/editing/editors/tests/EditorTesting.h"
#include "title/framework/DataBlocks.h"
#include "title/layout/LayoutFactory.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutRenderer.h"
#include "title/layout/tests/LayoutTesting.h"

namespace render_group_tests {

using namespace editor_tests;
using Lumaret::Implementation::ActionAreasEditorImpl;
using Lumaret::Implementation::LogoEditorImpl;
using Lumaret::Implementation::RenderGroupEditorImpl;

// Only the wide-string write interface takes this text, hence the cast. The key's own code comes
// back, so a caller can tell a taken write, 0, from a refused one.
int32_t WriteFilename(Lumaret::Structure* structure, const std::u16string& text) {
    return static_cast<Lumaret::KeyAccess::Write::WString*>(structure)->Set("filename", text.c_str());
}
// The buffer starts zeroed, so a read that fails without writing yields an empty string, and only
// the code tells that apart from a file name that is really empty. Callers check the code for this
// reason: 120 for logos that differ, 0 for an answer that counts.
std::u16string Filename(Lumaret::Structure* structure, int32_t* code) {
    char16_t buffer[1024] = {};
    *code = static_cast<Lumaret::KeyAccess::Read::WString*>(structure)->Get("filename", buffer, 1024);
    return buffer;
}

// Gives each test a layout of its own, so the counts of groups, logos and file references start
// from nothing. The helpers read straight from the layout and not through an editor, which keeps
// the checks independent of the code under test.
class Groups : public StartedEditors {
protected:
    void SetUp() override {
        layout = LDCreateLayoutSized(720, 486, 1.0);
        // A fatal failure here keeps the test body from running on a null layout.
        ASSERT_NE(layout, nullptr);
    }
    void TearDown() override { LDDestroyLayout(layout); }
    // The render group of a new rectangle, at the opacity.
    uint32_t Group(double opacity) {
        // The count moves each rectangle on by 60, to 50, 110, 170 and so on, so that groups made
        // in one test come from objects at different places.
        const uint16_t id = LDCreateObject(layout, 0, 50 + 60.0 * made++, 50, 1);
        const uint32_t group = LDGetObjectGroup(layout, id);
        EXPECT_NE(group, 0u);
        restrel::GroupPropertiesData properties{2, 0, opacity};
        EXPECT_NE(LDSetGroupProperties(layout, group, &properties), 0);
        return group;
    }
    double Opacity(uint32_t group) {
        // The opacity starts at -1, outside the unit interval, so a read that fills in nothing
        // cannot pass for a real one. EXPECT is used because ASSERT cannot stand in a function
        // that returns a value.
        restrel::GroupPropertiesData properties{2, 0, -1.0};
        EXPECT_NE(LDGetGroupProperties(layout, group, &properties), 0);
        return properties.opacity;
    }
    // The logo of a new logo graphic, with a file reference of the path when one is given.
    uint32_t Logo(const std::u16string& path) {
        // An empty path leaves the new logo as the layout made it, which is how a test gets a logo
        // without a file.
        const uint32_t logo = LDCreateLogo(layout);
        EXPECT_NE(logo, 0u);
        if (!path.empty()) {
            restrel::LogoData record{};
            record.version = 2;
            // The record is read before it is written back, so only the file reference changes and
            // the logo's other fields keep what the layout gave them.
            EXPECT_NE(LDGetLogo(layout, logo, &record), 0);
            record.fileReference = LDAddLogoFileReference(layout, path.c_str());
            EXPECT_NE(LDSetLogo(layout, logo, &record), 0);
        }
        return logo;
    }
    restrel::LogoData LogoRecord(uint32_t logo) {
        restrel::LogoData record{};
        record.version = 2;
        EXPECT_NE(LDGetLogo(layout, logo, &record), 0);
        return record;
    }
    // The layout's file references (a path of at least its terminator each).
    int FileReferences() {
        int count = 0;
        LDIterator* const walk = LDBeginFileReferences(layout);
        // Asking for the path with no buffer yields just its length, and a length of 0 or less
        // ends the walk. The limit of 100 stops the loop should the iterator never report its end,
        // and the count then fails the test instead of hanging it.
        for (; LDGetFileReferencePath(walk, nullptr, 0) > 0 && count < 100; LDNextFileReference(walk))
            ++count;
        LDEndFileReferences(walk);
        return count;
    }

    TestState state;
    TestReportLink link;
    LDLayout layout = nullptr;
    // Rectangles made so far by Group, which sets where the next one goes.
    int made = 0;
};

TEST_F(Groups, MixedOpacitiesTakeAWrittenValueAndHoldToTheirLimits) {
    RenderGroupEditorImpl editor(&state, &link);
    Lumaret::Structure* structure = editor.GetStructure();
    int32_t type = 0;
    EXPECT_TRUE(structure->GetStructureType(&type));
    EXPECT_EQ(type, 67826);
    const uint32_t a = Group(0.5), b = Group(0.75);
    // The two opacities differ, 0.5 and 0.75, so after the refresh the key has no single value and
    // answers 120.
    editor.SetTargets({a, b});
    ASSERT_TRUE(editor.Refresh(layout));
    EXPECT_EQ(ReadReal(structure, "opacity").code, 120);
    bool punch = true;
    // The groups differ only in opacity. A key on which they agree must still read, with code 0,
    // beside the mixed one.
    EXPECT_EQ(structure->GetBoolean("punch thru", &punch), 0);
    EXPECT_FALSE(punch);
    // An absolute write settles the mixed key: both groups take 0.6, whatever they held before.
    ASSERT_EQ(structure->SetReal("opacity", 0.6), 0);
    ASSERT_TRUE(editor.Commit(layout));
    EXPECT_EQ(Opacity(a), 0.6);
    EXPECT_EQ(Opacity(b), 0.6);
    // The value over the limit is accepted with code 0 and cut to 1.0, not refused. No refresh
    // comes between the commits, so the editor must stay usable after the first one.
    ASSERT_EQ(structure->SetReal("opacity", 1.5), 0);
    EXPECT_EQ(ReadReal(structure, "opacity").value, 1.0) << "a write is held to the unit interval";
    ASSERT_TRUE(editor.Commit(layout));
    EXPECT_EQ(Opacity(a), 1.0);
    // A relative change past the limit ends at the limit for each group.
    const uint32_t c = Group(0.5), d = Group(0.75);
    editor.SetTargets({c, d});
    ASSERT_TRUE(editor.Refresh(layout));
    // The addition applies to each group's own opacity: 0.5 + 0.5 reaches 1.0 exactly, while 0.75
    // + 0.5 would be 1.25 and has to be cut. The second group is the one that shows the limit is
    // applied after the sum.
    ASSERT_EQ(structure->AddReal("opacity", 0.5), 0);
    ASSERT_TRUE(editor.Commit(layout));
    EXPECT_EQ(Opacity(c), 1.0);
    EXPECT_EQ(Opacity(d), 1.0);
    // Without a layout the commit answers false instead of reaching through the null handle.
    EXPECT_FALSE(editor.Commit(nullptr));
}

TEST_F(Groups, TwoLogosShareOneAddedFileReference) {
    LogoEditorImpl editor(&state, &link);
    Lumaret::Structure* structure = editor.GetStructure();
    const uint32_t a = Logo(u"/media/one.png"), b = Logo(u"/media/two.png");
    ASSERT_EQ(FileReferences(), 2);
    // The 0 between the ids names no logo. Refresh and commit must pass over it and still succeed
    // for the two real ones.
    editor.SetTargets({a, 0, b});
    ASSERT_TRUE(editor.Refresh(layout));
    int32_t code = -1;
    // Only the code matters here: the paths differ, so there is no common name to compare.
    Filename(structure, &code);
    EXPECT_EQ(code, 120);
    ASSERT_EQ(WriteFilename(structure, u"/media/three.png"), 0);
    ASSERT_TRUE(editor.Commit(layout));
    // The two old references stay although no logo uses them now, so 2 + 1 gives 3. Adding the
    // path once per logo would give 4.
    EXPECT_EQ(FileReferences(), 3) << "added once";
    EXPECT_EQ(LogoRecord(a).fileReference, LogoRecord(b).fileReference);
    // The second refresh reloads the editor from the layout, so the name read next is the stored
    // one and not what the write left in the editor.
    ASSERT_TRUE(editor.Refresh(layout));
    EXPECT_EQ(Filename(structure, &code), u"/media/three.png");
    EXPECT_EQ(code, 0);
}

TEST_F(Groups, ALogoWithoutAFileShowsNoneAndKeepsIt) {
    LogoEditorImpl editor(&state, &link);
    Lumaret::Structure* structure = editor.GetStructure();
    const uint32_t logo = Logo(u"");
    editor.SetTargets({logo});
    ASSERT_TRUE(editor.Refresh(layout));
    int32_t code = -1;
    // A missing file is a plain answer, an empty name with code 0, and not a mixed or failed read.
    EXPECT_EQ(Filename(structure, &code), u"");
    EXPECT_EQ(code, 0);
    // Another key is written so that the commit has something to do. The file name was not
    // touched, so the commit must not turn the empty name into a file reference. The negative mix
    // also has to arrive unchanged.
    ASSERT_EQ(structure->SetReal("texture mix", -0.5), 0);
    ASSERT_TRUE(editor.Commit(layout));
    EXPECT_EQ(LogoRecord(logo).fileReference, 0u);
    EXPECT_EQ(LogoRecord(logo).mixToShader, -0.5);
    EXPECT_EQ(FileReferences(), 0);
}

TEST_F(Groups, SafeAreasInPercentOfTheFrame) {
    // One frame size with the areas a new layout of that size is expected to have.
    struct Case {
        double width, height;
        std::vector<double> title, action; // left, top, right, bottom
    };
    // The defaults depend on the frame. The larger one has different margins for the two areas,
    // the smaller one 10 percent on every side for both, so an editor with fixed percentages would
    // fail one of the cases.
    const std::vector<Case> cases = {
        {1920, 1080, {10, 5, 90, 95}, {3.5, 3.5, 96.5, 96.5}},
        {720, 486, {10, 10, 90, 90}, {10, 10, 90, 90}},
    };
    for (const Case& c : cases) {
        LDLayout framed = LDCreateLayoutSized(c.width, c.height, 1.0);
        ActionAreasEditorImpl editor(&state, &link);
        // No targets are set, because the areas belong to the layout itself.
        ASSERT_TRUE(editor.Refresh(framed));
        Lumaret::Structure* title = nullptr;
        Lumaret::Structure* action = nullptr;
        auto* const keys = static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(editor.GetStructure());
        ASSERT_EQ(keys->GetStructure("safe title area", &title), 0);
        ASSERT_EQ(keys->GetStructure("safe action area", &action), 0);
        int32_t type = 0;
        EXPECT_TRUE(title->GetStructureType(&type));
        EXPECT_EQ(type, 11);
        const char* const sides[] = {"left", "top", "right", "bottom"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(ReadReal(title, sides[i]).value, c.title[size_t(i)], 1e-9) << c.width << sides[i];
            EXPECT_NEAR(ReadReal(action, sides[i]).value, c.action[size_t(i)], 1e-9) << c.width << sides[i];
        }
        // The key is in percent and the layout holds fractions, so 12 must arrive as 0.12. The
        // right side was not written and must keep its value, 90 / 100 = 0.9, when the area is
        // stored again.
        ASSERT_EQ(title->SetReal("left", 12.0), 0);
        ASSERT_TRUE(editor.Commit(framed));
        double area[4] = {};
        LDGetSafeTitleArea(framed, area);
        EXPECT_DOUBLE_EQ(area[0], 0.12);
        EXPECT_NEAR(area[2], c.title[2] / 100, 1e-12);
        // The two structures fetched by key are given back here, before the layout goes. The
        // editor is destroyed later still, at the end of the loop body, so its destructor may need
        // nothing from the layout.
        title->Release();
        action->Release();
        LDDestroyLayout(framed);
    }
}

// ---- what the user gets ----

class UserSees : public StartedEditors {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        folder =
            std::filesystem::temp_directory_path() / ("render-group-editors-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    TestState state;
    TestReportLink link;
    std::filesystem::path folder;
};

TEST_F(UserSees, AGroupAtHalfOpacityRendersAtHalfAlpha) {
    Lumaret::Implementation::LayoutRecInterface* rec =
        Lumaret::Implementation::CreateLayoutRec(64, 48, 1.0, 0);
    ASSERT_NE(rec, nullptr);
    LDLayout layout = rec->GetLayoutRec();
    const uint16_t id = layout_tests::AddRectangle(layout, 10, 10, 30, 20);
    ASSERT_NE(id, 0);
    Lumaret::Implementation::LayoutRecRenderer renderer;
    // Renders the layout as it is at the time of the call, so the same lambda serves before and
    // after the edit. The raw pixels are given to ImageMagick, which has to be told size, depth
    // and channel order since the file has no header, and which prints the largest alpha on a
    // scale from 0 to 1.
    const auto alphaMaximum = [&](const char* name) {
        layout_tests::TestImage image(64, 48);
        EXPECT_EQ(renderer.Render(rec, &image), 0);
        const std::string raw = (folder / name).string();
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the command reads it.
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.pixels.data()), std::streamsize(image.pixels.size()));
        return std::stod(CommandOutput("convert -size 64x48 -depth 8 bgra:" + raw +
                                       " -alpha extract -format '%[fx:maxima]' info:"));
    };
    // The first rendering sets the baseline: without it, a rectangle that was half transparent
    // from the start would pass the second check.
    EXPECT_NEAR(alphaMaximum("opaque.bgra"), 1.0, 1.0 / 255) << "the rectangle is opaque";
    RenderGroupEditorImpl editor(rec, &link);
    editor.SetTargets({LDGetObjectGroup(layout, id)});
    ASSERT_TRUE(editor.Refresh(layout));
    ASSERT_EQ(editor.GetStructure()->SetReal("opacity", 0.5), 0);
    ASSERT_TRUE(editor.Commit(layout));
    // Half of 255 is 127.5, which eight bits cannot hold. Both neighbours, 127 and 128, lie within
    // the tolerance of one step.
    EXPECT_NEAR(alphaMaximum("half.bgra"), 0.5, 1.0 / 255);
    rec->Release();
}

TEST_F(UserSees, WrittenContentsAreTheSavedLayoutsText) {
    Lumaret::Implementation::LayoutRecFactory factory;
    Lumaret::Layout* still = nullptr;
    ASSERT_EQ(factory.CreateStill(&still, 320, 240, 1.0), 0);
    // The handle for the LD calls is reached through the implementation interface, which the
    // public layout type does not offer.
    auto* const owner = dynamic_cast<Lumaret::Implementation::HasLayoutRec*>(still);
    ASSERT_NE(owner, nullptr);
    LDLayout layout = owner->GetLayoutRec();
    const uint16_t id = LDCreateObject(layout, 0, 40, 40, 200);
    restrel::TextCaret caret{id, 0, 0, 0};
    ASSERT_NE(LDInsertText(layout, &caret, u"old", 3, 0), 0);
    {
        // The inner block ends the editor's life before the layout is exported and released.
        Lumaret::Implementation::TextObjectPropertiesEditorImpl editor(owner, &link);
        editor.SetTargets({id});
        ASSERT_TRUE(editor.Refresh(layout));
        ASSERT_EQ(static_cast<Lumaret::KeyAccess::Write::WString*>(editor.GetStructure())
                      ->Set("contents", u"Fresh"),
                  0);
        ASSERT_TRUE(editor.Commit(layout));
    }
    uint32_t size = 0;
    // The size is asked for first because the block is allocated once, at that size, before the
    // export fills it.
    ASSERT_EQ(factory.GetExportSize(still, &size), 0);
    auto* const block = new HeapDataBlock(size);
    ASSERT_EQ(factory.Export(still, block), 0);
    std::vector<char> bytes(block->GetSize());
    block->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    block->Release();
    still->Release();
    const std::string file = (folder / "saved.xml").string();
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    // The XPath string() function takes the first matching node, so the text "old" left in place,
    // or left ahead of the new text, would fail here.
    EXPECT_EQ(SavedLayoutQuery(file, "string(//TRString)"), "Fresh");
}

} // namespace render_group_tests
