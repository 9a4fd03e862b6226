// The tab editor over a chain's tab stops: the shown location with the list's offset, what a commit
// writes (and when it writes nothing), a detached editor, and the tab list making real editors
// through its factory hook.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "title/editing/editors/TabEditor.h"
#include "title/editing/editors/tests/EditorTesting.h"

namespace {

using namespace editor_tests;
using Lumaret::Implementation::TabEditorImpl;
using Bytes = std::array<uint8_t, 16>;

// A tab stop laid out by hand: present at 0, the position's little-endian 64-bit real at 4, the
// justification at 12.
Bytes Stop(uint64_t positionBits, uint8_t justification) {
    // The braces zero all sixteen bytes, so those outside the three fields are 0. The tests
    // compare whole stops, which means a commit that disturbed any other byte would fail them.
    Bytes bytes{};
    bytes[0] = 1;
    // Shifting puts the low byte first whatever the host's byte order. For k50 the last two bytes
    // written are 0x49 at 10 and 0x40 at 11.
    for (int i = 0; i < 8; ++i) bytes[4 + i] = static_cast<uint8_t>(positionBits >> (8 * i));
    bytes[12] = justification;
    return bytes;
}
constexpr uint64_t k50 = 0x4049000000000000; // 50.0
constexpr uint64_t k60 = 0x404E000000000000; // 60.0

class TabEditing : public StartedEditors {
protected:
    void SetUp() override {
        layout = LDCreateLayoutSized(720, 486, 1.0);
        ASSERT_NE(layout, nullptr);
        object = LDCreateObject(layout, 0, 20, 20, 100);
        // The tab calls address the chain by this key and not by the object's id, so a key of 0
        // stops the set-up here.
        chain = LDGetChainKey(layout, object);
        ASSERT_NE(chain, 0);
        listBall = Lumaret::Implementation::CreateEditorBall(&state, &link, "tab list ball");
        // The editor is built on the ball, so the ball has to exist first and outlive it. TearDown
        // keeps to that by resetting the editor before it releases the ball.
        editor = std::make_unique<TabEditorImpl>(listBall, &state);
        structure = editor->GetStructure();
        ASSERT_NE(structure, nullptr);
    }
    void TearDown() override {
        editor.reset();
        Lumaret::Implementation::ReleaseEditorBall(listBall);
        LDDestroyLayout(layout);
    }
    void AddStop(const Bytes& stop) {
        uint32_t count = 0;
        ASSERT_EQ(LDGetChainTabCount(layout, chain, &count), 1);
        // Setting the stop whose index equals the count appends it. A failed ASSERT leaves this
        // helper only, and the test that called it runs on.
        ASSERT_EQ(LDSetChainTab(layout, chain, count, stop.data()), 1);
    }
    Bytes Stored(uint32_t index) {
        Bytes bytes = Stop(0, 0);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(LDGetChainTab(layout, chain, index, bytes.data()), 1);
        return bytes;
    }
    uint32_t Count() {
        uint32_t count = 0;
        EXPECT_EQ(LDGetChainTabCount(layout, chain, &count), 1);
        return count;
    }

