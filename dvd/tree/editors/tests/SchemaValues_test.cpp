// Schema accessors: defaults, stored values, array-valued keys read and written through logged edits.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <typeinfo>

#include "EditorTestSchema.h"
#include "EditorTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/tests/TreeTestSupport.h"
#include "dvd/tree/undo/UndoLog.h"

using namespace editortest;
using namespace TestSchema;

namespace {

// A node of the class `Editor` as its own document root, plain or bound to its class, whose edits
// are recorded in an undo log.
template <class Editor> struct LoggedNode {
    LoggedNode(const char* name, bool bound) : root(NewTree(name)) {
        if (bound) Editor::kSchema.BindSchema(root->AsMultiNode(), 0);
    }
    Editor Get() {
        return Editor(EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
    }
    uint32_t Changes() const { return accessor.GetLog().Changes().Count(); }
    void Undo() { accessor.Undo(root.Get(), false); }

    NodePtr root;
    NodePtr undoRoot = NewTree("Undo");
    AVUndoAccessor accessor{undoRoot.Get()};
};

// "0,800,0,5000": the marks of the notes, in order.
std::string MarkList(const NotesEditor& notes) {
    std::string text;
    for (uint32_t i = 0; i < notes.GetMarkCount(); ++i)
        text += (i != 0 ? "," : "") + std::to_string(notes.GetMark(i));
    return text;
}

class SchemaValues : public ::testing::Test {
protected:
    void SetUp() override { RegisterPrototypes(); }
};

} // namespace

// ---- Value accessors.

TEST_F(SchemaValues, AccessorsReadDefaultsWhenNeverSet) {
    for (const bool bound : {false, true}) {
        LoggedNode<AlbumEditor> album("Album", bound);
        AlbumEditor editor = album.Get();
        EXPECT_EQ(editor.GetCount(), 0u) << bound;
        EXPECT_EQ(editor.GetGain(), 0.0) << bound;
        EXPECT_EQ(editor.GetKind(), AlbumKind::Studio) << bound;
        EXPECT_EQ(editor.GetScale(), 1.0) << bound;
        EXPECT_EQ(editor.GetTitle(), "Untitled") << bound;
        EXPECT_EQ(album.Changes(), 0u) << bound;
        if (!bound) {
            EXPECT_EQ(ChildNames(*album.root->AsMultiNode()), "");
        }

        LoggedNode<TrackEditor> track("Track", bound);
        EXPECT_EQ(track.Get().GetLength(), 0u) << bound;
        EXPECT_EQ(track.Get().GetTrackName(), u"") << bound;
        LoggedNode<CoverEditor> cover("Cover", bound);
        EXPECT_EQ(cover.Get().GetYear(), -1) << bound;
        EXPECT_EQ(cover.Get().GetArtist(), "") << bound;
    }
}

TEST_F(SchemaValues, SettingTheDefaultOnAPlainNodeLeavesNoChild) {
    struct Row {
        const char* key;
        std::function<void(AlbumEditor&)> setOther;
        std::function<void(AlbumEditor&)> setDefault;
        std::function<bool(const AlbumEditor&)> readsDefault;
    };
    const Row rows[] = {
        {"title", [](AlbumEditor& a) { a.SetTitle("Blue"); }, [](AlbumEditor& a) { a.SetTitle("Untitled"); },
         [](const AlbumEditor& a) { return a.GetTitle() == "Untitled"; }},
        {"scale", [](AlbumEditor& a) { a.SetScale(2.5); }, [](AlbumEditor& a) { a.SetScale(1.0); },
         [](const AlbumEditor& a) { return a.GetScale() == 1.0; }},
        {"kind", [](AlbumEditor& a) { a.SetKind(AlbumKind::Live); },
         [](AlbumEditor& a) { a.SetKind(AlbumKind::Studio); },
         [](const AlbumEditor& a) { return a.GetKind() == AlbumKind::Studio; }},
        {"count", [](AlbumEditor& a) { a.SetCount(2); }, [](AlbumEditor& a) { a.SetCount(0); },
         [](const AlbumEditor& a) { return a.GetCount() == 0; }},
    };
    for (const Row& row : rows) {
        LoggedNode<AlbumEditor> album("Album", false);
        AlbumEditor editor = album.Get();
        row.setDefault(editor); // never set: nothing to erase, nothing recorded
        EXPECT_EQ(album.Changes(), 0u) << row.key;
        row.setOther(editor);
        EXPECT_EQ(ChildNames(*album.root->AsMultiNode()), row.key);
        row.setOther(editor); // the current value: nothing recorded
        EXPECT_EQ(album.Changes(), 1u) << row.key;
        row.setDefault(editor);
        EXPECT_EQ(ChildNames(*album.root->AsMultiNode()), "") << row.key;
        EXPECT_TRUE(row.readsDefault(editor)) << row.key;
        EXPECT_EQ(album.Changes(), 2u) << row.key;
    }
}

// ---- Array-valued keys.

TEST_F(SchemaValues, AbsentArraysHaveNoElementsAndReadTheElementDefault) {
    for (const bool bound : {false, true}) {
        LoggedNode<NotesEditor> node("Notes", bound);
        const NotesEditor notes = node.Get();
        EXPECT_EQ(notes.GetFlagCount(), 0u) << bound;
        EXPECT_EQ(notes.GetLineCount(), 0u) << bound;
        EXPECT_EQ(notes.GetMarkCount(), 0u) << bound;
        EXPECT_FALSE(notes.GetFlag(0)) << bound;
        EXPECT_EQ(notes.GetLine(0), "") << bound;
        EXPECT_EQ(notes.GetLine(4294967295u), "") << bound;
        EXPECT_EQ(notes.GetMark(9), 0u) << bound;
        EXPECT_EQ(node.Changes(), 0u) << bound;
        EXPECT_EQ(FieldKey::FindArray(NotesKeys::flags, *node.root), nullptr) << bound; // nothing made
    }
    EXPECT_EQ(Raised<BadEditorExcept>([] { NotesEditor().GetFlag(0); }),
              "Use of invalid editor : TestSchema::NotesEditorBase");
    EXPECT_EQ(Raised<BadEditorExcept>([] { NotesEditor().SetMark(0, 1); }),
              "Use of invalid editor : TestSchema::NotesEditorBase");
    EXPECT_EQ(Raised<BadEditorExcept>([] { NotesEditor().GetLineCount(); }),
              "Use of invalid editor : TestSchema::NotesEditorBase");
}

TEST_F(SchemaValues, SettingPastTheEndPadsWithDefaultsAndOneUndoTakesItBack) {
    for (const bool bound : {false, true}) {
        LoggedNode<NotesEditor> node("Notes", bound);
        NotesEditor notes = node.Get();
        notes.SetFlag(0, true);
        notes.SetFlag(2, true);
        ASSERT_EQ(notes.GetFlagCount(), 3u);
        const uint32_t before = node.Changes();
        {
            AVUndo::Action action(node.accessor, 1, node.root.Get());
            notes.SetFlag(24, true);
            action.Commit();
        }
        EXPECT_EQ(notes.GetFlagCount(), 25u) << bound;
        EXPECT_EQ(node.Changes() - before, 22u) << bound; // 21 padding elements and the value
        for (uint32_t i = 0; i < 25; ++i) {
            const bool expected = i == 0 || i == 2 || i == 24;
            EXPECT_EQ(notes.GetFlag(i), expected) << bound << " flag " << i;
        }
        node.Undo();
        EXPECT_EQ(notes.GetFlagCount(), 3u) << bound;
        EXPECT_TRUE(notes.GetFlag(0));
        EXPECT_FALSE(notes.GetFlag(1));
        EXPECT_TRUE(notes.GetFlag(2));
        EXPECT_FALSE(notes.GetFlag(3));
    }
}

TEST_F(SchemaValues, WritesReplaceTheElementAtTheIndex) {
    // Each step: the element written, the marks afterwards, and the logged edits it made in a plain
    // and in a bound node (creating the array, padding, erasing, inserting).
    struct Step {
        uint32_t index;
        uint32_t value;
        const char* marks;
        uint32_t plainChanges;
        uint32_t boundChanges;
    };
    const Step steps[] = {
        {3, 5000, "0,0,0,5000", 5, 4},
        {1, 800, "0,800,0,5000", 2, 2},
        {4, 7, "0,800,0,5000,7", 1, 1},
        {1, 800, "0,800,0,5000,7", 2, 2}, // the same value is written again
    };
    for (const bool bound : {false, true}) {
        LoggedNode<NotesEditor> node("Notes", bound);
        NotesEditor notes = node.Get();
        for (const Step& step : steps) {
            const uint32_t before = node.Changes();
            notes.SetMark(step.index, step.value);
            EXPECT_EQ(MarkList(notes), step.marks) << bound << " at " << step.index;
            EXPECT_EQ(node.Changes() - before, bound ? step.boundChanges : step.plainChanges)
                << bound << " at " << step.index;
        }
        EXPECT_EQ(notes.GetMark(9), 0u);

        notes.SetLine(2, "c");
        notes.SetLine(0, "a");
        EXPECT_EQ(notes.GetLineCount(), 3u);
        EXPECT_EQ(notes.GetLine(0), "a");
        EXPECT_EQ(notes.GetLine(1), "");
        EXPECT_EQ(notes.GetLine(2), "c");
        EXPECT_EQ(StringArrayKey::Count(NotesKeys::lines, *node.root), 3u);
        EXPECT_EQ(StringArrayKey::At(NotesKeys::lines, *node.root, 2), "c");
    }
}

TEST_F(SchemaValues, ResizeAppendsDefaultsOrDropsTheEnd) {
    LoggedNode<NotesEditor> node("Notes", false);
    NotesEditor notes = node.Get();
    ValueArrayKey::Resize(NotesKeys::marks, *node.root, 0, &node.accessor); // absent: nothing made
    EXPECT_EQ(ChildNames(*node.root->AsMultiNode()), "");
    EXPECT_EQ(node.Changes(), 0u);
    ValueArrayKey::Resize(NotesKeys::marks, *node.root, 3, &node.accessor);
    EXPECT_EQ(MarkList(notes), "0,0,0");
    notes.SetMark(1, 5);
    ValueArrayKey::Resize(NotesKeys::marks, *node.root, 2, &node.accessor);
    EXPECT_EQ(MarkList(notes), "0,5");
    const uint32_t before = node.Changes();
    {
        AVUndo::Action action(node.accessor, 1, node.root.Get());
        ValueArrayKey::Resize(NotesKeys::marks, *node.root, 0, &node.accessor);
        action.Commit();
    }
    EXPECT_EQ(node.Changes() - before, 2u);
    EXPECT_EQ(notes.GetMarkCount(), 0u);
    node.Undo();
    EXPECT_EQ(MarkList(notes), "0,5");
}

TEST_F(SchemaValues, StoredElementsOfAnotherClassAreConvertedOrRefused) {
    const NodePtr root = treetest::Parse(R"(Notes = { marks = [ "x", 4 ] })");
    const NotesEditor notes(On(root->AsMultiNode(), root->AsMultiNode()));
    EXPECT_EQ(notes.GetMarkCount(), 2u);
    EXPECT_EQ(notes.GetMark(1), 4u);
    EXPECT_THROW(notes.GetMark(0), std::bad_cast);
}
