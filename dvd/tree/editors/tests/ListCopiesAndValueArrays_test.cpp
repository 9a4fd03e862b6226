// List insertions of copies, the alternative list operation names, and value-array keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "EditorTestSchema.h"
#include "EditorTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/undo/UndoLog.h"

using namespace editortest;
using namespace TestSchema;

namespace {

// An album with an undo log, as the list tests use it.
class ListCopies : public LoggedAlbum {};

// The elements of an integer value array, joined by commas; "absent" without the array.
std::string ValuesOf(const AVTreeKey& key, const AVTreeBase& node) {
    // A missing array and an empty one are kept apart: the empty one gives an empty string.
    if (FieldKey::FindArray(key, node) == nullptr) return "absent";
    std::string text;
    for (uint32_t i = 0; i < ValueArrayKey::Count(key, node); ++i) {
        if (i != 0) text += ',';
        text += std::to_string(ValueArrayKey::At(key, node, i));
    }
    return text;
}

const AVTreeKey kOffsets = AVTreeKey::MakeIntArray("Offsets", 0, 0, -1);
// The second argument is the element default. It is 7 here and 0 for Offsets, so padding with the
// default can be told from padding with zero.
const AVTreeKey kLevels = AVTreeKey::MakeIntArray("Levels", 7, 0, -1);

} // namespace

TEST_F(ListCopies, InsertAndAppendCopyTheGivenNodeUnderNewNamesAndBindNothing) {
    AlbumEditor album = Album();
    TrackArray tracks = album.GetTracks();
    const NodePtr source = NewTree("source");
    source->AsMultiNode()->AddChild(new AVTreeLeaf(InternName("length"), int64_t{90}));
    const PlainEditor given(On(source->AsMultiNode()));
    // Generated names follow the order of insertion, not the position: the first copy is Atrack
    // even after Btrack is put in front of it.
    EXPECT_EQ(tracks.Append(given).GetName(), "Atrack");
    EXPECT_EQ(tracks.Insert(given, 0).GetName(), "Btrack");
    EXPECT_EQ(ChildNames(*tracks.GetNode()), "Btrack,Atrack");
    // Position 1 is Atrack after the insertion at 0; its length 90 comes from the source's child,
    // so the contents were copied and only the name was replaced.
    EXPECT_EQ(tracks.GetAt(1).GetLength(), 90u);
    EXPECT_FALSE(tracks.GetAt(0).GetNode()->HasStaticContainer());
    EXPECT_EQ(source->AsMultiNode()->ChildCount(), 1u); // the caller keeps its node
    EXPECT_EQ(ChangeCount(), 3u);                       // the array's creation and two insertions

    TagSet tags = album.GetTags();
    // The set starts again at A although the track list has already used A and B.
    EXPECT_EQ(tags.Append(given).GetName(), "Atag");
    EXPECT_EQ(Raised<BadEditorExcept>([&] { tracks.Append(PlainEditor()); }),
              "Use of invalid editor : EditorBase");
    // The refused append left the list at its two copies.
    EXPECT_EQ(tracks.GetCount(), 2u);
}

TEST_F(ListCopies, SchemaNamesAreTheListOperations) {
    AlbumEditor album = Album();
    TrackArray tracks = album.GetTracks();
    EXPECT_EQ(tracks.AppendNew().GetName(), "Atrack");
    EXPECT_EQ(tracks.InsertNew(0).GetName(), "Btrack");
    EXPECT_EQ(tracks.AppendNew().GetName(), "Ctrack");
    // The target counts positions before the element is taken out: with three tracks, 3 means past
    // the end, so Btrack moves from first to last.
    tracks.Move(0, 3);
    EXPECT_EQ(ChildNames(*tracks.GetNode()), "Atrack,Ctrack,Btrack");
    tracks.Erase(1);
    EXPECT_EQ(ChildNames(*tracks.GetNode()), "Atrack,Btrack");
    EXPECT_EQ(tracks.Find("Btrack").GetIndexInParent(), 1);
    // An unknown name gives an invalid editor to test, whereas an empty name is an error and
    // raises.
    EXPECT_FALSE(tracks.Find("Ctrack").IsValid());
    EXPECT_EQ(Raised<std::runtime_error>([&] { tracks.Find(""); }), "Node name is empty");

    TagSet tags = album.GetTags();
    const TagEditor made = tags.FindOrCreate("live");
    // The second call finds the tag made by the first, so the count stays at 1.
    EXPECT_TRUE(tags.FindOrCreate("live").IsSameNode(made));
    EXPECT_EQ(tags.GetCount(), 1u);
}

