// Typed lists and child getters of schema editors: list insertions, element binding, sets as trees,
// factories.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "EditorTestSchema.h"
#include "EditorTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/tests/TreeTestSupport.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/tree/undo/UndoLog.h"

using namespace editortest;
using namespace TestSchema;

namespace {

// Checks the typed lists and child getters that schema editors offer, on arrays (tracks) and on
// sets (tags), which are trees ordered by name. Tests take an album editor, fetch a list from it,
// insert through the list, then inspect names, positions, logged changes and whether the new nodes
// are static. Whether a new element is bound depends on the list's owner, so several tests run
// once with a plain album and once with a bound one. The fixture's accessor records edits, which
// lets tests count changes and undo them. Later tests cover binding through an editor or the
// schema, and which unknown child is reported first.
bool NodeIsStatic(const AVTreeMultiNode* node) {
    return node != nullptr && node->HasStaticContainer();
}

// The tree or array at the path below the node; null when there is none.
const AVTreeMultiNode* NodeAt(const NodePtr& node, const char* path) {
    // Steps are separated by slashes, and array elements can be reached by position, as in
    // "Tracks/0".
    const AVTreeBase::ConstChildIterator it = node->AsMultiNode()->FindConstPath(path);
    return it.IsValid() ? it.AsMultiNode() : nullptr;
}

// A plain album whose edits are recorded in an undo log.
class SchemaLists : public LoggedAlbum {};

} // namespace

// ---- List operations.

TEST_F(SchemaLists, ArrayInsertionsNameAndPlaceElements) {
    AlbumEditor album = Album();
    TrackArray tracks = album.GetTracks();
    EXPECT_EQ(tracks.InsertAt(0).GetName(), "Atrack");
    // Btrack goes in front of Atrack: the letter counts generated names, while the position only
    // decides the place.
    EXPECT_EQ(tracks.InsertAt(0).GetName(), "Btrack");
    EXPECT_EQ(tracks.Append().GetName(), "Ctrack");
    // A given name uses up no letter, so the next generated name is still Dtrack.
    EXPECT_EQ(tracks.InsertNamed(1, "intro").GetName(), "intro");
    EXPECT_EQ(tracks.InsertAt(99).GetName(), "Dtrack"); // clamped: appended
    EXPECT_EQ(ChildNames(*tracks.GetNode()), "Btrack,intro,Atrack,Ctrack,Dtrack");
    EXPECT_EQ(tracks.GetAt(2).GetChildCount(), 0u); // a new element is empty
    EXPECT_NE(tracks.GetAt(2).GetNode()->AsTree(), nullptr);

    // Remembered so that the refused insertion and the successful search below can be shown to log
    // nothing.
    const uint32_t changes = ChangeCount();
    EXPECT_EQ(Raised<std::runtime_error>([&] { tracks.InsertNamed(0, "intro"); }),
              "\"intro\" already in array.");
    EXPECT_EQ(tracks.FindOrAppendByName("intro").GetNode(), tracks.GetAt(1).GetNode());
    EXPECT_EQ(ChangeCount(), changes); // found: nothing recorded
    // Five elements exist, so the missing name is appended at index 5, as one logged change.
    EXPECT_EQ(tracks.FindOrAppendByName("outro").GetIndexInParent(), 5);
    EXPECT_EQ(ChangeCount(), changes + 1);
    EXPECT_EQ(Raised<std::runtime_error>([&] { tracks.FindOrAppendByName(""); }), "Node name is empty");
    // The five first insertions and "outro"; the duplicate and the empty name added nothing.
    EXPECT_EQ(tracks.GetChildCount(), 6u);
}

TEST_F(SchemaLists, SetInsertionsKeepNamesUnique) {
    AlbumEditor album = Album();
    TagSet tags = album.GetTags();
    ASSERT_NE(tags.GetNode()->AsTree(), nullptr);
    EXPECT_EQ(tags.InsertAt(7).GetName(), "Atag"); // a set has no positions
    EXPECT_EQ(tags.InsertNamed(0, "rock").GetName(), "rock");
    EXPECT_EQ(tags.Append().GetName(), "Btag");
    // The set is ordered by name, so rock comes last although it was inserted before Btag.
    EXPECT_EQ(ChildNames(*tags.GetNode()), "Atag,Btag,rock");

    const uint32_t changes = ChangeCount();
    // A refused name must raise before anything is recorded; the count is compared after both
    // failures and the search.
    EXPECT_EQ(Raised<std::runtime_error>([&] { tags.InsertNamed(0, "rock"); }), "\"rock\" already in array.");
    EXPECT_EQ(Raised<std::runtime_error>([&] { tags.InsertNamed(0, ""); }), "Node name is empty");
    EXPECT_EQ(tags.FindOrAppendByName("rock").GetNode(), tags.FindByName("rock").GetNode());
    EXPECT_EQ(ChangeCount(), changes);
    // A missing name is created and sorted in, between Btag and rock, not appended.
    EXPECT_EQ(tags.FindOrAppendByName("pop").GetName(), "pop");
    EXPECT_EQ(ChildNames(*tags.GetNode()), "Atag,Btag,pop,rock");
}

