// The background editor over a document layout: the shader, on flag and painting range it shows after
// a refresh, and what a commit writes to the shader and to the background record.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "title/editing/ShaderExchange.h"
#include "title/editing/editors/BackgroundEditor.h"
#include "title/editing/editors/tests/EditorTesting.h"

namespace {

using namespace editor_tests;
using Lumaret::Implementation::BackgroundImpl;

// Reads the record from the document on each call, so a test sees what a commit stored and not
// what the editor holds. A failed read is reported, but the record is still returned.
restrel::BackgroundData Background(LDLayout layout) {
    restrel::BackgroundData record{4, 0, 0, 0};
    EXPECT_EQ(LDGetBackground(layout, &record), 1);
    return record;
}

// The solid colour of a document shader, as the editors read it.
Lumaret::Implementation::PackedColour SolidColour(LDLayout layout, uint32_t shader) {
    Lumaret::Implementation::ShaderData data;
    Lumaret::Implementation::ShaderDataDefaults(&data);
    Lumaret::Implementation::LoadShader(&data, layout, shader);
    // The colour is taken from the solid colour field, so the kind is checked first; with another
    // kind that field would not say what the shader paints.
    EXPECT_EQ(data.kind, Lumaret::Implementation::kSolidColour);
    return data.solidColour;
}

// Each test gets its own layout and an editor built on the fixture's state and link. Nothing is
// refreshed here: a test first puts the document into the wanted condition, then refreshes.
class BackgroundEditing : public StartedEditors {
protected:
    void SetUp() override {
        layout = LDCreateLayoutSized(720, 486, 1.0);
        ASSERT_NE(layout, nullptr);
        editor = std::make_unique<BackgroundImpl>(&state, &link);
        structure = editor->GetStructure();
        ASSERT_NE(structure, nullptr);
    }
    void TearDown() override {
        // The editor goes first, while the layout and the state and link it was given still exist.
        editor.reset();
        LDDestroyLayout(layout);
    }
    Lumaret::Structure* SolidColourAll() {
        Lumaret::Structure* at = structure;
        // Each key is looked up in the structure the previous key gave, so the order of the keys
        // is the path itself.
        for (const char* key : {"shader", "colouring", "solid colour", "all"}) at = ChildStructure(at, key);
        return at;
    }
    // The background shown with a shader of the colour, on and range in the document.
    uint32_t DocumentBackground(int32_t on, uint32_t range) {
        // Goes past the editor: shader and record are written straight to the document, and the
        // refresh then makes the editor show them. The returned id lets a test check whether a
        // commit kept the shader or replaced it.
        Lumaret::Implementation::ShaderData data;
        Lumaret::Implementation::ShaderDataDefaults(&data);
        data.on = true;
        // Channels are stored on a scale of 0 to 255 while the structure's keys run from 0 to 1:
        // green 20 reads back as 20 / 255, about 0.078.
        data.solidColour = {10, 20, 30, 0};
        int32_t painter = 0;
        const uint32_t shader = Lumaret::Implementation::StoreShader(0, layout, data, &painter, 0, false);
        EXPECT_NE(shader, 0u);
        const restrel::BackgroundData record{4, shader, on, range};
        EXPECT_EQ(LDSetBackground(layout, &record), 1);
        EXPECT_TRUE(editor->Refresh(layout, &master));
        return shader;
    }

