// Selection rules of the media palette and the collectors of the selection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/engine/PaletteSelection.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace palette_selection_test {

// The palette: a(1), g{ a(2), b(3), inner{ deep(4) } }, b(5); entries are named by their Ref and,
// for streams, their StreamID ("a1", "g", "inner").
class PaletteSelection : public ::testing::Test {
protected:
    void SetUp() override {
        tree = roottest::ParseTree("DR = { }");
        ASSERT_TRUE(tree);
        root = DREditor(tree->AsMultiNode(), AVUndoAccessor());
        root.BindSchema(10);
        PaletteEntryEditor top = root.GetPalette().GetPaletteEntry();
        PaletteEntryEditor out;
        top.AddStreamEntry(out, "a", 1);
        PaletteEntryEditor group;
        top.AddGroup(group, "g");
        group.AddStreamEntry(out, "a", 2);
        group.AddStreamEntry(out, "b", 3);
        PaletteEntryEditor inner;
        group.AddGroup(inner, "inner");
        inner.AddStreamEntry(deep, "deep", 4);
        top.AddStreamEntry(out, "b", 5);
    }
    static std::string Name(const PaletteEntryEditor& entry) {
        return entry.GetRef() + (entry.GetIsGroup() ? "" : std::to_string(entry.GetStreamID()));
    }
    static std::string Names(const std::vector<PaletteEntryEditor>& entries) {
        std::string text;
        for (const PaletteEntryEditor& entry : entries) text += (text.empty() ? "" : " ") + Name(entry);
        return text;
    }
    // The selected entries, by the walk over the selection.
    std::string Selected() {
        std::vector<PaletteEntryEditor> entries;
        PaletteEditor palette = root.GetPalette();
        for (auto [it, end] = SelectedEntries(palette); !(it == end); ++it) entries.push_back(*it);
        return Names(entries);
    }

    NodePtr tree;
    DREditor root;
    PaletteEntryEditor deep;
};

TEST_F(PaletteSelection, SelectionRules) {
    struct Case {
        const char* what;
        std::function<void()> select;
        const char* selected;
    };
    const Case cases[] = {
        {"top-level ref and id", [&] { SelectPaletteEntry(root, "a", 1); }, "a1"},
        {"a nested pair is not looked at", [&] { SelectPaletteEntry(root, "a", 2); }, ""},
        {"no match leaves nothing", [&] { SelectPaletteEntry(root, "zz", 1); }, ""},
        {"by ref: the top match only", [&] { SelectPaletteEntriesByRef(root, "b"); }, "b5"},
        {"by ref: one level deeper without a top match", [&] { SelectPaletteEntriesByRef(root, "inner"); },
         "inner"},
        {"by ref: two levels deeper is not looked at", [&] { SelectPaletteEntriesByRef(root, "deep"); }, ""},
        {"select only", [&] { SelectOnlyPaletteEntry(root, deep); }, "deep4"},
        {"select all", [&] { root.GetPalette().SetAllSelected(true); }, "a1 g a2 b3 inner deep4 b5"},
        {"deselect all", [&] { DeselectAllPaletteEntries(root); }, ""},
    };
    for (const Case& c : cases) {
        root.GetPalette().SetAllSelected(true);
        c.select();
        EXPECT_EQ(Selected(), c.selected) << c.what;
    }
    // The top entry itself is never selected.
    EXPECT_FALSE(root.GetPalette().GetPaletteEntry().GetIsSelected());
}

TEST_F(PaletteSelection, CollectorsListGroupsSubtreesInTreeOrder) {
    SelectPaletteEntriesByRef(root, "g");
    SelectPaletteEntriesByRef(root, "g"); // idempotent
    PaletteEntryArray top;
    root.GetPalette().GetPaletteEntry().GetEntriesArray(top);
    PaletteEntryEditor group = top.GetAt(1);
    PaletteEntryArray members;
    group.GetEntriesArray(members);
    members.GetAt(1).SetIsSelected(true); // b3 as well
    std::vector<PaletteEntryEditor> selected;
    std::vector<PaletteEntryEditor> media;
    CollectSelectedEntries(root, selected, media);
    EXPECT_EQ(Names(selected), "g b3");
    EXPECT_EQ(Names(media), "a2 b3 inner deep4 b3");
    std::vector<PaletteEntryEditor> listed;
    CollectEntries(root, group, listed);
    EXPECT_EQ(Names(listed), "a2 b3 inner deep4");
    listed.clear();
    PaletteEntryEditor plain = top.GetAt(0);
    CollectEntries(root, plain, listed);
    PaletteEntryEditor unbound;
    CollectEntries(root, unbound, listed);
    EXPECT_EQ(Names(listed), "a1");
}

} // namespace palette_selection_test