TEST_F(SchemaLists, NewElementsAreBoundWhenTheListsOwnerIsBound) {
    struct Row {
        const char* owner;
        bool bindOwner;
    };
    const Row rows[] = {{"plain", false}, {"bound", true}};
    for (const Row& row : rows) {
        const NodePtr album = NewTree("Album");
        // The owner has to be bound before the lists are used, since the elements take their state
        // from it as they are made.
        if (row.bindOwner) AlbumEditorBase::kSchema.BindSchema(album->AsMultiNode(), 0);
        AlbumEditor editor(On(album->AsMultiNode(), album->AsMultiNode()));
        TrackArray tracks = editor.GetTracks();
        TagSet tags = editor.GetTags();
        // Four ways to insert: at the end, at a position, by name, and by a search that finds
        // nothing. All have to treat binding alike. The braces are evaluated left to right, so the
        // insertions happen in this order.
        const TrackEditor made[] = {tracks.Append(), tracks.InsertAt(0), tracks.InsertNamed(1, "x"),
                                    tracks.FindOrAppendByName("y")};
        for (const TrackEditor& track : made)
            EXPECT_EQ(NodeIsStatic(track.GetNode()), row.bindOwner) << row.owner;
        const TagEditor madeTags[] = {tags.Append(), tags.InsertNamed(0, "x"), tags.FindOrAppendByName("y")};
        for (const TagEditor& tag : madeTags)
            EXPECT_EQ(NodeIsStatic(tag.GetNode()), row.bindOwner) << row.owner;
        // A bound element reads its defaults from its slots.
        EXPECT_EQ(tracks.GetAt(0).GetLength(), 0u) << row.owner;
        EXPECT_EQ(tags.FindByName("x").GetLabel(), "") << row.owner;
    }

    // A list without an owner keeps its new elements plain.
    const NodePtr loose = NewArray("Tracks");
    // The locator's second member, the document root, is null, and no owner stands above the
    // array. The element class is still given and supplies the name.
    TrackArray tracks(
        EditorLocator{loose->AsMultiNode(), nullptr, AVUndoAccessor(), &AlbumKeys::TracksElement});
    EXPECT_FALSE(NodeIsStatic(tracks.Append().GetNode()));
    EXPECT_EQ(ChildNames(*loose->AsMultiNode()), "track"); // no document root: the bare class name
}

TEST_F(SchemaLists, InsertionsAreUndoneWithTheirAction) {
    AlbumEditor album = Album();
    // Bound before the action opens, so the undo concerns the insertions and not the binding.
    album.BindSchema(0);
    TrackArray tracks = album.GetTracks();
    TagSet tags = album.GetTags();
    {
        AVUndo::Action action(accessor, 1, root.Get());
        tracks.Append();
        tracks.InsertNamed(0, "x");
        tags.Append();
        tags.FindOrAppendByName("y");
        action.Commit();
    }
    EXPECT_EQ(tracks.GetChildCount(), 2u);
    EXPECT_EQ(tags.GetChildCount(), 2u);
    // The four insertions account for all the changes counted.
    EXPECT_EQ(ChangeCount(), 4u);
    // One Undo takes back the whole action across both lists; the list editors stay usable and
    // report no children.
    accessor.Undo(root.Get(), false);
    EXPECT_EQ(tracks.GetChildCount(), 0u);
    EXPECT_EQ(tags.GetChildCount(), 0u);
}

TEST_F(SchemaLists, UnboundListsRaiseBeforeChanging) {
    // There is no node, but the element class is given, so the error can name "track". The
    // default-built TagSet below has no class and its message ends after the colon.
    TrackArray tracks(EditorLocator{nullptr, nullptr, AVUndoAccessor(), &AlbumKeys::TracksElement});
    EXPECT_EQ(Raised<BadEditorExcept>([&] { tracks.Append(); }), "Use of invalid editor : track");
    EXPECT_EQ(Raised<BadEditorExcept>([&] { tracks.FindOrAppendByName("x"); }),
              "Use of invalid editor : track");
    EXPECT_EQ(Raised<BadEditorExcept>([] { TagSet().InsertNamed(0, "x"); }), "Use of invalid editor : ");
    EXPECT_EQ(Raised<BadEditorExcept>([] { TagSet().InsertAt(0); }), "Use of invalid editor : ");
}

