// Schema editors over class descriptors: child factory, BindSchema, accessors and bad input.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "EditorTestSchema.h"
#include "EditorTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/tests/TreeTestSupport.h"
#include "dvd/tree/undo/TreeCache.h"

using namespace editortest;
using namespace TestSchema;

namespace {

using treetest::Parse;

class SchemaEditors : public ::testing::Test {
protected:
    void SetUp() override { RegisterPrototypes(); }
};

// An album with a cover, two tracks (the second with notes) and a tag (a set: a tree of named
// elements), all dynamic.
const char kAlbumText[] = R"(Album = {
    count = 1;
    Cover = { artist = "Nils"; year = 1971 }
    Tags = { Atag = { label = "jazz" } }
    title = "Blue";
    Tracks = [ { length = 100ULL }, { Notes = { text = "live" } } ]
})";

bool IsStatic(const AVTreeBase* node) {
    return node != nullptr && node->AsMultiNode()->HasStaticContainer();
}

const AVTreeBase* Child(const AVTreeBase* node, const char* path) {
    const AVTreeBase::ConstChildIterator it = node->AsMultiNode()->FindConstPath(path);
    return it.IsValid() ? it.AsMultiNode() : nullptr;
}

} // namespace

TEST_F(SchemaEditors, ChildFactoryFollowsPathsThroughTheDescriptors) {
    const SchemaClass& album = AlbumEditorBase::kSchema;
    struct Row {
        const char* path;
        EditorBase* expected;
    };
    const Row rows[] = {
        {"", album.GetPrototype()},
        {"Cover", CoverEditorBase::kSchema.GetPrototype()},
        {"cover", nullptr}, // heads compare exactly, letter case included
        {"tracks", nullptr},
        {"TAGS", nullptr},
        {"Tracks/Atrack/notes", nullptr},
        {"tags/Atag", nullptr},
        {"Cover/artist", nullptr},
        {"Tracks", AlbumKeys::TracksElement.GetPrototype()},
        {"Tracks/Atrack", TrackEditorBase::kSchema.GetPrototype()},
        {"Tracks/Atrack/Notes", NotesEditorBase::kSchema.GetPrototype()},
        {"Tracks/0/Notes", NotesEditorBase::kSchema.GetPrototype()},
        {"Tracks/Atrack/Bogus", nullptr},
        {"Tags", AlbumKeys::TagsElement.GetPrototype()},
        {"Tags/Atag", TagEditorBase::kSchema.GetPrototype()},
        {"title", nullptr}, // a value field has no class
        {"Bogus", nullptr},
        {"Bogus/Cover", nullptr},
    };
    for (const Row& row : rows) EXPECT_EQ(album.FindEditor(row.path), row.expected) << row.path;
    EXPECT_NE(album.GetPrototype(), nullptr);
    EXPECT_NE(dynamic_cast<AlbumEditor*>(album.GetPrototype()), nullptr);
    EXPECT_NE(dynamic_cast<TrackArray*>(AlbumKeys::TracksElement.GetPrototype()), nullptr);
    EXPECT_NE(dynamic_cast<TagSet*>(AlbumKeys::TagsElement.GetPrototype()), nullptr);
    EXPECT_EQ(album.GetChildFactory()("Cover"), CoverEditorBase::kSchema.GetPrototype());
    // Row lookup by name folds letter case as the key table does; the factory's does not.
    EXPECT_EQ(album.FindChildRow("cover"), album.FindChildRow(AlbumKeys::Cover));
    EXPECT_EQ(album.FindExactChildRow("cover"), nullptr);
    EXPECT_EQ(album.FindExactChildRow("Cover"), album.FindChildRow(AlbumKeys::Cover));
    EXPECT_EQ(album.FindExactChildRow("title"), nullptr); // a value field has no row
}

