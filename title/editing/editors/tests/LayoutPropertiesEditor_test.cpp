// The layout properties editor over a document layout: what its two keys read after a refresh, which
// document calls a commit makes and in which order, and what the user's saved file holds afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "title/editing/editors/LayoutPropertiesEditor.h"
#include "title/editing/editors/tests/EditorTesting.h"
#include "title/framework/DataBlocks.h"
#include "title/layout/LayoutFactory.h"

namespace {

using namespace editor_tests;
using Lumaret::Implementation::LayoutPropertiesDocument;
using Lumaret::Implementation::LayoutPropertiesEditor;
using Lumaret::Implementation::LayoutPropertiesEditorImpl;

// The document calls the editor made, each forwarded to the document library.
std::vector<std::string> calls;
// This and the next three functions note the call and then pass it on, so the document really
// changes while the test can check the order. The noted number is the argument as the editor
// passed it.
int32_t GetType(LDLayout layout) {
    calls.push_back("get type");
    return LDGetEffectType(layout);
}
void SetType(LDLayout layout, int16_t type) {
    calls.push_back("set type " + std::to_string(type));
    LDSetEffectType(layout, type);
}
int32_t GetDirection(LDLayout layout) {
    calls.push_back("get direction");
    return LDGetGrowthDirection(layout);
}
void SetDirection(LDLayout layout, int32_t direction) {
    calls.push_back("set direction " + std::to_string(direction));
    LDSetGrowthDirection(layout, direction);
}
// The entries stand in the order get type, set type, get direction, set direction. Only the editor
// goes through this table; the tests' own calls to the document library leave no trace in the
// list.
const LayoutPropertiesDocument kRecorded = {GetType, SetType, GetDirection, SetDirection};

// Keeps the setters in call order. The search is tied to position 0, so only entries that begin
// with "set " match.
std::vector<std::string> Sets() {
    std::vector<std::string> sets;
    for (const std::string& call : calls)
        if (call.rfind("set ", 0) == 0) sets.push_back(call);
    return sets;
}

// The editor is given pointers to state and link, which are declared before it and so outlive it.
// The structure is the editor's own and is valid only as long as the editor.
class LayoutProperties : public StartedEditors {
protected:
    void SetUp() override {
        layout = LDCreateLayoutSized(720, 486, 1.0);
        ASSERT_NE(layout, nullptr);
        editor = std::make_unique<LayoutPropertiesEditorImpl>(&state, &link, kRecorded);
        structure = editor->GetStructure();
        ASSERT_NE(structure, nullptr);
        // The list is global and outlives each test, so it is emptied here to drop what an earlier
        // test left.
        calls.clear();
    }
    void TearDown() override {
        editor.reset();
        LDDestroyLayout(layout);
    }
    // The layout as the document holds it, then refreshed into the editor.
    void Document(int16_t type, int32_t direction) {
        // These two calls bypass the recorder, and the list is cleared again after the refresh.
        // What a test finds there afterwards comes from its commits alone.
        LDSetEffectType(layout, type);
        LDSetGrowthDirection(layout, direction);
        ASSERT_TRUE(editor->Refresh(layout));
        calls.clear();
    }
    std::string Name(const char* key, int32_t* code) { return ReadName(structure, key, code); }