    TestState state;
    TestReportLink link;
    RecordingMaster master;
    LDLayout layout = nullptr;
    std::unique_ptr<BackgroundImpl> editor;
    Lumaret::Structure* structure = nullptr;
};

// The structure answers its type and the kinds of its keys before a layout was ever shown. Without
// a layout both refresh and commit answer false, and the refused refresh leaves no mark on the
// master.
TEST_F(BackgroundEditing, TheStructureHasTheBackgroundTypeAndKeys) {
    int32_t type = 0;
    EXPECT_TRUE(structure->GetStructureType(&type));
    EXPECT_EQ(type, 0x108A2);
    EXPECT_EQ(structure->GetType("shader"), Lumaret::ValueType::kStructure);
    EXPECT_EQ(structure->GetType("on"), Lumaret::ValueType::kBoolean);
    EXPECT_EQ(structure->GetType("background domain"), Lumaret::ValueType::kEnumeration);
    EXPECT_FALSE(editor->Refresh(nullptr, &master));
    EXPECT_FALSE(editor->Commit(nullptr));
    EXPECT_TRUE(master.marked.empty());
}

// A record with shader id 0 makes the refresh answer false although it still marks "background"
// once. A commit with nothing modified succeeds and leaves the id at 0; a written key is what
// makes the next commit store a shader.
TEST_F(BackgroundEditing, ALayoutWithoutShaderGetsOneAtTheFirstCommit) {
    ASSERT_EQ(LDSetBackgroundShader(layout, 0), 1);
    ASSERT_EQ(Background(layout).ShaderReference, 0u);
    EXPECT_FALSE(editor->Refresh(layout, &master));
    EXPECT_EQ(master.marked, std::vector<std::string>{"background"});
    EXPECT_EQ(editor->GetShaderId(), 0u);
    ASSERT_TRUE(editor->Commit(layout)) << "nothing modified";
    EXPECT_EQ(Background(layout).ShaderReference, 0u);

    ASSERT_EQ(SolidColourAll()->SetReal("red", 1.0), 0);
    EXPECT_TRUE(editor->Modified());
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_FALSE(editor->Modified());
    const uint32_t shader = Background(layout).ShaderReference;
    EXPECT_NE(shader, 0u);
    // The editor takes over the id it has just stored, which is why the refresh below finds a
    // shader and answers true.
    EXPECT_EQ(editor->GetShaderId(), shader);
    EXPECT_EQ(SolidColour(layout, shader).red, 255);
    EXPECT_TRUE(editor->Refresh(layout, &master));
    EXPECT_EQ(ReadReal(SolidColourAll(), "red").value, 1.0);
}

// Switching off changes the record's flag alone: the shader reference stays, so the colour is
// still there when the background is switched on again.
TEST_F(BackgroundEditing, OnFalseKeepsTheShaderAndWritesOnZero) {
    const uint32_t shader = DocumentBackground(1, 0);
    bool on = false;
    ASSERT_EQ(structure->GetBoolean("on", &on), 0);
    EXPECT_TRUE(on);
    ASSERT_EQ(structure->SetBoolean("on", false), 0);
    ASSERT_TRUE(editor->Commit(layout));
    const restrel::BackgroundData record = Background(layout);
    EXPECT_EQ(record.ShaderReference, shader);
    EXPECT_EQ(record.On, 0);
    EXPECT_EQ(editor->GetShaderId(), shader);
}

// The id must stay the same because the record refers to the shader by it. On and range start at
// 1, not 0, so a commit that reset them would show here.
TEST_F(BackgroundEditing, AColourChangeRewritesTheShaderUnderItsId) {
    const uint32_t shader = DocumentBackground(1, 1);
    EXPECT_NEAR(ReadReal(SolidColourAll(), "green").value, 20.0 / 255.0, 1e-9);
    ASSERT_EQ(SolidColourAll()->SetReal("green", 0.4), 0);
    ASSERT_TRUE(editor->Commit(layout));
    const restrel::BackgroundData record = Background(layout);
    EXPECT_EQ(record.ShaderReference, shader);
    EXPECT_EQ(record.On, 1);
    EXPECT_EQ(record.paintingRange, 1u);
    const auto colour = SolidColour(layout, shader);
    EXPECT_EQ(colour.red, 10);
    // 0.4 times 255 is 102. Red and blue keep their 10 and 30, so writing one channel does not
    // disturb its neighbours.
    EXPECT_EQ(colour.green, 102);
    EXPECT_EQ(colour.blue, 30);
}

TEST_F(BackgroundEditing, TheDomainNamesThePaintingRange) {
    struct Row {
        uint32_t range;
        const char* name;
    };
    for (const Row row : {Row{0, "Page Extended"}, Row{1, "Normal Layout"}}) {
        DocumentBackground(1, row.range);
        // The code starts at -1, so the 0 checked below must have come from the read.
        int32_t code = -1;
        EXPECT_EQ(ReadName(structure, "background domain", &code), row.name);
        EXPECT_EQ(code, 0);
    }
    // The loop left range 1 in the document, so the 0 read at the end can only come from this
    // commit.
    ASSERT_EQ(WriteName(structure, "background domain", "Page Extended"), 0);
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_EQ(Background(layout).paintingRange, 0u);
}

} // namespace
