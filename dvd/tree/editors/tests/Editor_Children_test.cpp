// Editor child operations: logged inserts, sets, erases and moves, navigation to parent and root.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "EditorTestSchema.h"
#include "EditorTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorClipboard.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/KeyGroup.h"

using namespace editortest;

namespace {

NameRecord gPgc("pgc");

// A document whose edits are recorded: the root "Project" with the array "pgcArray", and an undo
// root whose log the test reads back.
struct LoggedDocument {
    NodePtr root = NewTree("Project");
    AVTreeArray* array = root->AsTree()->NewChildArray("pgcArray");
    NodePtr undoRoot = NewTree("Undo");
    AVUndoAccessor accessor{undoRoot.Get()};

    EditorLocator ArrayLocator() { return EditorLocator{array, root->AsMultiNode(), accessor, &gPgc}; }
    EditorLocator RootLocator() {
        return EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr};
    }

    // "type:to" of every change recorded, oldest first.
    std::string Changes() const {
        const ArrayAccessor<AVUndo::Change> changes = accessor.GetLog().Changes();
        std::string text;
        for (uint32_t i = 0; i < changes.Count(); ++i) {
            const AVUndo::Change change = changes.At(i);
            if (!text.empty()) text += ' ';
            text += std::to_string(change.GetType()) + ":" + std::to_string(change.GetTo());
        }
        return text;
    }
};

// Records the names of the nodes announced as leaving the document.
class RemovalRecorder : public AVUndo::NotifyBase {
public:
    void OnTreeGone(ConstEditorBase node) override { names.push_back(node.GetName()); }
    std::vector<std::string> names;
};

} // namespace

TEST(EditorChildren, InsertChildAtNamesCopiesAndLogs) {
    LoggedDocument doc;
    PlainArray editor(doc.ArrayLocator());
    const NodePtr value = NewTree("value");
    value->AsTree()->AddChild(new AVTreeLeaf(InternName("n"), int32_t{7}));

    const EditorLocator first = editor.InsertChildAt(*value->AsMultiNode(), 0);
    const EditorLocator second = editor.InsertChildAt(*value->AsMultiNode(), 0);
    const EditorLocator third = editor.InsertChildAt(*value->AsMultiNode(), 99); // clamped: appended
    EXPECT_EQ(ChildNames(*doc.array), "Bpgc,Apgc,Cpgc");
    EXPECT_EQ(second.node, doc.array->Find("Bpgc").AsMultiNode());
    EXPECT_EQ(first.node, doc.array->Find("Apgc").AsMultiNode());
    EXPECT_EQ(third.node, doc.array->Find("Cpgc").AsMultiNode());
    EXPECT_EQ(first.root, doc.root.Get());
    EXPECT_NE(first.node, value.Get()); // a copy; the caller keeps its node
    EXPECT_EQ(value->GetParent(), nullptr);
    EXPECT_TRUE(PlainEditor(first).HasEqualTree(PlainEditor(On(value->AsMultiNode()))));
    EXPECT_EQ(doc.Changes(), "1:0 1:0 1:2");
}

TEST(EditorChildren, InsertOnATreeUsesUpAName) {
    LoggedDocument doc;
    PlainArray editor(EditorLocator{doc.root->AsMultiNode(), doc.root->AsMultiNode(), doc.accessor, &gPgc});
    const NodePtr value = NewTree("value");
    EXPECT_EQ(Raised<BadEditorExcept>([&] { editor.InsertChildAt(*value->AsMultiNode(), 0); }),
              "Use of invalid editor : Using an tree as an array.");
    EXPECT_EQ(editor.MakeUniqueName(), "Bpgc");
    EXPECT_EQ(Raised<BadEditorExcept>([&] { editor.MoveChild(0, 1); }),
              "Use of invalid editor : Using an tree as an array.");
}

