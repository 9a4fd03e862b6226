// Tests of change notification and the tree cache: deliveries, receivers, caches and editors.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/LoggedEdits.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/tree/undo/tests/UndoTestSupport.h"

namespace {

using namespace undotest;
using Lines = std::vector<std::string>;

// Doc { arr [b, a], nest { inner { deep } }, set { a, y } } with the test child factory on Doc.
class Notify : public ::testing::Test {
protected:
    // The factory has to be set first: it also gives Doc the cache without which delivery from
    // this root throws. AddChild and the NewChild calls fill the tree directly, and later tests
    // rely on the resulting places in Doc: "arr" 0, "nest" 1, "set" 2.
    Notify() {
        AVUndo::SetChildFactory(&Doc(), TestChildFactory());
        arr = Doc().NewChildArray("arr");
        arr->AddChild(new AVTreeLeaf(N("b"), int32_t(2)));
        arr->AddChild(new AVTreeLeaf(N("a"), int32_t(1)));
        nest = Doc().NewChildTree("nest");
        inner = nest->NewChildTree("inner");
        deep = inner->NewChildTree("deep");
        set = Doc().NewChildTree("set");
        set->AddChild(new AVTreeLeaf(N("a"), int32_t(1)));
        set->AddChild(new AVTreeLeaf(N("y"), int32_t(2)));
    }
    AVTreeMultiNode& Doc() { return *doc->AsMultiNode(); }
    // Doc serves both as the node where the walk starts and as the root that supplies the factory,
    // so a marked node is reached from the top down.
    void Deliver() { AVUndo::Notify(&Doc(), &Doc(), AVUndoAccessor()); }
    // Registers the recorder on the node and takes the node's first delivery, which reports every
    // child as added (the snapshot starts empty).
    void Watch(AVTreeMultiNode* node) {
        AVUndo::RegisterNotify(node, &recorder);
        // Registration alone does not mark the node as changed. Without this mark the delivery
        // below would pass it by and its snapshot would stay empty.
        AVUndo::MarkForNotify(node);
        Deliver();
        recorder.lines.clear();
    }
    // Creates the cache if the node has none, so merely asking for the registry can add one to the
    // node.
    AVUndo::NotifyRegistry& RegistryOf(AVTreeMultiNode* node) {
        return AVUndo::EnsureCache(node)->GetRegistry();
    }