    TestState state;
    TestReportLink link;
    LDLayout layout = nullptr;
    std::unique_ptr<LayoutPropertiesEditor> editor;
    Lumaret::Structure* structure = nullptr;
};

// A null layout is refused by both calls before any document function is reached, as the empty
// list shows. A key without a value reads 150.
TEST_F(LayoutProperties, TheStructureIsTheLayoutPropertiesType) {
    int32_t type = 0;
    EXPECT_TRUE(structure->GetStructureType(&type));
    EXPECT_EQ(type, 68066);
    EXPECT_EQ(structure->GetType("layout type"), Lumaret::ValueType::kEnumeration);
    EXPECT_EQ(structure->GetType("layout direction"), Lumaret::ValueType::kEnumeration);
    EXPECT_FALSE(editor->Refresh(nullptr));
    EXPECT_FALSE(editor->Commit(nullptr));
    int32_t code = 0;
    Name("layout type", &code);
    EXPECT_EQ(code, 150) << "nothing merged before the first refresh";
    EXPECT_TRUE(calls.empty());
}

// The document holds direction 1 even for a still, but the refresh gives that key no value.
// Writing to it is refused with the same 150, so the commit has only a type to change.
TEST_F(LayoutProperties, AStillHasNoDirectionAndBecomingARollKeepsTheDocumentsOwn) {
    Document(0, 1);
    int32_t code = -1;
    EXPECT_EQ(Name("layout type", &code), "still");
    EXPECT_EQ(code, 0);
    Name("layout direction", &code);
    EXPECT_EQ(code, 150);
    EXPECT_EQ(WriteName(structure, "layout direction", "grow both"), 150);
    EXPECT_EQ(WriteName(structure, "layout type", "roll"), 0);
    ASSERT_TRUE(editor->Commit(layout));
    // Both present values are read before either is set, and the direction is set before the type.
    // As the direction key has no value, the 1 just read is what goes back.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"get direction", "get type", "set direction 1", "set type 1"}));
    EXPECT_EQ(LDGetEffectType(layout), 1);
    EXPECT_EQ(LDGetGrowthDirection(layout), 1);
}

TEST_F(LayoutProperties, ACrawlReadsBothKeysAndCommitsNothingWithoutAWrite) {
    Document(2, 2);
    int32_t code = -1;
    EXPECT_EQ(Name("layout type", &code), "crawl");
    EXPECT_EQ(Name("layout direction", &code), "grow both");
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_TRUE(calls.empty()) << "the modified flag is clear: the document is not touched";
}

// Only setters are looked for; whether the commit still reads the document is left open here.
TEST_F(LayoutProperties, WritingTheHeldValueCallsNoSetter) {
    Document(1, 0);
    EXPECT_EQ(WriteName(structure, "layout type", "roll"), 0);
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_TRUE(Sets().empty());
}

// One changed key sends both setters: direction goes from 0 to 1, and the type is set again to the
// 1 it already had. The second commit still reads both values, finds them equal to the keys and
// sets nothing. That differs from a commit with no write since the refresh, which makes no call at
// all.
TEST_F(LayoutProperties, ASecondCommitAfterOneWriteChangesNothing) {
    Document(1, 0);
    EXPECT_EQ(WriteName(structure, "layout direction", "grow left up"), 0);
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_EQ(Sets(), (std::vector<std::string>{"set direction 1", "set type 1"}));
    calls.clear();
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_EQ(calls, (std::vector<std::string>{"get direction", "get type"}));
    EXPECT_EQ(LDGetGrowthDirection(layout), 1);
}

// The position of a name in its array is the number the document must hold after the commit.
TEST_F(LayoutProperties, BothEnumerationsGoByTheirNames) {
    Document(1, 0);
    const char* const directions[] = {"grow right down", "grow left up", "grow both"};
    const char* const types[] = {"still", "roll", "crawl"};
    // There is deliberately no refresh inside the loop. The first turn makes the layout a still,
    // and a refresh then would leave the direction without a value, so that the second turn's
    // direction write would give 150 instead of 0.
    for (int i = 0; i < 3; ++i) {
        int32_t code = -1;
        EXPECT_EQ(WriteName(structure, "layout direction", directions[i]), 0) << directions[i];
        EXPECT_EQ(Name("layout direction", &code), directions[i]);
        EXPECT_EQ(editor->Commit(layout), true);
        EXPECT_EQ(LDGetGrowthDirection(layout), i);
        EXPECT_EQ(WriteName(structure, "layout type", types[i]), 0) << types[i];
        EXPECT_EQ(Name("layout type", &code), types[i]);
        EXPECT_EQ(editor->Commit(layout), true);
        EXPECT_EQ(LDGetEffectType(layout), i);
    }
    EXPECT_GT(link.changes, 0) << "the editor's changes climb to the editing state";
}

// The road of a user's edit: the layout object's own lock as the editor's, the keys written through
// the editor's structure, the commit, and the layout saved through the factory.
TEST_F(LayoutProperties, TheSavedFileHoldsWhatWasWritten) {
    Lumaret::Implementation::LayoutRecFactory factory;
    Lumaret::Layout* crawl = nullptr;
    ASSERT_EQ(factory.CreateCrawl(&crawl, 160, 90, 1.0), 0);
    // The same object serves as the editor's lock and hands out the record that is refreshed and
    // committed.
    auto* const owner = dynamic_cast<Lumaret::Implementation::HasLayoutRec*>(crawl);
    ASSERT_NE(owner, nullptr);
    LayoutPropertiesEditor* const saved = Lumaret::Implementation::CreateLayoutPropertiesEditor(owner, &link);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->Refresh(owner->GetLayoutRec()));
    EXPECT_EQ(WriteName(saved->GetStructure(), "layout type", "roll"), 0);
    EXPECT_EQ(WriteName(saved->GetStructure(), "layout direction", "grow both"), 0);
    ASSERT_TRUE(saved->Commit(owner->GetLayoutRec()));
    // The editor was handed the layout object, so it is deleted before that object is released.
    delete saved;

    uint32_t size = 0;
    // The size is asked for first because the block is created with it. The export comes after the
    // commit and so carries the new values.
    ASSERT_EQ(factory.GetExportSize(crawl, &size), 0);
    auto* const block = new HeapDataBlock(size);
    ASSERT_EQ(factory.Export(crawl, block), 0);
    // The bytes are copied out before the block is released.
    std::vector<char> bytes(block->GetSize());
    block->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    block->Release();
    crawl->Release();

    // The process id in the folder name keeps test runs that overlap in time from sharing a file.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("layout-properties-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "saved.xml").string();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the first query opens it.
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    const auto query = [&](const std::string& path) { return SavedLayoutQuery(file, path); };
    // The file stores the type as a number and the direction as a word. The layout was created as
    // a crawl, so the 1 for a roll can only come from the commit.
    EXPECT_EQ(query("string(//LayoutEffectInfo/EffectType)"), "1");
    EXPECT_EQ(query("string(//LayoutDimension/growthDirection)"), "growBoth");
    std::filesystem::remove_all(folder);
}

} // namespace