TEST(EditorChildren, InsertNamedChildRefusesAnExistingName) {
    LoggedDocument doc;
    PlainArray editor(doc.ArrayLocator());
    const NodePtr value = NewTree("value");
    editor.InsertNamedChild(*value->AsMultiNode(), 0, "menu");
    editor.InsertNamedChild(*value->AsMultiNode(), 0, ""); // unnamed
    EXPECT_EQ(ChildNames(*doc.array), "-,menu");
    EXPECT_EQ(Raised<std::runtime_error>([&] { editor.InsertNamedChild(*value->AsMultiNode(), 0, "MENU"); }),
              "\"MENU\" already in array.");
    EXPECT_EQ(ChildNames(*doc.array), "-,menu");
    EXPECT_EQ(doc.Changes(), "1:0 1:0");
}

TEST(EditorChildren, AddAndSetNamedChildOnATree) {
    LoggedDocument doc;
    PlainEditor editor(doc.RootLocator());
    const NodePtr value = NewTree("value");
    const EditorLocator added = editor.AddChild(*value->AsMultiNode());
    EXPECT_EQ(PlainEditor(added).GetName(), "Aunknown");
    const EditorLocator set = editor.SetNamedChild(*value->AsMultiNode(), "Menu");
    EXPECT_EQ(set.node, doc.root->Find("Menu").AsMultiNode());
    value->AsTree()->NewChildTree("inner");
    const EditorLocator replaced = editor.SetNamedChild(*value->AsMultiNode(), "menu");
    EXPECT_EQ(PlainEditor(replaced).GetChildCount(), 1u);
    EXPECT_EQ(ChildNames(*doc.root->AsMultiNode()), "Aunknown,menu,pgcArray,uniqueCounts");
    EXPECT_EQ(Raised<BadEditorExcept>(
                  [&] { PlainEditor(On(doc.array)).SetNamedChild(*value->AsMultiNode(), "x"); }),
              "Use of invalid editor : Using an array as a tree.");
}

TEST(EditorChildren, GeneratedNamesPassOverNamesAlreadyInUse) {
    // A document read without counters: the first generated names are taken already.
    LoggedDocument doc;
    doc.root->AsTree()->NewChildTree("Aunknown")->NewChildTree("inner");
    doc.root->AsTree()->NewChildTree("Bunknown");
    PlainEditor editor(doc.RootLocator());
    const NodePtr value = NewTree("value");
    EXPECT_EQ(PlainEditor(editor.AddChild(*value->AsMultiNode())).GetName(), "Cunknown");
    // The old children are still there, unchanged.
    EXPECT_EQ(ChildNames(*doc.root->AsMultiNode()), "Aunknown,Bunknown,Cunknown,pgcArray,uniqueCounts");
    EXPECT_EQ(ChildNames(*doc.root->Find("Aunknown").AsMultiNode()), "inner");
    // Without a document root there is no counter to move on: the name is given as it is.
    const NodePtr loose = NewTree("loose");
    loose->AsTree()->NewChildTree("unknown");
    PlainEditor free(On(loose->AsMultiNode(), nullptr));
    EXPECT_EQ(PlainEditor(free.AddChild(*value->AsMultiNode())).GetName(), "unknown");
}

TEST(EditorChildren, EraseClampsAndClearErasesTheLastFirst) {
    LoggedDocument doc;
    PlainArray editor(doc.ArrayLocator());
    const NodePtr value = NewTree("value");
    for (int i = 0; i < 4; ++i) editor.InsertChildAt(*value->AsMultiNode(), 99);
    editor.EraseChildAt(99); // the last
    EXPECT_EQ(ChildNames(*doc.array), "Apgc,Bpgc,Cpgc");
    editor.Clear();
    EXPECT_EQ(doc.array->ChildCount(), 0u);
    EXPECT_EQ(doc.Changes(), "1:0 1:1 1:2 1:3 2:3 2:2 2:1 2:0");
    EXPECT_EQ(Raised<std::out_of_range>([&] { editor.EraseChildAt(0); }), "index out of range");
    editor.Clear(); // nothing to erase
}