    // Declared before the tree and therefore destroyed after it, because tests leave this address
    // registered in the nodes' caches when they end.
    Recorder recorder;
    // Owns the whole tree. The raw pointers below point into it and dangle once a test erases
    // their node.
    NodePtr doc = new AVTree(N("Doc"));
    AVTreeArray* arr = nullptr;
    AVTree* nest = nullptr;
    AVTree* inner = nullptr;
    AVTree* deep = nullptr;
    AVTree* set = nullptr;
};

// The 1 after the name says that the node was marked as changed. Against an empty snapshot the
// children are reported in array order, "b" before "a", not in name order.
TEST_F(Notify, TheFirstDeliveryReportsEveryChildAsAdded) {
    AVUndo::RegisterNotify(arr, &recorder);
    AVUndo::MarkForNotify(arr);
    Deliver();
    EXPECT_EQ(recorder.lines, Lines({"Begin arr 1", "Added b", "Added a", "End arr"}));
    recorder.lines.clear();
    Deliver(); // nothing changed since: the node is not visited
    EXPECT_EQ(recorder.lines, Lines());
}

// The snapshot [b, a] meets [a, b], so neither name stays in place, yet both exist on each side
// and are reported as kept, not as removed and added. A move records no changed names, hence no
// "Changed" line.
TEST_F(Notify, AnArrayWhoseChildrenSwappedPlacesKeepsBoth) {
    Watch(arr);
    AVUndo::MoveChild(*arr, 1, 0, nullptr); // "b","a" -> "a","b"
    Deliver();
    EXPECT_EQ(recorder.lines, Lines({"Begin arr 1", "Kept a", "Kept b", "End arr"}));
}

// The snapshot {a, y} is compared with {a, x}: "a" is the same on both sides and yields no line,
// "x" is new and "y" is gone. An empty reference passed to LogSetChild removes the child.
TEST_F(Notify, ATreeChildAddedAndAnotherRemovedAreReportedInNameOrder) {
    Watch(set);
    AVUndo::LogSetChild(*set, N("x"), IntLeaf(3).Ref(), nullptr);
    AVUndo::LogSetChild(*set, N("y"), AVTreeRef(), nullptr);
    Deliver();
    EXPECT_EQ(recorder.lines, Lines({"Begin set 1", "Changed x,y", "Added x", "Removed y", "End set"}));
}

// After "c" drops out, the old names {a, b} face the new names {b, d}, giving removed, kept and
// added. "b" only moved, so it is missing from the changed names, which hold just the erased and
// the inserted scalar.
TEST_F(Notify, ArraysAreComparedAfterRemovingNamesThatStayInPlace) {
    arr->AddChild(new AVTreeLeaf(N("c"), int32_t(3)));
    Watch(arr);                                                        // b, a, c
    AVUndo::EraseChildAt(*arr, 1, nullptr);                            // b, c
    AVUndo::InsertChildAt(*arr, N("d"), 0, IntLeaf(4).Ref(), nullptr); // d, b, c
    Deliver();
    // (b,d) (a,b) (c,c): "c" stays in place and drops out; the rest is compared in name order.
    EXPECT_EQ(recorder.lines,
              Lines({"Begin arr 1", "Changed a,d", "Removed a", "Kept b", "Added d", "End arr"}));
}

// Names are gathered only for receivers, but the changed mark is set regardless. The snapshot must
// still move on, or a receiver registered later would be compared against outdated children.
TEST_F(Notify, WithoutReceiversEditsRecordNoNamesAndDeliveryOnlyRefreshesTheSnapshot) {
    AVUndo::EnsureCache(set);
    AVUndo::LogSetChild(*set, N("x"), IntLeaf(3).Ref(), nullptr);
    // Place 0 is "a", which leaves "x" and "y" for the snapshot.
    AVUndo::EraseChildAt(*set, 0, nullptr);
    AVUndo::NotifyRegistry& registry = RegistryOf(set);
    EXPECT_TRUE(registry.GetChangedNames().empty());
    EXPECT_TRUE(registry.IsChanged());
    Deliver();
    EXPECT_FALSE(registry.IsChanged());
    const std::vector<NameAtom> expected = {N("x"), N("y")};
    EXPECT_EQ(registry.GetSnapshot(), expected);
}

// Nothing is delivered here, so the recorded names pile up and can be read from the registries.
// Doc ends up with "arr" alone: the named edits inside "set" and "arr" stay with those nodes.
TEST_F(Notify, WhichEditsRecordWhichNames) {
    AVUndo::RegisterNotify(&Doc(), &recorder);
    AVUndo::RegisterNotify(set, &recorder);
    AVUndo::RegisterNotify(arr, &recorder);
    AVUndo::LogSetChild(*set, N("a"), IntLeaf(5).Ref(), nullptr);               // scalar over scalar
    AVUndo::LogSetChild(*set, N("y"), Value(new AVTree()).Ref(), nullptr);      // tree over scalar: not
    AVUndo::InsertChildAt(*arr, NameAtom(), 0, IntLeaf(6).Ref(), nullptr);      // unnamed: the array's name
    AVUndo::InsertChildAt(*arr, N("t"), 0, Value(new AVTree()).Ref(), nullptr); // a container: not
    // The two insertions at 0 made the array [t, unnamed, b, a], so "b" is now at 2.
    AVUndo::EraseChildAt(*arr, 2, nullptr);                                     // "b"
    EXPECT_EQ(RegistryOf(set).GetChangedNames(), AVUndo::NameSet({"a"}));
    EXPECT_EQ(RegistryOf(arr).GetChangedNames(), AVUndo::NameSet({"b"}));
    EXPECT_EQ(RegistryOf(&Doc()).GetChangedNames(), AVUndo::NameSet({"arr"}));
}

// "k" is a new child of Doc, yet no "Added k" follows: children are compared only where the
// factory supplies a container editor.
TEST_F(Notify, ANodeWhoseEditorIsNotAContainerEditorGetsOnlyItsChangedNames) {
    Watch(&Doc());
    AVUndo::LogSetChild(Doc(), N("k"), IntLeaf(1).Ref(), nullptr);
    Deliver();
    EXPECT_EQ(recorder.lines, Lines({"Begin Doc 1", "Changed k", "End Doc"}));
}

TEST_F(Notify, DeliveryWalksChangedNodesAndSkipsUnchangedSubtrees) {
    AVUndo::RegisterNotify(&Doc(), &recorder);
    AVUndo::RegisterNotify(arr, &recorder);
    AVUndo::RegisterNotify(set, &recorder);
    AVUndo::RegisterNotify(deep, &recorder);
    AVUndo::MarkForNotify(arr);
    AVUndo::MarkForNotify(set);
    AVUndo::MarkForNotify(deep);
    // Uses up the first delivery of all four nodes, so the lines checked below come from the move
    // alone.
    Deliver();
    recorder.lines.clear();
    // The target 2 equals the child count and puts "b" behind "a". Had the places stayed the same,
    // both names would have dropped out and no "Kept" line would appear.
    AVUndo::MoveChild(*arr, 0, 2, nullptr);
    Deliver();
    // "nest" and "inner" have no cache and are passed through: "deep" is reached, unchanged.
    EXPECT_EQ(recorder.lines, Lines({"Begin Doc 1", "Begin arr 1", "Kept a", "Kept b", "End arr",
                                     "Begin deep 0", "End deep", "Begin set 0", "End set", "End Doc"}));
}

// The order follows the tree, not the registration, which was nest, deep, inner. "set" lies
// outside the erased subtree and hears nothing until it is replaced by a scalar, which counts as
// removal too.
TEST_F(Notify, RemovalIsAnnouncedChildrenFirst) {
    AVUndo::RegisterNotify(nest, &recorder);
    AVUndo::RegisterNotify(deep, &recorder);
    AVUndo::RegisterNotify(inner, &recorder);
    AVUndo::RegisterNotify(set, &recorder);
    AVUndo::EraseChildAt(Doc(), 1, nullptr); // "nest"
    EXPECT_EQ(recorder.lines, Lines({"OnTreeGone deep", "OnTreeGone inner", "OnTreeGone nest"}));
    recorder.lines.clear();
    AVUndo::LogSetChild(Doc(), N("set"), IntLeaf(1).Ref(), nullptr);
    EXPECT_EQ(recorder.lines, Lines({"OnTreeGone set"}));
}

// Calls back into delivery from its first OnChildInserted.
class Reentering : public Recorder {
public:
    explicit Reentering(AVTreeMultiNode* root) : root_(root) {}
    void OnChildInserted(EditorBase* editor, const std::string& name) override {
        Recorder::OnChildInserted(editor, name);
        if (!entered_) {
            // Set before the nested call, so a receiver starts at most one nested delivery,
            // however deep the calls go.
            entered_ = true;
            AVUndo::Notify(editor->GetNode(), root_, AVUndoAccessor());
        }
    }

private:
    AVTreeMultiNode* root_;
    bool entered_ = false;
};

// The nested call targets the node being delivered. The receiver hears its "Begin" and "End" but
// no children, and the outer comparison is undisturbed: "Added a" still follows.
TEST_F(Notify, ADeliveryStartedFromAReceiverIsIgnored) {
    Reentering receiver(&Doc());
    AVUndo::RegisterNotify(arr, &receiver);
    AVUndo::MarkForNotify(arr);
    Deliver();
    EXPECT_EQ(receiver.lines,
              Lines({"Begin arr 1", "Added b", "Begin arr 1", "End arr", "Added a", "End arr"}));
}

class Throwing : public Recorder {
public:
    void OnChildInserted(EditorBase* editor, const std::string& name) override {
        // Records first, so the call that throws also leaves its line.
        Recorder::OnChildInserted(editor, name);
        if (fail) throw std::runtime_error("receiver failed");
    }
    bool fail = true;
};

// A failed delivery must be repeatable: the mark and the old snapshot stay, while the busy state
// is released. The second run therefore reports "b" again, although the receiver had already heard
// of it.
TEST_F(Notify, AReceiverThatThrowsLeavesTheNodeMarkedAsChanged) {
    Throwing receiver;
    AVUndo::RegisterNotify(arr, &receiver);
    AVUndo::MarkForNotify(arr);
    EXPECT_THROW(Deliver(), std::runtime_error);
    EXPECT_TRUE(RegistryOf(arr).IsChanged());
    EXPECT_FALSE(RegistryOf(arr).IsBusy());
    EXPECT_FALSE(RegistryOf(&Doc()).IsChanged()); // cleared before its children were visited
    receiver.fail = false;
    receiver.lines.clear();
    // Starts at the array itself, because Doc's mark is already cleared and a walk from the root
    // would not get down to it.
    AVUndo::Notify(arr, &Doc(), AVUndoAccessor());
    EXPECT_EQ(receiver.lines, Lines({"Begin arr 1", "Added b", "Added a", "End arr"}));
    EXPECT_FALSE(RegistryOf(arr).IsChanged());
}

// Registering twice keeps one entry, so a single call removes it. Unregistering from a node
// without a cache does nothing, but once the cache exists an unknown receiver is an error.
TEST_F(Notify, AReceiverIsRegisteredOnceAndUnregisteredOnce) {
    AVUndo::UnregisterNotify(set, &recorder); // no cache yet: nothing
    AVUndo::RegisterNotify(set, &recorder);
    AVUndo::RegisterNotify(set, &recorder);
    EXPECT_TRUE(AVUndo::IsNotifyRegistered(set, &recorder));
    AVUndo::UnregisterNotify(set, &recorder);
    EXPECT_FALSE(AVUndo::IsNotifyRegistered(set, &recorder));
    try {
        AVUndo::UnregisterNotify(set, &recorder);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unregistered a unknown notifier.");
    }
    EXPECT_FALSE(AVUndo::IsNotifyRegistered(nullptr, &recorder));
    // A null node is accepted and ignored, without an exception.
    AVUndo::RegisterNotify(nullptr, &recorder);
}

// Counts live instances; clones carry the value.
class CountedClient : public AVUndo::ClientCache {
public:
    // In the initializer the inner "value" is the parameter, which hides the member of the same
    // name.
    CountedClient(int* alive, int value) : alive_(alive), value(value) { ++*alive_; }
    ~CountedClient() override { --*alive_; }
    ClientCache* Clone() const override { return new CountedClient(alive_, value); }

private:
    // Belongs to the test and is shared with the clones, so it must outlive each of them.
    int* alive_;

public:
    int value;
};

// Derives from the general cache base but is not the undo cache, so AVUndo finds the node's cache
// place taken by something it cannot use.
class ForeignCache : public AVTreeCacheBase {
public:
    AVTreeCacheBase* Clone() const override { return nullptr; }
};

// SetCache takes ownership in every case tried here: it destroys the client it replaces and also
// one offered for a null node. The count thus returns to 1 after each call, and rises to 2 only
// through the clone.
TEST_F(Notify, ClientCachesLiveWithTheirNode) {
    int alive = 0;
    AVUndo::SetCache(set, new CountedClient(&alive, 1));
    AVUndo::SetCache(set, new CountedClient(&alive, 2)); // the first is destroyed
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(static_cast<CountedClient*>(AVUndo::GetClientCache(set))->value, 2);
    AVUndo::SetCache(nullptr, new CountedClient(&alive, 3)); // nobody takes it
    EXPECT_EQ(alive, 1);

    // A copied node's cache: same factory, a clone of the client cache, no receivers.
    AVUndo::RegisterNotify(set, &recorder);
    // Clone hands over a new object that no node owns, so the pointer here has to free it.
    const std::unique_ptr<AVTreeCacheBase> copy(AVUndo::FindCache(set)->Clone());
    const auto* copied = dynamic_cast<const AVUndo::AVTreeCache*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(alive, 2);
    EXPECT_NE(copied->GetClientCache(), AVUndo::GetClientCache(set));
    EXPECT_EQ(static_cast<CountedClient*>(copied->GetClientCache())->value, 2);
    EXPECT_FALSE(copied->GetRegistry().HasReceivers());
    EXPECT_EQ(copied->GetNotifyEditor(), nullptr);
    EXPECT_NE(std::unique_ptr<AVTreeCacheBase>(AVUndo::FindCache(&Doc())->Clone()), nullptr);

    AVUndo::LogSetChild(Doc(), N("set"), AVTreeRef(), nullptr); // the node dies
    EXPECT_EQ(alive, 1);                                        // the copy's remains
}

// Hears the logged edits below its node: each as "<child on the way down, or -> <edited container>
// <its child count when heard>", so that the count shows the edit not yet made.
class EditListener : public AVUndo::ClientCache {
public:
    explicit EditListener(bool listen) {
        // Listening is opt-in: a client cache that does not ask for it is skipped, as the quiet
        // one on "inner" shows.
        if (listen) ListenToEdits();
    }
    // A null child means that the edit is on the listener's own node; otherwise it is the child
    // through which the edited container is reached.
    void OnEditBelow(const AVTreeMultiNode&, const AVTreeBase* child,
                     const AVTreeBase& edited) noexcept override {
        heard.push_back((child != nullptr ? child->GetNameText() : std::string("-")) + " " +
                        edited.GetNameText() + " " + std::to_string(edited.AsMultiNode()->ChildCount()));
    }
    Lines heard;
};

// Setting "x" in the empty "deep" is heard as count 0 and setting "y" as count 1, so each call
// comes before its edit. The edit of "arr" reaches Doc only, since "nest" is not above it.
TEST_F(Notify, AListeningClientCacheHearsEveryLoggedEditBelowItsNodeAsItBegins) {
    // The nodes' caches take over these objects. The raw pointers stay usable because neither
    // "nest" nor Doc is erased or given another client cache here.
    auto* onNest = new EditListener(true);
    auto* onDoc = new EditListener(true);
    auto* quiet = new EditListener(false);
    AVUndo::SetCache(nest, onNest);
    AVUndo::SetCache(&Doc(), onDoc);
    AVUndo::SetCache(inner, quiet);
    const Value leaf = IntLeaf(1);
    AVUndo::LogSetChild(*deep, N("x"), leaf.Ref(), nullptr);
    // The marks stop at nest now; the listeners are still told, the root's through nest.
    AVUndo::LogSetChild(*deep, N("y"), leaf.Ref(), nullptr);
    AVUndo::LogSetChild(*nest, N("z"), leaf.Ref(), nullptr);
    AVUndo::EraseChildAt(*arr, 0, nullptr);
    EXPECT_EQ(onNest->heard, (Lines{"inner deep 0", "inner deep 1", "- nest 1"}));
    EXPECT_EQ(onDoc->heard, (Lines{"nest deep 0", "nest deep 1", "nest nest 1", "arr arr 2"}));
    EXPECT_TRUE(quiet->heard.empty());
    EXPECT_TRUE(RegistryOf(nest).IsChanged());
    EXPECT_TRUE(RegistryOf(&Doc()).IsChanged());
}

// Calls that must store something in the cache throw, while lookups return null and marking and
// delivery go on past the node.
TEST_F(Notify, ACacheOfAnotherKindRefusesAClientCache) {
    int alive = 0;
    set->SetCache(new ForeignCache());
    try {
        AVUndo::SetCache(set, new CountedClient(&alive, 1));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "AVUndo::SetCache failed: AVTreeMultiNode contains a cache not managed by AVUndo.");
    }
    EXPECT_EQ(alive, 0); // the client cache given was destroyed
    EXPECT_THROW(AVUndo::RegisterNotify(set, &recorder), std::runtime_error);
    EXPECT_EQ(AVUndo::GetClientCache(set), nullptr);
    AVUndo::MarkForNotify(set); // passes through
    Deliver();
}

