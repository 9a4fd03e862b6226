// Tests of the media palette: new entries, groups and stream entries, the membership test, the tree
// walk, binding of nested entries (also 10,000 deep, read by the tree reader), factory paths and the
// root lookup.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "dvd/model/PaletteEditors.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/tests/RootTestSupport.h"

namespace {

using roottest::ParseTree;

// Every TEST_P of this fixture runs twice, with GetParam() false on a plain project tree and with
// it true on a tree bound with flags 8, so both kinds of node are held to the same expectations.
// Each run gets its own project, and the tests build their groups and stream entries under top,
// the palette's top entry.
class MediaPaletteTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        // Binding has to come before the palette is fetched and filled: a new entry is later
        // expected to have a static container exactly when this line has bound the project.
        if (GetParam()) project.editor.BindSchema(8);
        top = project.editor.GetPalette().GetPaletteEntry();
    }
    roottest::Project project{true};
    // Declared after project, so it is destroyed first and the editor goes before the tree it
    // refers to.
    PaletteEntryEditor top;
};

TEST_P(MediaPaletteTest, NewEntryIsAnOpenUnnamedGroup) {
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    const PaletteEntryEditor entry = entries.Append();
    EXPECT_TRUE(entry.GetIsGroup());
    EXPECT_TRUE(StdFieldEditor<bool>(entry, DravelCore::PaletteEntryKeys::IsExpanded).Get());
    EXPECT_FALSE(entry.GetIsSelected());
    EXPECT_EQ(entry.GetRef(), "");
    EXPECT_EQ(entry.GetStreamID(), 0);
    EXPECT_EQ(entry.GetNode()->HasStaticContainer(), GetParam());
}

TEST_P(MediaPaletteTest, AddStreamEntryCreatesEntriesAndAStreamItem) {
    // An untouched top entry has no Entries array. The same lookup after AddStreamEntry is
    // non-null, so adding the first entry is what creates the array.
    ASSERT_EQ(FieldKey::FindArray(DravelCore::PaletteEntryKeys::Entries, top.AsTree()), nullptr);
    PaletteEntryEditor item;
    // The item is an out parameter: the call adds the entry and leaves the editor on it. The id -7
    // shows that negative ids come back unchanged.
    top.AddStreamEntry(item, "Asf", -7);
    ASSERT_NE(FieldKey::FindArray(DravelCore::PaletteEntryKeys::Entries, top.AsTree()), nullptr);
    EXPECT_FALSE(item.GetIsGroup());
    EXPECT_TRUE(StdFieldEditor<bool>(item, DravelCore::PaletteEntryKeys::IsExpanded).Get());
    EXPECT_EQ(item.GetRef(), "Asf");
    EXPECT_EQ(item.GetStreamID(), -7);

    PaletteEntryEditor group;
    top.AddGroup(group, "movie.mpg");
    EXPECT_TRUE(group.GetIsGroup());
    EXPECT_EQ(group.GetRef(), "movie.mpg");
    EXPECT_EQ(group.GetStreamID(), 0);
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    EXPECT_EQ(entries.GetCount(), 2u);
}

TEST_P(MediaPaletteTest, HasStreamEntryLooksAtDirectSubEntriesOnly) {
    PaletteEntryEditor group, item;
    top.AddStreamEntry(item, "Asf", 1);
    top.AddGroup(group, "file");
    // The editor is reused and now refers to the entry inside the group; the "Asf" entry stays in
    // the tree under top.
    group.AddStreamEntry(item, "Bsf", 2);
    struct Row {
        const char* ref;
        int32_t id;
        bool found;
    };
    const Row rows[] = {
        {"Asf", 1, true},  {"Asf", 2, false}, // same Ref, other id
        {"asf", 1, false},                    // exact comparison
        {"Bsf", 2, false},                    // one level deeper
        {"file", 0, true},                    // a group matches by its Ref and id 0 as well
    };
    for (const Row& row : rows)
        EXPECT_EQ(top.HasStreamEntry(row.ref, row.id), row.found) << row.ref << row.id;
    // Asked of the group itself, the pair that top did not find is found: the search covers the
    // children of the entry it is called on.
    EXPECT_TRUE(group.HasStreamEntry("Bsf", 2));
    PaletteEntryEditor empty;
    top.AddGroup(empty, "none");
    // Taken after the empty group is added, so that only the lookup lies between the two texts.
    const std::string before = roottest::TreeText(project.Root());
    EXPECT_FALSE(empty.HasStreamEntry("Asf", 1));
    EXPECT_EQ(roottest::TreeText(project.Root()), before); // the test created no "Entries"
}