TEST(EditorChildren, EraseByNameAndMove) {
    LoggedDocument doc;
    PlainArray editor(doc.ArrayLocator());
    const NodePtr value = NewTree("value");
    for (int i = 0; i < 3; ++i) editor.InsertChildAt(*value->AsMultiNode(), 99);
    editor.MoveChild(2, 0);
    EXPECT_EQ(ChildNames(*doc.array), "Cpgc,Apgc,Bpgc");
    editor.EraseByName("apgc");
    EXPECT_EQ(ChildNames(*doc.array), "Cpgc,Bpgc");
    EXPECT_EQ(Raised<NamedItemNotFound>([&] { editor.EraseByName("Apgc"); }),
              "Item Apgc not found in array.");
}

TEST(EditorChildren, AssignTree) {
    LoggedDocument doc;
    PlainArray editor(doc.ArrayLocator());
    const NodePtr value = NewTree("value");
    editor.InsertNamedChild(*value->AsMultiNode(), 0, "old");

    // Its own node: untouched.
    editor.AssignTree(doc.array);
    EXPECT_EQ(ChildNames(*doc.array), "old");

    // Another node: its children, under their own names, in order.
    const NodePtr source = NewArray("source");
    source->AsMultiNode()->NewChildTree("one");
    source->AsMultiNode()->AddChild(new AVTreeLeaf(InternName("two"), int32_t{2}));
    source->AsMultiNode()->NewChildTree("three");
    editor.AssignTree(source->AsMultiNode());
    EXPECT_EQ(ChildNames(*doc.array), "one,two,three");
    EXPECT_EQ(ChildNames(*source->AsMultiNode()), "one,two,three");

    // A node inside the editor's own node is copied before the node is cleared.
    AVTreeMultiNode* inner = doc.array->Find("one").AsMultiNode();
    inner->NewChildTree("a");
    inner->NewChildTree("b");
    editor.AssignTree(inner);
    EXPECT_EQ(ChildNames(*doc.array), "a,b");

    // Null: only cleared.
    editor.AssignTree(nullptr);
    EXPECT_EQ(doc.array->ChildCount(), 0u);
}

TEST(EditorChildren, AssignTreeSkipsStaticSlotsAtTheirDefaults) {
    TestSchema::RegisterPrototypes();
    const NodePtr album = NewTree("Album");
    TestSchema::AlbumEditorBase::kSchema.BindSchema(album->AsMultiNode(), 0);
    TestSchema::AlbumEditor(On(album->AsMultiNode())).SetTitle("Blue");
    const NodePtr copy = NewTree("Copy");
    PlainEditor(On(copy->AsMultiNode())).AssignTree(album->AsMultiNode());
    EXPECT_EQ(ChildNames(*copy->AsMultiNode()), "title");
}

TEST(EditorChildren, ParentAndRootEditorsComeFromTheRootsFactory) {
    TestSchema::RegisterPrototypes();
    const NodePtr root = NewTree("Album");
    TestSchema::AlbumEditor album(On(root->AsMultiNode(), root->AsMultiNode()));
    TestSchema::AlbumEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
    const NodePtr value = NewTree("value");
    TestSchema::TrackArray tracks = album.GetTracks();
    tracks.InsertChildAt(*value->AsMultiNode(), 0);
    TestSchema::TrackEditor track = tracks.GetAt(0);
    TestSchema::NotesEditor notes = track.GetNotes();

    EditorBase& parent = notes.GetParentEditor();
    EXPECT_EQ(&parent, &notes.GetParentEditor()); // kept by the parent's cache
    EXPECT_STREQ(parent.GetClassName(), "TestSchema::TrackEditorBase");
    EXPECT_TRUE(parent.IsSameNode(track));
    EditorBase& container = track.GetParentEditor();
    EXPECT_NE(dynamic_cast<TestSchema::TrackArray*>(&container), nullptr);
    EXPECT_EQ(dynamic_cast<TestSchema::TrackArray&>(container).GetElementClass(),
              &TestSchema::AlbumKeys::TracksElement);
    EditorBase& top = notes.GetRootEditor();
    EXPECT_EQ(&top, &track.GetRootEditor());
    EXPECT_STREQ(top.GetClassName(), "TestSchema::AlbumEditorBase");
    EXPECT_TRUE(top.IsSameNode(album));

    EXPECT_EQ(Raised<std::runtime_error>([&] { album.GetParentEditor(); }), "Tree has no parent.");
    TestSchema::NotesEditor rootless(On(notes.GetNode()));
    EXPECT_EQ(Raised<std::runtime_error>([&] { rootless.GetRootEditor(); }), "Editor has no root.");
    EXPECT_EQ(Raised<BadEditorExcept>([&] { TestSchema::NotesEditor().GetParentEditor(); }),
              "Use of invalid editor : TestSchema::NotesEditorBase");
}