TEST_F(SchemaLists, ListsOfListsInsertEmptyArrays) {
    const NodePtr tables = NewArray("Tables");
    EditorArray<PlainArray> list(On(tables->AsMultiNode(), root->AsMultiNode()));
    // The element type is itself an array editor, so Append makes an empty array rather than a
    // tree.
    const PlainArray table = list.Append();
    ASSERT_TRUE(table.IsValid());
    EXPECT_NE(table.GetNode()->AsArray(), nullptr);
    // The locator names no element class, so the name falls back to "unknown"; the letter in front
    // appears because a document root was given.
    EXPECT_EQ(ChildNames(*tables->AsMultiNode()), "Aunknown");
}

// ---- Member bind.

TEST_F(SchemaLists, MemberBindChecksTheEditorThenBindsItsNode) {
    // The editor is checked before any binding is tried, and the error carries the schema class
    // name.
    EXPECT_EQ(Raised<BadEditorExcept>([] { AlbumEditor().BindSchema(0); }),
              "Use of invalid editor : TestSchema::AlbumEditorBase");

    const NodePtr album = treetest::Parse(
        R"(Album = { Cover = { year = 1 } Tags = { Atag = { label = "x" } } Tracks = [ { length = 1ULL } ] })");
    AlbumEditor editor(On(album->AsMultiNode(), album->AsMultiNode()));
    // The recursive flag carries the binding on to the cover, the set element and the array
    // element checked below.
    editor.BindSchema(kStaticRecursive);
    for (const char* path : {"", "Cover", "Tags/Atag", "Tracks/0"}) {
        // The empty path stands for the album itself and is answered directly instead of being
        // looked up.
        const AVTreeMultiNode* node = *path == '\0' ? album->AsMultiNode() : NodeAt(album, path);
        EXPECT_TRUE(NodeIsStatic(node)) << path;
    }

    const NodePtr unknown = treetest::Parse(R"(Album = { bogus = 1; title = "t" })");
    AlbumEditor other(On(unknown->AsMultiNode(), unknown->AsMultiNode()));
    // With no flags an unknown child refuses the binding as a whole: the node stays dynamic, and
    // title is not bound on its own.
    EXPECT_EQ(Raised<std::runtime_error>([&] { other.BindSchema(0); }),
              "Named item (bogus) not found in container");
    EXPECT_FALSE(NodeIsStatic(unknown->AsMultiNode()));
    // The failed attempt leaves the node fit for another. Skipping what the schema does not know
    // lets it bind, and the known title keeps its value.
    other.BindSchema(kStaticSkipUnmatched);
    EXPECT_TRUE(NodeIsStatic(unknown->AsMultiNode()));
    EXPECT_EQ(other.GetTitle(), "t");
}

// ---- Tree getters install the child class's factory.

TEST_F(SchemaLists, TreeGettersInstallTheChildClassFactoryUnlessSkipped) {
    for (const bool bound : {false, true}) {
        const NodePtr album = NewTree("Album");
        if (bound) AlbumEditorBase::kSchema.BindSchema(album->AsMultiNode(), 0);
        AlbumEditor editor(On(album->AsMultiNode(), album->AsMultiNode()));
        // This getter has to run first. The ordinary one leaves a cache with a factory on the same
        // node, after which the null check below could no longer hold.
        const EditorLocator quiet = editor.GetCoverNodeWithoutFactory();
        ASSERT_NE(quiet.node, nullptr);
        EXPECT_EQ(AVUndo::FindCache(quiet.node), nullptr) << bound; // no editor was built either
        EXPECT_EQ(NodeIsStatic(quiet.node), bound);
        EXPECT_EQ(quiet.root, album.Get());

        const EditorLocator located = editor.GetCoverNode();
        EXPECT_EQ(located.node, quiet.node);
        const AVUndo::AVTreeCache* cache = AVUndo::FindCache(located.node);
        ASSERT_NE(cache, nullptr) << bound;
        // The factory belongs to the cover's class, not to the album's, and it is installed
        // whether or not the album was bound.
        EXPECT_TRUE(cache->GetChildFactory() == CoverEditorBase::kSchema.GetChildFactory()) << bound;
        EXPECT_EQ(RegisteredEditors(located.node), 0u); // nothing left registered
        EXPECT_EQ(NodeIsStatic(located.node), bound);
    }
}