    TestState state;
    TestReportLink link;
    LDLayout layout = nullptr;
    uint32_t object = 0;
    int32_t chain = 0;
    Lumaret::Implementation::SuperReferenceBall* listBall = nullptr;
    std::unique_ptr<TabEditorImpl> editor;
    Lumaret::Structure* structure = nullptr;
};

TEST_F(TabEditing, TheStructureHasTheTabStopTypeAndKeys) {
    int32_t type = 0;
    EXPECT_TRUE(structure->GetStructureType(&type));
    EXPECT_EQ(type, 0x108CA);
    EXPECT_EQ(structure->GetType("location"), Lumaret::ValueType::kReal);
    EXPECT_EQ(structure->GetType("justification"), Lumaret::ValueType::kEnumeration);
    // A new editor starts at tag 1, index 0 and attached, so tests that never call SetTab work on
    // the first stop.
    const Lumaret::Implementation::TabPlacement placement = editor->GetTab();
    EXPECT_EQ(placement.tag, 1);
    EXPECT_EQ(placement.index, 0);
    EXPECT_FALSE(placement.detached);
    EXPECT_FALSE(editor->Refresh(nullptr, chain));
    EXPECT_FALSE(editor->Commit(nullptr, chain));
}

TEST_F(TabEditing, TheOffsetIsAddedToTheShownLocationAndTakenFromTheStoredPosition) {
    AddStop(Stop(k50, 2));
    // The offset works both ways: the stored 50.0 is shown as 50 + 10 = 60, and the 70.0 entered
    // is stored as 70 - 10 = 60. The justification, 2, is not touched and must come through
    // unchanged.
    editor->SetOffset(10.0);
    ASSERT_TRUE(editor->Refresh(layout, chain));
    EXPECT_EQ(ReadReal(structure, "location").value, 60.0);
    int32_t code = -1;
    EXPECT_EQ(ReadName(structure, "justification", &code), "right");
    ASSERT_EQ(structure->SetReal("location", 70.0), 0);
    EXPECT_TRUE(editor->Modified());
    ASSERT_TRUE(editor->Commit(layout, chain));
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(Stored(0), Stop(k60, 2));
}

TEST_F(TabEditing, TheJustificationNamesAreTheFourKinds) {
    const char* const names[] = {"left", "center", "right", "decimal"};
    // The stops are appended in code order, so the stop at index j has justification j and must
    // show names[j].
    for (uint8_t j = 0; j < 4; ++j) AddStop(Stop(k50, j));
    for (int32_t j = 0; j < 4; ++j) {
        editor->SetTab(1, j, false);
        ASSERT_TRUE(editor->Refresh(layout, chain));
        int32_t code = -1;
        EXPECT_EQ(ReadName(structure, "justification", &code), names[j]);
    }
    // The loop left the editor on stop 3, so that is the stop written. Its code goes from 3 to 1
    // and its position stays at 50.0.
    ASSERT_EQ(WriteName(structure, "justification", "center"), 0);
    EXPECT_TRUE(editor->Modified());
    ASSERT_TRUE(editor->Commit(layout, chain));
    EXPECT_EQ(Stored(3), Stop(k50, 1));
}

TEST_F(TabEditing, ADifferenceBelowAMillionthWritesNothingAndClearsTheFlag) {
    AddStop(Stop(k50, 0));
    ASSERT_TRUE(editor->Refresh(layout, chain));
    // The difference is 0.0000005, half a millionth. The commit still answers true and clears the
    // flag, so an unchanged stop is not taken for a failure.
    ASSERT_EQ(structure->SetReal("location", 50.0000005), 0);
    ASSERT_TRUE(editor->Commit(layout, chain));
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(Stored(0), Stop(k50, 0)) << "the stored position is untouched";
}

TEST_F(TabEditing, TheIndexOfTheCountAppendsAndOneBeyondFails) {
    AddStop(Stop(k50, 0));
    // One stop exists, so index 1 equals the count and the commit appends. No justification is
    // set, and the new stop gets 0.
    editor->SetTab(1, 1, false);
    editor->MarkModified();
    ASSERT_EQ(structure->SetReal("location", 60.0), 0);
    ASSERT_TRUE(editor->Commit(layout, chain));
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(Stored(1), Stop(k60, 0));

    editor->SetTab(1, 3, false);
    // No key has been written since the last commit, so the flag is raised by hand to make this
    // commit try. With two stops, index 3 would leave a gap at 2, and the commit refuses it
    // without adding anything.
    editor->MarkModified();
    EXPECT_FALSE(editor->Commit(layout, chain));
    EXPECT_TRUE(editor->Modified()) << "the next commit tries again";
    EXPECT_EQ(Count(), 2u);
}

TEST_F(TabEditing, ADetachedEditorNeitherRefreshesNorCommits) {
    AddStop(Stop(k50, 0));
    // Stop 0 exists and holds 50.0, so the detached flag alone is what holds the refresh and the
    // commit back. The tag is kept all the same.
    editor->SetTab(4, 0, true);
    const Lumaret::Implementation::TabPlacement placement = editor->GetTab();
    EXPECT_EQ(placement.tag, 4);
    EXPECT_TRUE(placement.detached);
    EXPECT_FALSE(editor->Refresh(layout, chain));
    // The key still has its starting 0.0 and not the stored 50.0, which shows that the failed
    // refresh loaded nothing.
    EXPECT_EQ(ReadReal(structure, "location").value, 0.0);
    ASSERT_EQ(structure->SetReal("location", 70.0), 0);
    EXPECT_FALSE(editor->Commit(layout, chain));
    EXPECT_EQ(Stored(0), Stop(k50, 0));
}

TEST_F(TabEditing, TheTabListMakesTheRealEditorThroughItsHook) {
    AddStop(Stop(k50, 3));
    AddStop(Stop(k60, 0));
    // The environment's start-up put the real editor behind the list's hook.
    std::unique_ptr<Lumaret::Implementation::TabList> list(
        Lumaret::Implementation::CreateTabList(1, listBall, &state));
    ASSERT_NE(list, nullptr);
    list->SetObjects({object});
    list->Load(layout);
    // CountInUse and Editors are reached through the implementation class, so the list is cast
    // down to it. The cast is checked because a different kind of list would give null.
    auto* const model = dynamic_cast<Lumaret::Implementation::TabListImpl*>(list.get());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->CountInUse(), 2);
    auto* const second = dynamic_cast<TabEditorImpl*>(model->Editors().at(1));
    ASSERT_NE(second, nullptr) << "the list's editors are the real tab editors";
    EXPECT_EQ(ReadReal(second->GetStructure(), "location").value, 60.0);
    // The change is made on the second editor's own structure and the list is what saves it. Save
    // must therefore pass on to its editors, each at its own index.
    ASSERT_EQ(second->GetStructure()->SetReal("location", 50.0), 0);
    list->Save(layout);
    EXPECT_EQ(Stored(1), Stop(k50, 0));
    // The list was made on the fixture's ball, so it goes before TearDown releases that ball.
    list.reset();
}

} // namespace