TEST(EditorChildren, ParentOfAnUnregisteredClass) {
    const NodePtr root = NewTree("Project");
    AVTree* child = root->AsTree()->NewChildTree("child");
    PlainEditor top(On(root->AsMultiNode(), root->AsMultiNode())); // a cache, no factory
    PlainEditor editor(On(child, root->AsMultiNode()));
    EXPECT_EQ(Raised<std::runtime_error>([&] { editor.GetParentEditor(); }), "Parent class is unregistered.");
    EXPECT_EQ(Raised<std::runtime_error>([&] { editor.GetRootEditor(); }), "Parent class is unregistered.");

    const NodePtr bare = NewTree("Bare"); // a root without cache
    AVTree* bareChild = bare->AsTree()->NewChildTree("mid")->NewChildTree("child");
    PlainEditor orphan(On(bareChild, bare->AsMultiNode()));
    EXPECT_EQ(Raised<std::runtime_error>([&] { orphan.GetParentEditor(); }), "Root node uninitialized.");
}

TEST(EditorChildren, ClipboardIsItsOwnRoot) {
    const NodePtr clip = NewTree("clipboard");
    EditorClipboard clipboard(clip->AsMultiNode(), AVUndoAccessor());
    EXPECT_EQ(clipboard.GetNode(), clip.Get());
    EXPECT_EQ(clipboard.GetRoot(), clip.Get());
    const NodePtr value = NewTree("value");
    clipboard.AddChild(*value->AsMultiNode());
    EXPECT_EQ(ChildNames(*clip->AsMultiNode()), "Aunknown,uniqueCounts");
    EditorBase* copy = clipboard.Clone();
    EXPECT_NE(dynamic_cast<EditorClipboard*>(copy), nullptr);
    EXPECT_TRUE(copy->IsSameNode(clipboard));
    EXPECT_EQ(copy->GetRoot(), clip.Get());
    EXPECT_STREQ(copy->GetClassName(), "EditorBase");
    delete copy;
}

TEST(EditorChildren, OwnedTreeAnnouncesItsRemovalChildrenFirst) {
    RemovalRecorder recorder;
    {
        OwnedTree scratch("scratch");
        EXPECT_EQ(scratch->GetNameText(), "scratch");
        AVTree* child = scratch->NewChildTree("child");
        PlainEditor top(On(scratch.Get()));
        PlainEditor inner(On(child));
        top.RegisterNotify(&recorder);
        inner.RegisterNotify(&recorder);
        EXPECT_TRUE(top.IsNotifyRegistered(&recorder));
    }
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"child", "scratch"}));
}

TEST(EditorChildren, NotificationAndClientCacheThroughTheEditor) {
    RemovalRecorder recorder;
    PlainEditor unbound;
    unbound.RegisterNotify(&recorder); // nothing when unbound
    unbound.UnregisterNotify(&recorder);
    unbound.NotifySubtree();
    EXPECT_FALSE(unbound.IsNotifyRegistered(&recorder));
    EXPECT_EQ(Raised<BadEditorExcept>([&] { unbound.SetCache(new AVUndo::ClientCache); }),
              "Use of invalid editor : EditorBase");

    const NodePtr root = NewTree("Project");
    PlainEditor editor(On(root->AsMultiNode(), root->AsMultiNode()));
    editor.RegisterNotify(&recorder);
    editor.UnregisterNotify(&recorder);
    EXPECT_EQ(Raised<std::runtime_error>([&] { editor.UnregisterNotify(&recorder); }),
              "Unregistered a unknown notifier.");
    EXPECT_EQ(editor.GetCache(), nullptr);
    auto* cache = new AVUndo::ClientCache;
    editor.SetCache(cache);
    EXPECT_EQ(editor.GetCache(), cache);
    editor.NotifySubtree();
}