// The cache keeps the editor it made, so asking again returns the same pointer, and callers must
// not delete it. A null result means a null node or a name the factory does not know.
TEST_F(Notify, NotificationEditorsComeFromTheRootsFactoryAndStayOwnedByTheCache) {
    EditorBase* first = AVUndo::GetNotifyEditor(arr, &Doc(), AVUndoAccessor());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<ArrayEditor*>(first), nullptr);
    EXPECT_EQ(first->GetNode(), arr);
    EXPECT_EQ(first->GetRoot(), &Doc());
    EXPECT_EQ(AVUndo::GetNotifyEditor(arr, &Doc(), AVUndoAccessor()), first);
    EXPECT_NE(dynamic_cast<NodeEditor*>(AVUndo::GetNotifyEditor(inner, &Doc(), AVUndoAccessor())), nullptr);
    AVTree* unknown = Doc().NewChildTree("unknown");
    EXPECT_EQ(AVUndo::GetNotifyEditor(unknown, &Doc(), AVUndoAccessor()), nullptr); // the factory gives none
    EXPECT_EQ(AVUndo::GetNotifyEditor(nullptr, &Doc(), AVUndoAccessor()), nullptr);

    // Dropped by ClearCache, the old editor stays usable until the node dies.
    AVUndo::ClearCache(arr);
    EditorBase* second = AVUndo::GetNotifyEditor(arr, &Doc(), AVUndoAccessor());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->IsValid());
    EXPECT_EQ(first->GetChildCount(), 2u);
    AVUndo::EraseChildAt(Doc(), 0, nullptr); // "arr" dies with both editors
}