TEST_F(SchemaEditors, ClassNamesAndPrototypes) {
    EXPECT_STREQ(AlbumEditor().GetClassName(), "TestSchema::AlbumEditorBase");
    EXPECT_STREQ(AlbumEditorBase::kSchema.GetPrototype()->GetClassName(), "TestSchema::AlbumEditorBase");
    EXPECT_STREQ(NotesEditorBase::kSchema.GetPrototype()->GetClassName(), "TestSchema::NotesEditorBase");
    EXPECT_FALSE(AlbumEditorBase::kSchema.GetPrototype()->IsValid());
    AlbumEditorBase::kSchema.SetPrototype(AlbumEditor()); // replaces (and deletes) the earlier one
    EXPECT_NE(AlbumEditorBase::kSchema.GetPrototype(), nullptr);
    EXPECT_EQ(Raised<BadEditorExcept>([] { AlbumEditor().GetTitle(); }),
              "Use of invalid editor : EditorBase"); // the field editor's own class name
    EXPECT_EQ(Raised<BadEditorExcept>([] { AlbumEditor().GetCover(); }),
              "Use of invalid editor : TestSchema::AlbumEditorBase");
}

TEST_F(SchemaEditors, TheLocatorConstructorInstallsTheChildFactory) {
    const NodePtr root = NewTree("Album");
    const AlbumEditor album(On(root->AsMultiNode(), root->AsMultiNode()));
    const AVUndo::AVTreeCache* cache = AVUndo::FindCache(root->AsMultiNode());
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(cache->GetChildFactory() == AlbumEditorBase::kSchema.GetChildFactory());
    EXPECT_EQ(cache->GetChildFactory()(""), AlbumEditorBase::kSchema.GetPrototype());
}

TEST_F(SchemaEditors, BindSchemaWithFlag8BindsEveryElementAndChild) {
    const NodePtr root = Parse(kAlbumText);
    AlbumEditorBase::kSchema.BindSchema(root->AsMultiNode(), kStaticRecursive);
    EXPECT_TRUE(IsStatic(root.Get()));
    EXPECT_TRUE(IsStatic(Child(root.Get(), "Cover")));
    EXPECT_TRUE(IsStatic(Child(root.Get(), "Tracks/0")));
    EXPECT_TRUE(IsStatic(Child(root.Get(), "Tracks/1")));
    EXPECT_TRUE(IsStatic(Child(root.Get(), "Tracks/1/Notes")));
    EXPECT_TRUE(IsStatic(Child(root.Get(), "Tags/Atag")));

    AlbumEditor album(On(root->AsMultiNode(), root->AsMultiNode()));
    EXPECT_EQ(album.GetCount(), 1u);
    EXPECT_EQ(album.GetTitle(), "Blue");
    EXPECT_EQ(album.GetCover().GetArtist(), "Nils");
    EXPECT_EQ(album.GetCover().GetYear(), 1971);
    EXPECT_EQ(album.GetTracks().GetAt(0).GetLength(), 100u);
    EXPECT_EQ(album.GetTracks().GetAt(1).GetNotes().GetText(), "live");
    EXPECT_EQ(album.GetTags().GetAt(0).GetLabel(), "jazz");
}

TEST_F(SchemaEditors, BindSchemaWithoutFlag8BindsOnlyTheNode) {
    const NodePtr root = Parse(kAlbumText);
    AlbumEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
    EXPECT_TRUE(IsStatic(root.Get()));
    EXPECT_FALSE(IsStatic(Child(root.Get(), "Cover")));
    EXPECT_FALSE(IsStatic(Child(root.Get(), "Tracks/1")));
    EXPECT_FALSE(IsStatic(Child(root.Get(), "Tracks/1/Notes")));
    AlbumEditorBase::kSchema.BindSchema(nullptr, kStaticRecursive); // nothing
}