TEST_P(MediaPaletteTest, AddingOneStreamTwiceGivesTwoEntries) {
    PaletteEntryEditor item;
    top.AddStreamEntry(item, "Asf", 3);
    // AddStreamEntry does not look for an equal entry, so a caller that wants no duplicates has to
    // ask HasStreamEntry first.
    top.AddStreamEntry(item, "Asf", 3);
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    EXPECT_EQ(entries.GetCount(), 2u);
}

TEST_P(MediaPaletteTest, TreeWalkVisitsGroupItemsThenEmptyGroup) {
    PaletteEntryEditor group, item, empty;
    top.AddGroup(group, "G");
    for (int32_t id = 1; id <= 3; ++id) group.AddStreamEntry(item, "S" + std::to_string(id), id);
    top.AddGroup(empty, "E");
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    std::vector<std::pair<std::string, size_t>> visited;
    const std::string before = roottest::TreeText(project.Root());
    // The walk is pre-order, and depth counts from the list it started in: G has depth 0 and its
    // items depth 1. After S3 it climbs back to depth 0 and goes on to E, which is visited
    // although it is empty.
    for (PaletteEntryArray::TreeIterator it = entries.TreeBegin(); !(it == entries.TreeEnd()); ++it) {
        visited.emplace_back((*it).GetRef(), it.Depth());
    }
    const std::vector<std::pair<std::string, size_t>> expected = {
        {"G", 0}, {"S1", 1}, {"S2", 1}, {"S3", 1}, {"E", 0}};
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(roottest::TreeText(project.Root()), before); // walking adds no "Entries"
    // A tree iterator can start at an index of the list. Index 1 is E, so G and its three items
    // are passed over, and since nothing lies below or after E one step reaches the end.
    PaletteEntryArray::TreeIterator second(entries, 1);
    EXPECT_EQ((*second).GetRef(), "E");
    EXPECT_TRUE(++second == entries.TreeEnd());
}

TEST_P(MediaPaletteTest, StreamWalkYieldsStreamEntriesOnlyInDepthFirstOrder) {
    PaletteEntryEditor group, inner, item, empty;
    // The calls below build E0, S1, G { H { S2 }, S3 }, E1, S4, E2. Empty groups stand before the
    // first stream, between streams and after the last, so the iterator has to skip groups in all
    // three places.
    top.AddGroup(empty, "E0");
    top.AddStreamEntry(item, "S1", 1);
    top.AddGroup(group, "G");
    group.AddGroup(inner, "H");
    inner.AddStreamEntry(item, "S2", 2);
    group.AddStreamEntry(item, "S3", 3);
    top.AddGroup(empty, "E1");
    top.AddStreamEntry(item, "S4", 4);
    top.AddGroup(empty, "E2");
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    std::vector<std::pair<std::string, size_t>> visited;
    for (PaletteEntryArray::StreamIterator it = entries.StreamBegin(); !(it == entries.StreamEnd()); ++it)
        visited.emplace_back((*it).GetRef(), it.Depth());
    // Groups are not reported but still count towards the depth: S2 lies in H inside G and has
    // depth 2, S3 lies directly in G and has depth 1.
    const std::vector<std::pair<std::string, size_t>> expected = {{"S1", 0}, {"S2", 2}, {"S3", 1}, {"S4", 0}};
    EXPECT_EQ(visited, expected);
    // Post-increment gives the old place; advancing by n stops at the end.
    PaletteEntryArray::StreamIterator it = entries.StreamBegin();
    EXPECT_EQ((*it++).GetRef(), "S1");
    EXPECT_EQ((*it).GetRef(), "S2");
    // Two steps from S2 pass S3 and land on S4; E1 lies between them but costs no step.
    it += 2;
    EXPECT_EQ((*it).GetRef(), "S4");
    // One step from S4 already reaches the end, because E2 is a group; the other four must leave
    // the iterator there.
    it += 5;
    EXPECT_TRUE(it == entries.StreamEnd());
    // A list of groups only holds no stream.
    PaletteEntryEditor groups, sub;
    top.AddGroup(groups, "GG");
    groups.AddGroup(sub, "G1");
    groups.AddGroup(sub, "G2");
    PaletteEntryArray none;
    groups.GetEntriesArray(none);
    EXPECT_TRUE(none.StreamBegin() == none.StreamEnd());
}