// ---- Sets are trees.

TEST_F(SchemaLists, SetGetterKeepsAStoredSet) {
    for (const bool bound : {false, true}) {
        const NodePtr album =
            treetest::Parse(R"(Album = { Tags = { Atag = { label = "jazz" } Btag = { label = "pop" } } })");
        if (bound) AlbumEditorBase::kSchema.BindSchema(album->AsMultiNode(), 0);
        AlbumEditor editor(On(album->AsMultiNode(), album->AsMultiNode()));
        TagSet tags = editor.GetTags();
        // Compares node addresses: the getter must hand out the stored set, not a rebuilt one with
        // equal contents.
        EXPECT_EQ(tags.GetNode(), NodeAt(album, "Tags")) << bound;
        EXPECT_EQ(tags.GetElementClass(), &AlbumKeys::TagsElement);
        EXPECT_EQ(tags.GetChildCount(), 2u) << bound;
        EXPECT_EQ(tags.FindByName("Btag").GetLabel(), "pop") << bound;
        EXPECT_EQ(tags.GetAt(0).GetLabel(), "jazz") << bound;
    }

    // Absent: an empty tree is made; a child of the wrong kind is replaced by one.
    for (const char* text : {"Album = { }", "Album = { Tags = [ 1 ] }"}) {
        const NodePtr album = treetest::Parse(text);
        AlbumEditor editor(On(album->AsMultiNode(), album->AsMultiNode()));
        TagSet tags = editor.GetTags();
        EXPECT_NE(tags.GetNode()->AsTree(), nullptr) << text;
        EXPECT_EQ(tags.GetChildCount(), 0u) << text;
        // A single Tags child remains, so the array was replaced and not joined by a second child.
        EXPECT_EQ(ChildNames(*album->AsMultiNode()), "Tags") << text;
    }
}

TEST_F(SchemaLists, RecursiveBindWalksRowsInKeyOrderAndBindsSetElements) {
    // The first refused child in key order names the error: Cover, then Tags, then Tracks (each
    // track before the next, its notes with it).
    struct Row {
        const char* text;
        const char* error;
    };
    // The first three rows hold two unknown children in different places, and only the earlier may
    // be reported. In the third, d sits deeper than e but belongs to the first track, so it comes
    // first. The last row shows that a good first tag does not end the walk.
    const Row rows[] = {
        {R"(Album = { Cover = { a = 1 } Tags = { Atag = { b = 1 } } })",
         "Named item (a) not found in container"},
        {R"(Album = { Tags = { Atag = { b = 1 } } Tracks = [ { c = 1 } ] })",
         "Named item (b) not found in container"},
        {R"(Album = { Tracks = [ { Notes = { d = 1 } }, { e = 1 } ] })",
         "Named item (d) not found in container"},
        {R"(Album = { Tags = { Atag = { label = "x" } Btag = { f = 1 } } })",
         "Named item (f) not found in container"},
    };
    for (const Row& row : rows) {
        const NodePtr album = treetest::Parse(row.text);
        EXPECT_EQ(Raised<std::runtime_error>(
                      [&] { AlbumEditorBase::kSchema.BindSchema(album->AsMultiNode(), kStaticRecursive); }),
                  row.error)
            << row.text;
    }

    // Every set element is bound; nothing absent is created.
    const NodePtr album = treetest::Parse(R"(Album = { Tags = { Atag = { label = "x" } Btag = { } } })");
    // Btag is empty but present, so it is bound as well; being bound depends on the element
    // existing, not on its contents.
    AlbumEditorBase::kSchema.BindSchema(album->AsMultiNode(), kStaticRecursive);
    EXPECT_TRUE(NodeIsStatic(NodeAt(album, "Tags/Atag")));
    EXPECT_TRUE(NodeIsStatic(NodeAt(album, "Tags/Btag")));
    // These children are known to the schema but missing from the text. The lookups do not create
    // them either, so null shows that the binding left them out.
    EXPECT_EQ(FieldKey::FindSubtree(AlbumKeys::Cover, *album), nullptr);
    EXPECT_EQ(FieldKey::FindArray(AlbumKeys::Tracks, *album), nullptr);
    EXPECT_EQ(FieldKey::FindSubtree(AlbumKeys::uniqueCounts, *album), nullptr);
}