// Registering on the child gives a cache to the child only, not to the root above it. A root
// without a cache and a null root fail with the same error.
TEST_F(Notify, ARootWithoutTheUndoCacheIsUninitialized) {
    const NodePtr other = new AVTree(N("Other"));
    AVTree* child = other->AsMultiNode()->NewChildTree("child");
    AVUndo::RegisterNotify(child, &recorder);
    AVUndo::MarkForNotify(child);
    // The cast gives both list elements the same pointer type, which the loop needs to deduce the
    // list.
    for (AVTreeMultiNode* root : {other->AsMultiNode(), static_cast<AVTreeMultiNode*>(nullptr)}) {
        try {
            AVUndo::Notify(child, root, AVUndoAccessor());
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Root node uninitialized.");
        }
    }
    // Without a factory on the root there is no editor, and delivery goes on without one.
    AVUndo::EnsureCache(other->AsMultiNode());
    // The child is still marked, since the failed attempts ended before reaching it. The recorder
    // writes "?" where it has no editor to take a name from.
    AVUndo::Notify(child, other->AsMultiNode(), AVUndoAccessor());
    EXPECT_EQ(recorder.lines, Lines({"Begin ? 1", "End ?"}));
}

// The editor enters itself in its node's registry when constructed, which is how the dying node
// finds and detaches it. Afterwards it answers with a count of 0 and does not touch the freed
// node.
TEST_F(Notify, EditorsOfADeadNodeAreDetached) {
    EditorLocator locator;
    locator.node = set;
    locator.root = &Doc();
    NodeEditor editor(locator);
    EXPECT_TRUE(RegistryOf(set).HasEditor(&editor));
    AVUndo::EraseChildAt(Doc(), 2, nullptr); // "set"
    EXPECT_FALSE(editor.IsValid());
    EXPECT_EQ(editor.GetChildCount(), 0u);
}

struct SplitRow {
    std::string_view path;
    std::string_view head;
    std::string_view tail;
};

// Without a slash the whole path is the head. A leading slash gives an empty head, and "a/" splits
// just like "a".
TEST(ChildPaths, SplitAtTheFirstSlash) {
    const SplitRow rows[] = {
        {"", "", ""},          {"arr", "arr", ""}, {"arr/pgc", "arr", "pgc"},
        {"a/b/c", "a", "b/c"}, {"/b", "", "b"},    {"a/", "a", ""},
    };
    for (const SplitRow& row : rows) {
        // Starts with other text, so that paths without a slash prove that the tail is overwritten
        // with an empty one.
        std::string_view tail = "unchanged";
        EXPECT_EQ(SplitChildPath(row.path, tail), row.head) << row.path;
        EXPECT_EQ(tail, row.tail) << row.path;
        EXPECT_EQ(SplitChildPathTail(row.path), row.tail) << row.path;
    }
    std::string_view same = "one/two/three";
    // Path and output may be the same variable, so a caller can peel off one step after another:
    // "one" is returned and "two/three" is left for the next call.
    EXPECT_EQ(SplitChildPath(same, same), "one");
    EXPECT_EQ(same, "two/three");
}

} // namespace