TEST_F(SchemaEditors, ChildGettersBindOrUnbindTheChild) {
    // A static node binds the child to its class without recursion.
    const NodePtr root = Parse(kAlbumText);
    AlbumEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
    AlbumEditor album(On(root->AsMultiNode(), root->AsMultiNode()));
    CoverEditor cover = album.GetCover();
    EXPECT_TRUE(IsStatic(cover.GetNode()));
    EXPECT_EQ(cover.GetRoot(), root.Get());
    EXPECT_EQ(cover.GetArtist(), "Nils");
    EXPECT_EQ(cover.GetIndexInParent(), 1); // the slot of "Cover"
    EXPECT_FALSE(cover.IsInDynamicParent());

    // A dynamic node makes the child dynamic.
    TrackArray tracks = album.GetTracks();
    EXPECT_EQ(tracks.GetElementClass(), &AlbumKeys::TracksElement);
    TrackEditor track = tracks.GetAt(1);
    EXPECT_FALSE(IsStatic(track.GetNode()));
    EXPECT_EQ(track.GetIndexInParent(), 1);
    const NodePtr staticNotes = NewTree("Notes");
    NotesEditorBase::kSchema.BindSchema(staticNotes->AsMultiNode(), 0);
    track.SetNotes(NotesEditor(On(staticNotes->AsMultiNode())));
    EXPECT_FALSE(IsStatic(track.GetNotes().GetNode()));

    // A missing child is created empty.
    const NodePtr fresh = NewTree("Album");
    AlbumEditor empty(On(fresh->AsMultiNode(), fresh->AsMultiNode()));
    EXPECT_EQ(empty.GetCover().GetYear(), -1);
    EXPECT_EQ(ChildNames(*fresh->AsMultiNode()), "Cover");
}

TEST_F(SchemaEditors, ChildSetterCopiesOrClears) {
    const NodePtr root = NewTree("Album");
    AlbumEditor album(On(root->AsMultiNode(), root->AsMultiNode()));
    const NodePtr other = NewTree("Elsewhere");
    CoverEditor source(On(other->AsMultiNode()));
    source.SetArtist("Ada");
    AVTree* child = album.SetCover(source);
    ASSERT_NE(child, nullptr);
    EXPECT_NE(child, other.Get());
    EXPECT_EQ(album.GetCover().GetArtist(), "Ada");
    EXPECT_EQ(album.SetCover(CoverEditor()), nullptr); // an unbound editor clears the field
    EXPECT_EQ(ChildNames(*root->AsMultiNode()), "");
}

TEST_F(SchemaEditors, TypedAccessorsCheckTheirRanges) {
    const NodePtr root = NewTree("Album");
    AlbumEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
    AlbumEditor album(On(root->AsMultiNode(), root->AsMultiNode()));
    EXPECT_EQ(album.GetScale(), 1.0);
    EXPECT_EQ(album.GetKind(), AlbumKind::Studio);
    album.SetKind(AlbumKind::Live);
    EXPECT_EQ(album.GetKind(), AlbumKind::Live);
    album.SetCount(2);
    EXPECT_EQ(Raised<std::range_error>([&] { album.SetCount(3); }),
              "FieldEditor<>::Set() : field count out of range");
    EXPECT_EQ(Raised<std::range_error>([&] { album.SetGain(1.0000001); }),
              "FieldEditor<>::Set() : field gain out of range");
    EXPECT_EQ(Raised<std::range_error>([&] { album.SetScale(0.5); }),
              "FieldEditor<>::Set() : field scale out of range");
    EXPECT_EQ(album.GetCount(), 2u);
    EXPECT_EQ(album.GetScale(), 1.0);
}

TEST_F(SchemaEditors, TypedArraysHandOutElementEditors) {
    const NodePtr root = NewTree("Album");
    AlbumEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
    AlbumEditor album(On(root->AsMultiNode(), root->AsMultiNode()));
    TrackArray tracks = album.GetTracks();
    const NodePtr value = NewTree("value");
    for (int i = 0; i < 3; ++i) tracks.InsertChildAt(*value->AsMultiNode(), i);
    std::string names;
    uint64_t length = 10;
    for (TrackEditor track : tracks) {
        names += track.GetName() + ' ';
        track.SetLength(length++);
    }
    EXPECT_EQ(names, "Atrack Btrack Ctrack ");
    EXPECT_EQ(tracks.FindByName("btrack").GetLength(), 11u);
    EXPECT_FALSE(tracks.FindByName("Dtrack").IsValid());
    EXPECT_EQ(ChildNames(*Child(root.Get(), "uniqueCounts")->AsMultiNode()), "track");

    TagSet tags = album.GetTags();
    tags.AddChild(*value->AsMultiNode());
    EXPECT_EQ(tags.GetAt(0).GetName(), "Atag");
    EditorBase* copy = tags.Clone();
    EXPECT_NE(dynamic_cast<TagSet*>(copy), nullptr);
    EXPECT_EQ(dynamic_cast<TagSet*>(copy)->GetElementClass(), &AlbumKeys::TagsElement);
    delete copy;
}