INSTANTIATE_TEST_SUITE_P(PlainAndBound, MediaPaletteTest, ::testing::Bool());

TEST(MediaPaletteWalk, EmptyListBeginsAtItsEnd) {
    roottest::EnsurePrototypes();
    roottest::Project project;
    PaletteEntryArray entries;
    project.editor.GetPalette().GetPaletteEntry().GetEntriesArray(entries);
    EXPECT_TRUE(entries.TreeBegin() == entries.TreeEnd());
    // The end position names no entry, so dereferencing it throws instead of giving an invalid
    // editor.
    EXPECT_THROW(*entries.TreeEnd(), BadEditorExcept);
}

// The text of a palette whose entries nest `depth` levels below the top entry.
std::string NestedPaletteText(int depth) {
    std::string text = "Palette = { PaletteEntry = ";
    // Depth 2 gives Palette = { PaletteEntry = { Ref = "L0"; Entries = [ { Ref = "L1"; Entries = [
    // { Ref = "leaf"; } ]; } ]; }; }. L0 is the top entry itself, which puts the leaf exactly
    // depth levels below it.
    for (int i = 0; i < depth; ++i) text += "{ Ref = \"L" + std::to_string(i) + "\"; Entries = [ ";
    text += "{ Ref = \"leaf\"; }";
    for (int i = 0; i < depth; ++i) text += " ]; }";
    text += "; }";
    return text;
}

// Steps one level down the nesting, to the first child of the entry's Entries array. Null for a
// missing or empty array is what ends the loops that use it. The argument is dereferenced and must
// not be null, and the result is a bare pointer into the tree, which has to outlive it.
AVTreeMultiNode* FirstEntry(AVTreeMultiNode* entry) {
    AVTreeArray* list =
        FieldKey::FindArray(DravelCore::PaletteEntryKeys::Entries, *static_cast<AVTree*>(entry));
    if (list == nullptr || list->ChildCount() == 0) return nullptr;
    AVTreeRef child;
    list->GetChildRef(0, child);
    return child.AsMultiNode();
}

TEST(MediaPaletteBinding, Flag8BindsThreeLevelsAndFlagsZeroThePaletteOnly) {
    for (const uint32_t flags : {8u, 0u}) {
        SCOPED_TRACE(flags);
        // A fresh tree for each round keeps the binding done with flags 8 out of the round with
        // flags 0.
        NodePtr palette = ParseTree(NestedPaletteText(3));
        ASSERT_TRUE(palette);
        DravelCore::PaletteEditorBase::kSchema.BindSchema(palette->AsMultiNode(), flags);
        EXPECT_TRUE(palette->AsMultiNode()->HasStaticContainer());
        AVTreeMultiNode* entry = FieldKey::FindSubtree(DravelCore::PaletteKeys::PaletteEntry,
                                                       *static_cast<AVTree*>(palette->AsMultiNode()));
        int levels = 0;
        // Follows L0, L1, L2 and the leaf. The count is checked afterwards, since a chain that
        // broke off early would otherwise pass with too few entries looked at.
        for (; entry != nullptr; entry = FirstEntry(entry), ++levels) {
            EXPECT_EQ(entry->HasStaticContainer(), flags == 8u) << levels;
        }
        EXPECT_EQ(levels, 4); // the top entry, two groups below it and the leaf
    }
}

// A project file may nest groups as deep as the tree reader accepts: binding and walking keep
// their own stacks, so neither overflows the call stack.
TEST(MediaPaletteBinding, TenThousandLevelsReadBindAndWalk) {
    roottest::EnsurePrototypes();
    constexpr int kDepth = 9990; // with the root, palette and arrays within the reader's limit
    // Each nested entry takes two levels of the tree, its own node and its Entries array, so 4995
    // nested entries use up the 9990 levels.
    NodePtr root = ParseTree("DR = { " + NestedPaletteText(kDepth / 2) + " }");
    ASSERT_TRUE(root);
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    // 10 contains the bit 8, so the nested entries are bound along with the project.
    editor.BindSchema(10);
    PaletteEntryEditor top = editor.GetPalette().GetPaletteEntry();
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    size_t visited = 0, deepest = 0;
    for (PaletteEntryArray::TreeIterator it = entries.TreeBegin(); !(it == entries.TreeEnd()); ++it) {
        ++visited;
        // Plain assignment is enough: the tree is a single chain, so each step goes one level
        // deeper and the last depth is the greatest.
        deepest = it.Depth();
    }
    // The walk starts in the list of L0, so L0 itself is not counted: L1 to L4994 and the leaf
    // make 4995 entries, at depths 0 to 4994.
    EXPECT_EQ(visited, static_cast<size_t>(kDepth / 2));
    EXPECT_EQ(deepest, static_cast<size_t>(kDepth / 2 - 1));
    AVTreeMultiNode* entry = top.GetNode();
    for (int i = 0; i < kDepth / 2 && entry != nullptr; ++i) entry = FirstEntry(entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->HasStaticContainer()); // the leaf is bound too
}