TEST_F(ListCopies, IntegerValueArrayIsWrittenByIndexInLoggedSteps) {
    const NodePtr node = NewTree("e");
    AVTreeBase& tree = *node.Get();
    EXPECT_EQ(ValuesOf(kOffsets, tree), "absent");
    // Reading from a missing array answers the element default instead of raising.
    EXPECT_EQ(ValueArrayKey::At(kOffsets, tree, 0), 0u);
    EXPECT_EQ(ValueArrayKey::At(kLevels, tree, 5), 7u); // the element default
    // Writing index 3 of a missing array creates it and fills indexes 0 to 2 with the default
    // first.
    ValueArrayKey::SetAt(kOffsets, tree, 3, 5000, &accessor);
    EXPECT_EQ(ValuesOf(kOffsets, tree), "0,0,0,5000");
    // An existing element is replaced by an erase and an insert, so this one write counts as two
    // changes.
    ValueArrayKey::SetAt(kOffsets, tree, 1, 800, &accessor);
    EXPECT_EQ(ValuesOf(kOffsets, tree), "0,800,0,5000");
    EXPECT_EQ(ValueArrayKey::At(kOffsets, tree, 9), 0u);
    // The largest 32-bit value must come back unsigned, not as -1.
    ValueArrayKey::SetAt(kOffsets, tree, 0, 4294967295u, &accessor);
    EXPECT_EQ(ValueArrayKey::At(kOffsets, tree, 0), 4294967295u);
    // creation 1, three defaults and the value 4, erase and insert 2, erase and insert 2
    EXPECT_EQ(ChangeCount(), 9u);

    ValueArrayKey::SetAt(kLevels, tree, 2, 1, &accessor);
    EXPECT_EQ(ValuesOf(kLevels, tree), "7,7,1");
    // Growing from 3 to 5 appends the default 7 twice; shrinking to 2 afterwards drops elements
    // from the end, including the written 1.
    ValueArrayKey::Resize(kLevels, tree, 5, &accessor);
    EXPECT_EQ(ValuesOf(kLevels, tree), "7,7,1,7,7");
    ValueArrayKey::Resize(kLevels, tree, 2, &accessor);
    EXPECT_EQ(ValuesOf(kLevels, tree), "7,7");
    const AVTreeKey absent = AVTreeKey::MakeIntArray("Absent", 0, 0, -1);
    // Resizing a missing array to 0 does not create an empty one.
    ValueArrayKey::Resize(absent, tree, 0, &accessor);
    EXPECT_EQ(ValuesOf(absent, tree), "absent");
}

TEST_F(ListCopies, IntegerValueArrayStepsUndoToTheEmptyNode) {
    // The node is added before the action begins and without the accessor, so the undo empties "e"
    // but leaves it in place, and the reference stays usable.
    AVTreeBase& tree = *root->AsMultiNode()->AddChild(new AVTree(InternName("e"))).AsTree();
    {
        AVUndo::Action action(accessor, 1, root.Get());
        ValueArrayKey::SetAt(kOffsets, tree, 2, 9, &accessor);
        // The second write replaces the first, so the action holds the creation, the padding and a
        // replacement, all taken back by a single Undo.
        ValueArrayKey::SetAt(kOffsets, tree, 2, 10, &accessor);
        action.Commit();
    }
    EXPECT_EQ(ValuesOf(kOffsets, tree), "0,0,10");
    accessor.Undo(root.Get(), false);
    EXPECT_EQ(ValuesOf(kOffsets, tree), "absent");
}

TEST_F(ListCopies, TextInAnIntegerValueArrayIsABadCast) {
    const NodePtr node = NewTree("e");
    AVTreeMultiNode* array =
        node->AsMultiNode()->AddChild(new AVTreeArray(InternName("Offsets"))).AsMultiNode();
    // The element is put in by hand, past the key, to get text where integers are expected.
    array->AddChild(new AVTreeLeaf(NameAtom(), std::string("x")));
    // Counting does not look at element types; the mismatch surfaces only when the element is
    // read, and it is neither converted nor replaced by the default.
    EXPECT_EQ(ValueArrayKey::Count(kOffsets, *node.Get()), 1u);
    EXPECT_THROW(ValueArrayKey::At(kOffsets, *node.Get(), 0), std::bad_cast);
}