// ---- Bad input: children the schema does not know.

TEST_F(SchemaEditors, BindSchemaRefusesAnUnknownChildAndLeavesTheNode) {
    const NodePtr root = Parse(R"(Album = { title = "Blue"; bogus = 1 })");
    EXPECT_EQ(
        Raised<std::runtime_error>([&] { AlbumEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0); }),
        "Named item (bogus) not found in container");
    EXPECT_FALSE(IsStatic(root.Get()));
    EXPECT_EQ(ChildNames(*root->AsMultiNode()), "bogus,title");
    // Flag 2 skips it.
    AlbumEditorBase::kSchema.BindSchema(root->AsMultiNode(), kStaticSkipUnmatched);
    EXPECT_TRUE(IsStatic(root.Get()));
    EXPECT_EQ(AlbumEditor(On(root->AsMultiNode())).GetTitle(), "Blue");
}

TEST_F(SchemaEditors, BindSchemaRefusesAChildOfAnotherClass) {
    const NodePtr root = Parse(R"(Album = { title = 5 })");
    EXPECT_EQ(Raised<std::bad_cast>([&] { AlbumEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0); }),
              "Can not convert types in static trees.");
    EXPECT_FALSE(IsStatic(root.Get()));
}

TEST_F(SchemaEditors, BindSchemaRecursionRefusesBadElements) {
    const NodePtr unknownInElement = Parse(R"(Album = { Tracks = [ { length = 1ULL }, { speed = 2 } ] })");
    EXPECT_EQ(Raised<std::runtime_error>([&] {
                  AlbumEditorBase::kSchema.BindSchema(unknownInElement->AsMultiNode(), kStaticRecursive);
              }),
              "Named item (speed) not found in container");
    EXPECT_FALSE(IsStatic(Child(unknownInElement.Get(), "Tracks/1")));

    const NodePtr scalarElement = Parse(R"(Album = { Tracks = [ 7 ] })");
    EXPECT_EQ(Raised<std::bad_cast>([&] {
                  AlbumEditorBase::kSchema.BindSchema(scalarElement->AsMultiNode(), kStaticRecursive);
              }),
              "bad cast");

    const NodePtr arrayForTree = Parse(R"(Album = { Tracks = [ [ 1 ] ] })");
    EXPECT_EQ(Raised<std::runtime_error>([&] {
                  AlbumEditorBase::kSchema.BindSchema(arrayForTree->AsMultiNode(), kStaticRecursive);
              }),
              "Illegal operator (Static arrays are not currently supported.) on static tree.");
}

// ---- Names a file spells in another letter case.