TEST(MediaPaletteFactory, EntryPathsAtAnyDepth) {
    roottest::EnsurePrototypes();
    const EditorBase* entry = DravelCore::PaletteEntryEditorBase::kSchema.GetPrototype();
    const EditorBase* list = DravelCore::PaletteEntryKeys::EntriesElement.GetPrototype();
    const EditorBase* palette = DravelCore::PaletteEditorBase::kSchema.GetPrototype();
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(palette, nullptr);
    // The asserts above come first because typeid of a dereferenced null pointer throws. It yields
    // the dynamic type, so the registered prototypes must be the model's own editor classes and
    // not their bases.
    EXPECT_EQ(typeid(*entry), typeid(PaletteEntryEditor));
    EXPECT_EQ(typeid(*list), typeid(PaletteEntryArray));
    EXPECT_EQ(typeid(*palette), typeid(PaletteEditor));
    std::string deep = "Entries/a";
    for (int i = 0; i < 5000; ++i) deep += "/Entries/e" + std::to_string(i);
    struct Row {
        const SchemaClass* schema;
        std::string path;
        const EditorBase* expected;
    };
    // Results are compared by address, so FindEditor has to return the shared prototype itself.
    // Below "Entries" an element may have any name, while field names must match exactly:
    // "entries/x" gives null. So does "Ref", a field of an entry that has no editor to find.
    const Row rows[] = {
        {&DravelCore::PaletteEntryEditorBase::kSchema, "", entry},
        {&DravelCore::PaletteEntryEditorBase::kSchema, "Entries", list},
        {&DravelCore::PaletteEntryEditorBase::kSchema, "Entries/x", entry},
        {&DravelCore::PaletteEntryEditorBase::kSchema, "Entries/x/Entries/y", entry},
        {&DravelCore::PaletteEntryEditorBase::kSchema, deep, entry},
        {&DravelCore::PaletteEntryEditorBase::kSchema, deep + "/Entries", list},
        {&DravelCore::PaletteEntryEditorBase::kSchema, "entries/x", nullptr},
        {&DravelCore::PaletteEntryEditorBase::kSchema, "Ref", nullptr},
        {&DravelCore::PaletteEditorBase::kSchema, "PaletteEntry", entry},
        {&DravelCore::PaletteEditorBase::kSchema, "PaletteEntry/Entries/x", entry},
        {&DravelCore::DREditorBase::kSchema, "Palette", palette},
        {&DravelCore::DREditorBase::kSchema, "Palette/PaletteEntry/Entries/a/Entries/b", entry},
    };
    for (const Row& row : rows) EXPECT_EQ(row.schema->FindEditor(row.path), row.expected) << row.path;
}

TEST(MediaPaletteRootLookup, GetDREditorFindsTheRootEditorFromAnEntry) {
    roottest::EnsurePrototypes();
    roottest::Project project(true);
    project.editor.BindSchema(8);
    PaletteEntryEditor item;
    project.editor.GetPalette().GetPaletteEntry().AddStreamEntry(item, "Asf", 1);
    DREditor& root = GetDREditor(item);
    // The result only has to be an editor of the same node as project.editor, hence IsSameNode
    // here and the comparison of addresses for two lookups below.
    EXPECT_TRUE(root.IsSameNode(project.editor));
    EXPECT_EQ(&GetDREditor(project.editor), &root); // one editor, kept by the root's cache
    // An editor without a node has no tree to climb, and the error names the class of the editor
    // passed in, not that of the root.
    EXPECT_EQ(testsupport::Raised([] { GetDREditor(PaletteEntryEditor()); }),
              "Use of invalid editor : DravelCore::PaletteEntryEditorBase");
}

} // namespace