TEST_F(SchemaEditors, BindingGivesAdoptedSubtreesTheirKeysSpelling) {
    // The tree matches names without regard to case, the child factory matches them exactly: a
    // subtree bound under the file's spelling would have no editor class.
    const NodePtr root = Parse(
        R"(Album = { cover = { year = 1 } TRACKS = [ { NOTES = { text = "x" } } ] tags = { atag = { label = "y" } } })");
    AlbumEditor album(On(root->AsMultiNode(), root->AsMultiNode()));
    album.BindSchema(kStaticRecursive);
    struct Row {
        const char* path; // found without regard to case
        const char* expected;
    };
    const Row rows[] = {
        {"cover", "Album/Cover"},
        {"tracks/0/notes", "Album/Tracks/0/Notes"},
        {"tags/atag", "Album/Tags/atag"}, // an element keeps its own name
    };
    for (const Row& row : rows) {
        const AVTreeBase* node = Child(root.Get(), row.path);
        ASSERT_NE(node, nullptr) << row.path;
        EXPECT_EQ(node->GetPathText(), row.expected);
    }
    NotesEditor notes(On(const_cast<AVTreeMultiNode*>(Child(root.Get(), "Tracks/0/Notes")->AsMultiNode()),
                         root->AsMultiNode()));
    EXPECT_STREQ(notes.GetParentEditor().GetClassName(), "TestSchema::TrackEditorBase");
    EXPECT_NE(dynamic_cast<TrackArray*>(&TrackEditor(notes.GetParentEditor().GetLocator()).GetParentEditor()),
              nullptr);
    CoverEditor cover(
        On(const_cast<AVTreeMultiNode*>(Child(root.Get(), "Cover")->AsMultiNode()), root->AsMultiNode()));
    EXPECT_STREQ(cover.GetParentEditor().GetClassName(), "TestSchema::AlbumEditorBase");

    // A refused binding renames nothing.
    const NodePtr refused = Parse(R"(Album = { cover = { year = 1 } bogus = 1 })");
    EXPECT_THROW(AlbumEditorBase::kSchema.BindSchema(refused->AsMultiNode(), 0), std::runtime_error);
    EXPECT_EQ(ChildNames(*refused->AsMultiNode()), "bogus,cover");
}

TEST_F(SchemaEditors, BindDocumentNamesTheRefusedNode) {
    struct Row {
        const char* text;
        uint32_t flags;
        const char* message; // empty: bound
        const char* context;
    };
    const Row rows[] = {
        {R"(Album = { bogus = 1 })", 0, "Named item (bogus) not found in container", "Album"},
        {R"(Album = { Tracks = [ { length = 1ULL }, { speed = 2 } ] })", kStaticRecursive,
         "Named item (speed) not found in container", "Album/Tracks/1"},
        {R"(Album = { Tracks = [ { Notes = { d = 1 } } ] })", kStaticRecursive,
         "Named item (d) not found in container", "Album/Tracks/0/Notes"},
        {R"(Album = { Tags = { Atag = { label = "x" } Btag = { f = 1 } } })", kStaticRecursive,
         "Named item (f) not found in container", "Album/Tags/Btag"},
        {R"(Album = { Cover = { artist = 5 } })", kStaticRecursive, "Can not convert types in static trees.",
         "Album/Cover"},
        {R"(Album = { Tracks = [ { }, 7 ] })", kStaticRecursive | kStaticSkipUnmatched, "bad cast",
         "Album/Tracks/1"},
        {R"(Album = { Tracks = [ [ 1 ] ] })", kStaticRecursive | kStaticSkipUnmatched,
         "Illegal operator (Static arrays are not currently supported.) on static tree.", "Album/Tracks/0"},
        {R"(Album = { Tracks = [ { speed = 2 } ] junk = 1 })", kStaticRecursive | kStaticSkipUnmatched, "",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const NodePtr root = Parse(row.text);
        ASSERT_TRUE(root);
        try {
            AlbumEditorBase::kSchema.BindDocument(root->AsMultiNode(), row.flags);
            EXPECT_STREQ(row.message, "");
            EXPECT_TRUE(IsStatic(root.Get()));
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetDomain(), kDomainDVD);
            EXPECT_EQ(error.GetError(), -19013);
            EXPECT_STREQ(error.what(), row.message);
            EXPECT_EQ(error.GetContext(), row.context);
        }
    }
    AlbumEditorBase::kSchema.BindDocument(nullptr, kStaticRecursive); // nothing
}

TEST_F(SchemaEditors, ChildGetterRefusesUnknownChildrenOfTheChild) {
    const NodePtr root = Parse(R"(Album = { Cover = { artist = "Nils"; colour = 3 } })");
    AlbumEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
    AlbumEditor album(On(root->AsMultiNode(), root->AsMultiNode()));
    EXPECT_EQ(Raised<std::runtime_error>([&] { album.GetCover(); }),
              "Named item (colour) not found in container");
    EXPECT_FALSE(IsStatic(Child(root.Get(), "Cover")));
}
