// Tests of tree nodes: marks, indexed access, references, errors, copies, comparison, parents.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/tests/TreeTestSupport.h"

namespace {

using namespace treetest;

// A static tree over the preferences schema inside a dynamic root.
struct StaticFixture {
    // Owns the whole fixture: the tree that prefs points to is a child of this node and lives as
    // long as root does.
    NodePtr root = new AVTree(N("root"));
    // Borrowed from root's child entry, so it takes no count of its own. A test that replaced
    // root's contents would leave it dangling.
    AVTree* prefs = nullptr;
    StaticFixture() {
        prefs = root.AsTree()->NewChildTree("prefs");
        prefs->SetStatic(kPrefsBegin, kPrefsEnd, 0);
    }
    // A key's slot index is also its child index in the static tree, so a slot is reached by
    // position and without a name lookup. The result refers to the slot, which for a subtree key
    // may hold no node yet.
    AVTreeRef Slot(const AVTreeKey& key) { return prefs->At(static_cast<uint32_t>(key.GetSlotIndex())); }
};

TEST(Nodes, NewNodesAreMarkedAndClearChangedClearsTheWholeTree) {
    NodePtr root = new AVTree(N("root"));
    AVTree* child = root.AsTree()->NewChildTree("child");
    AVTreeArray* array = child->NewChildArray("list");
    array->AddChild(new AVTreeLeaf(NameAtom(), 1));
    AVTreeBase* grandchild = array->At(0u).Node();
    for (const AVTreeBase* node :
         {root.Get(), static_cast<AVTreeBase*>(child), static_cast<AVTreeBase*>(array), grandchild}) {
        EXPECT_TRUE(node->IsChanged());
    }
    // Every node starts out marked, so the marks must go first or the checks after the write below
    // would pass without it. The one call on root has to descend through the tree and the array to
    // the leaf.
    root->ClearChanged();
    for (const AVTreeBase* node :
         {root.Get(), static_cast<AVTreeBase*>(child), static_cast<AVTreeBase*>(array), grandchild}) {
        EXPECT_FALSE(node->IsChanged());
    }
    // Writes through the array, not the leaf, yet the leaf, the array, the child and the root must
    // all end up marked.
    array->SetAt<int32_t>(0, 5);
    EXPECT_TRUE(grandchild->IsChanged());
    EXPECT_TRUE(array->IsChanged());
    EXPECT_TRUE(child->IsChanged());
    EXPECT_TRUE(root->IsChanged());
}

TEST(Nodes, MarkChangedStopsAtTheFirstMarkedAncestor) {
    NodePtr root = new AVTree(N("root"));
    AVTree* parent = root.AsTree()->NewChildTree("parent");
    AVTree* child = parent->NewChildTree("child");
    root->ClearChanged();
    // Together with the next line this sets up a state that plain calls don't leave behind: a
    // marked parent under an unmarked root. Normally a marked node has marked ancestors, which is
    // what lets the upward walk stop early.
    parent->MarkChanged();            // parent and root
    root->AVTreeBase::ClearChanged(); // the root's own mark only
    // The child is unmarked, so it marks itself, then meets the marked parent and stops. A walk
    // that always went to the top would mark root again and fail the last check.
    child->MarkChanged();
    EXPECT_TRUE(child->IsChanged());
    EXPECT_TRUE(parent->IsChanged());
    EXPECT_FALSE(root->IsChanged());
}

TEST(Nodes, IndexedAccess) {
    NodePtr root = new AVTreeArray(N("a"));
    AVTreeMultiNode& array = *root.AsArray();
    EXPECT_TRUE(array.ChildBegin() == array.ChildEnd());
    array.AddChild(new AVTreeLeaf(NameAtom(), 10));
    array.AddChild(new AVTreeLeaf(NameAtom(), 20));
    // The literal's type picks the overload: 1 takes the signed At, 1u the unsigned one. Both must
    // reach the same child and fail with the same error.
    EXPECT_EQ(array.At(1).GetInt(), 20u);
    EXPECT_EQ(array.At(1u).GetInt(), 20u);
    EXPECT_EQ(ErrorOf([&] { array.At(2u); }), "out of range: index out of range");
    EXPECT_EQ(ErrorOf([&] { array.At(-1); }), "out of range: index out of range");
    // Unlike At, this lookup answers an index past the end with an invalid iterator instead of an
    // error.
    const AVTreeBase::ChildIterator past = array.GetChildRefAt(2);
    EXPECT_FALSE(past.IsValid());
    // An invalid iterator also reports index 0, the same as the first child, so callers must ask
    // IsValid() before they rely on Index().
    EXPECT_EQ(past.Index(), 0u);
    EXPECT_TRUE(array.GetChildRefAt(1).IsValid());
    int count = 0;
    for (auto it = array.ChildBegin(); it != array.ChildEnd(); ++it) ++count;
    EXPECT_EQ(count, 2);
}

TEST(Nodes, StaticTreeIteratesEveryKeyInKeyOrderIncludingDefaults) {
    StaticFixture f;
    // The order disregards case: alignRelativeToPage comes before Count, whereas a plain byte
    // comparison would put the lower-case name last.
    EXPECT_EQ(Names(*f.prefs), "alignRelativeToPage,Count,DeltaHSL,Font,Items,Language,Shadow,Title");
    // Counts keys, not values that were set. Nothing has been written here, and still all eight
    // are there.
    EXPECT_EQ(f.prefs->ChildCount(), 8u);
    EXPECT_TRUE(f.prefs->HasStaticContainer());
    EXPECT_EQ(f.Slot(kCount).GetInt(), 7u);
    EXPECT_DOUBLE_EQ(f.Slot(kDeltaHSL).GetFloat(), 1.0);
    // The default is 2 to the 32nd, one more than an unsigned 32-bit integer can hold, so it shows
    // that the value is kept and read in 64 bits.
    EXPECT_EQ(f.Slot(kLanguage).GetInt64(), 4294967296LL);
    EXPECT_EQ(f.Slot(kTitle).GetString(), "DVDVolume");
}

TEST(Nodes, GetNodeCreatesAStaticSubtreeOnceNamedAfterItsKey) {
    StaticFixture f;
    const AVTreeRef slot = f.Slot(kShadow);
    // Node() only looks and leaves an absent subtree absent; GetNode() below creates it. The order
    // matters, since after GetNode() this check could no longer hold.
    EXPECT_EQ(slot.Node(), nullptr);
    AVTreeBase* subtree = slot.GetNode();
    ASSERT_NE(subtree, nullptr);
    EXPECT_EQ(subtree->GetStorageClass(), StorageClass::Tree);
    EXPECT_EQ(subtree->GetNameText(), "Shadow");
    EXPECT_EQ(subtree->GetParent(), f.prefs);
    EXPECT_EQ(slot.GetNode(), subtree);
    // A newly made reference finds the same subtree, so the node is stored in the tree's slot and
    // not in the reference that caused its creation.
    EXPECT_EQ(f.Slot(kShadow).AsTree(), subtree);
    // AsArray() creates a missing subtree just as GetNode() does, here with the storage class that
    // the key asks for.
    EXPECT_EQ(f.Slot(kItems).AsArray()->GetNameText(), "Items");
}

// Every error of the node and value tables, raised by the operation the table names.
TEST(Nodes, ErrorTable) {
    StaticFixture f;
    NodePtr leaf = new AVTreeLeaf(N("leaf"), 5);
    NodePtr tree = new AVTree(N("tree"));
    NodePtr array = new AVTreeArray(N("array"));
    AVTreeLeaf& l = *leaf.AsLeaf();
    // The references and the lambdas in the table use the nodes above without copying them, so
    // those locals must stay in scope until the loop over the rows has run.
    const AVTreeRef leafRef(leaf.Get());
    const AVTreeRef treeRef(tree.Get());
    const AVTreeRef arrayRef(array.Get());
    const AVTreeRef scalarSlot = f.Slot(kCount);
    // Same slot seen through the const reference type. Its casts fail under their own names, which
    // is why the const rows expect ConstAVTreeRef in the text.
    const ConstAVTreeRef constScalarSlot = scalarSlot;
    // Never added to a tree, so a search for it by pointer must fail.
    NodePtr stranger = new AVTreeLeaf(N("stranger"), 1);
    NodePtr text = new AVTreeLeaf(N("s"), "t");

    // The call is stored and not run, so that the exception is raised inside ErrorOf, which
    // returns the kind of error and its message as one string.
    struct Row {
        const char* what;
        std::function<void()> call;
        std::string expected;
    };
    // Similar calls differ in where they fail. AsTree on a static scalar slot names the reference
    // method, while on an int leaf it gives a plain bad cast. Assigning a container to a node of
    // another class fails in Assign(), but assigning a scalar to a tree fails as a type
    // conversion. At(8u) is the first bad index of prefs, whose children are 0 to 7.
    const Row rows[] = {
        {"At on a leaf", [&] { l.At(0u); }, "bad cast: node is not array or tree"},
        {"signed At on a leaf", [&] { l.At(0); }, "bad cast: node is not array or tree"},
        {"GetChild on a leaf", [&] { l.GetChild("x"); }, "bad cast: node is not array or tree"},
        {"GetChild string on a leaf", [&] { l.GetChild(std::string("x")); },
         "bad cast: node is not array or tree"},
        {"GetConstChild on a leaf", [&] { l.GetConstChild("x"); }, "bad cast: node is not array or tree"},
        {"Find on a leaf", [&] { l.Find("x"); }, "bad cast: node is not array or tree"},
        {"At beyond the last child", [&] { f.prefs->At(8u); }, "out of range: index out of range"},
        {"null entry", [&] { tree.AsTree()->AddChild(nullptr); }, "logic error: tree contains NULL pointer"},
        {"NodePtr to leaf", [&] { tree.AsLeaf(); }, "bad cast: Can't cast to AVTreeLeaf"},
        {"NodePtr to tree", [&] { leaf.AsTree(); }, "bad cast: Can't cast to AVTree"},
        {"NodePtr to array", [&] { tree.AsArray(); }, "bad cast: Can't cast to AVTreeArray"},
        {"AsTree on a scalar slot", [&] { scalarSlot.AsTree(); }, "bad cast: AVTreeRef::AsTree()"},
        {"AsArray on a scalar slot", [&] { scalarSlot.AsArray(); }, "bad cast: AVTreeRef::AsArray()"},
        {"AsMultiNode on a scalar slot", [&] { scalarSlot.AsMultiNode(); },
         "bad cast: AVTreeRef::AsMultiNode()"},
        {"const AsTree", [&] { constScalarSlot.AsTree(); }, "bad cast: ConstAVTreeRef::AsTree()"},
        {"const AsArray", [&] { constScalarSlot.AsArray(); }, "bad cast: ConstAVTreeRef::AsArray()"},
        {"const AsMultiNode", [&] { constScalarSlot.AsMultiNode(); },
         "bad cast: ConstAVTreeRef::AsMultiNode()"},
        {"AsTree on an int leaf", [&] { leafRef.AsTree(); }, "bad cast: bad cast"},
        {"leaf from a tree", [&] { AVTreeLeaf copy(treeRef); }, "bad cast: AVTree to AVTreeLeaf."},
        {"leaf from an array", [&] { AVTreeLeaf copy(arrayRef); }, "bad cast: AVTreeArray to AVTreeLeaf."},
        {"assign tree to leaf", [&] { leafRef.Assign(treeRef); }, "bad cast: AVTreeRef::Assign()"},
        {"assign array to tree", [&] { treeRef.Assign(arrayRef); }, "bad cast: AVTreeRef::Assign()"},
        {"type of a static slot", [&] { scalarSlot.SetType(StorageClass::Float); },
         "bad cast: Attempt to convert the type of a static node."},
        {"type of a multi-node", [&] { treeRef.SetType(StorageClass::Int); },
         "bad cast: Attempt to convert the type of a static node."},
        {"assign scalar to tree", [&] { treeRef.Assign(leafRef); },
         "bad cast: Attempt to convert the type of a static node."},
        {"GetInt of a tree", [&] { (void)treeRef.GetInt(); },
         "bad cast: Attempt to convert a tree/array to a scalar data type."},
        {"GetBool of an array", [&] { (void)arrayRef.GetBool(); },
         "bad cast: Attempt to convert a tree/array to a scalar data type."},
        {"GetString of a tree", [&] { (void)treeRef.GetString(); },
         "bad cast: Attempt to convert a tree/array to a scalar data type."},
        {"format of a static slot", [&] { scalarSlot.SetFormatFlags(kFormatHex); },
         "runtime error: Illegal operator (SetFormatFlags()) on static tree."},
        {"rename of a static slot", [&] { scalarSlot.Rename("other"); },
         "runtime error: Illegal operator (Rename()) on static tree."},
        {"index of a stranger", [&] { tree.AsTree()->IndexOf(AVTreeRef(stranger.Get())); },
         "runtime error: can't find node by pointer"},
        {"tree contents from a leaf", [&] { tree->AssignContents(l); }, "bad cast: bad cast"},
        {"leaf contents from a tree", [&] { l.AssignContents(*tree); }, "bad cast: bad cast"},
        {"conversion out of the table", [&] { (void)AVTreeRef(text.Get()).GetInt(); },
         "bad cast: string_storage_class"},
    };
    // The rows share one set of nodes, so a failed call that changed something could also upset
    // later rows. The row's label is printed because the line number is the same for all of them.
    for (const Row& row : rows) EXPECT_EQ(ErrorOf(row.call), row.expected) << row.what;
    // Failures changed nothing.
    EXPECT_EQ(l.GetStorageClass(), StorageClass::Int);
    // This leaf was the target of a failed Assign and a failed AssignContents, so both must refuse
    // before they touch the old value.
    EXPECT_EQ(l.GetInt(), 5u);
    EXPECT_EQ(scalarSlot.GetInt(), 7u);
    // The null child was refused before an entry was made for it.
    EXPECT_EQ(tree.AsTree()->ChildCount(), 0u);
}

TEST(Nodes, ReferenceAssignmentCopiesValuesAndMarks) {
    StaticFixture f;
    f.root->ClearChanged();
    NodePtr source = new AVTreeLeaf(N("s"), 42);
    // The source is a free-standing leaf. Only its value goes into the slot, and the marks rise
    // from prefs, the tree that owns the slot, to root.
    f.Slot(kCount).Assign(AVTreeRef(source.Get()));
    EXPECT_EQ(f.Slot(kCount).GetInt(), 42u);
    EXPECT_TRUE(f.prefs->IsChanged());
    EXPECT_TRUE(f.root->IsChanged());

    NodePtr target = new AVTreeLeaf(N("t"), true);
    NodePtr text = new AVTreeLeaf(N("x"), std::string("text"));
    // A dynamic leaf takes over the source's type along with its value, here from bool to string,
    // where a static slot would refuse a change of type. The name is not part of the assignment,
    // so the target is still "t".
    AVTreeRef(target.Get()).Assign(AVTreeRef(text.Get()));
    EXPECT_EQ(target.AsLeaf()->GetString(), "text");
    EXPECT_EQ(target->GetNameText(), "t");
}

TEST(Nodes, FormatFlagsOfANodeReplaceOnlyTheFormatBits) {
    NodePtr leaf = new AVTreeLeaf(N("v"), 255u, kFormatBinary);
    AVTreeRef(leaf.Get()).SetFormatFlags(kFormatHex);
    // The mask leaves out flags that have nothing to do with the format. The result must be hex
    // alone: the binary format given at construction is replaced, not combined with it.
    EXPECT_EQ(leaf->GetFlags() & kFormatBits, kFormatHex);
    EXPECT_TRUE(leaf->IsChanged());
    StaticFixture f;
    // Flags equal to those of the key pass without an error, while kFormatHex on the same slot
    // raises one in ErrorTable.
    f.Slot(kCount).SetFormatFlags(0); // the key's own bits: allowed
}

TEST(Nodes, CloneIsDeepWithoutParentOrCache) {
    struct Cache : AVTreeCacheBase {
        AVTreeCacheBase* Clone() const override { return new Cache; }
    };
    NodePtr root = new AVTree(N("root"));
    AVTree* sub = root.AsTree()->NewChildTree("sub");
    sub->AddChild(new AVTreeLeaf(N("value"), 1));
    sub->SetCache(new Cache);
    // Cleared before the copy is made, so the last check on root can show that neither cloning nor
    // editing the clone marks the source's tree.
    root->ClearChanged();

    NodePtr copy = sub->Clone();
    AVTree& clone = *copy.AsTree();
    EXPECT_EQ(clone.GetParent(), nullptr);
    EXPECT_EQ(clone.GetCache(), nullptr);
    // The source was just cleared, yet its clone is marked: a clone counts as new and doesn't
    // inherit the marks.
    EXPECT_TRUE(clone.IsChanged());
    EXPECT_EQ(clone.GetNameText(), "sub");
    clone.SetAt<int32_t>(0, 99);
    EXPECT_EQ(sub->GetAt<int32_t>(0), 1);
    // The copied children must point to the clone. A parent link carried over from sub would send
    // their marks and path texts into the source tree.
    EXPECT_EQ(clone.At(0u).Node()->GetParent(), &clone);
    EXPECT_FALSE(root->IsChanged());

    // Assigning contents takes a clone of the cache.
    NodePtr other = new AVTree(N("other"));
    // Here, unlike in Clone(), the cache comes along, copied by its own Clone(). The two trees
    // must not end up with the same cache object.
    other->AssignContents(*sub);
    EXPECT_NE(other.AsTree()->GetCache(), nullptr);
    EXPECT_NE(other.AsTree()->GetCache(), sub->GetCache());
}

TEST(Nodes, StaticTreesCloneDeep) {
    StaticFixture f;
    // AsTree() creates the Shadow subtree on this first use, which gives the static tree a real
    // nested node to copy.
    f.Slot(kShadow).AsTree()->AddChild(new AVTreeLeaf(N("deep"), 3));
    f.prefs->SetAt<std::string>(static_cast<uint32_t>(kFont.GetSlotIndex()), "Serif");
    NodePtr copy = f.prefs->Clone();
    AVTree& clone = *copy.AsTree();
    // Must stop the test on failure, because the lines below find Shadow by slot index, which only
    // means something in a tree with the static layout.
    ASSERT_TRUE(clone.HasStaticContainer());
    // Compared before the clone is edited below, as the two differ from then on.
    EXPECT_TRUE(AVTreeRef(copy.Get()).Equals(AVTreeRef(f.prefs)));
    AVTree* clonedShadow = clone.At(static_cast<uint32_t>(kShadow.GetSlotIndex())).AsTree();
    EXPECT_NE(clonedShadow, f.Slot(kShadow).AsTree());
    EXPECT_EQ(clonedShadow->GetParent(), &clone);
    clonedShadow->SetAt<int32_t>(0, 4);
    EXPECT_EQ(f.Slot(kShadow).AsTree()->GetAt<int32_t>(0), 3);
}

TEST(Nodes, EqualityComparesChildNamesExactlyAndIgnoresOwnNames) {
    // Builds a root with a = 1, a second leaf of the given name holding 2.5, and a list with one
    // unnamed string. The returned handle keeps the tree alive.
    auto build = [](const char* rootName, const char* childName) {
        NodePtr root = new AVTree(N(rootName));
        root.AsTree()->AddChild(new AVTreeLeaf(N("a"), 1));
        root.AsTree()->AddChild(new AVTreeLeaf(N(childName), 2.5));
        root.AsTree()->NewChildArray("list")->AddChild(new AVTreeLeaf(NameAtom(), std::string("x")));
        return root;
    };
    NodePtr one = build("one", "b");
    // Only the root names differ, so the trees are equal. The built tree is held by a temporary
    // that lasts until the whole expression is done, which is long enough for the raw pointer from
    // Get().
    EXPECT_TRUE(AVTreeRef(one.Get()).Equals(AVTreeRef(build("two", "b").Get())));
    // Case counts here, although path lookups take "b" and "B" for the same name.
    EXPECT_FALSE(AVTreeRef(one.Get()).Equals(AVTreeRef(build("one", "B").Get())));
    EXPECT_FALSE(AVTreeRef(one.Get()).Equals(AVTreeRef(build("one", "c").Get())));
    NodePtr changed = build("one", "b");
    // The difference lies two levels down, in the list's only element, so the comparison must
    // descend into containers.
    changed.AsTree()->Find("list").AsArray()->SetAt<std::string>(0, "y");
    EXPECT_FALSE(AVTreeRef(one.Get()).Equals(AVTreeRef(changed.Get())));
    EXPECT_FALSE(AVTreeRef(one.Get()).Equals(AVTreeRef()));
    EXPECT_TRUE(AVTreeRef().Equals(AVTreeRef()));
}

TEST(Nodes, NodePtrCountsAndDetaches) {
    AVTreeBase* node = new AVTree(N("n"));
    NodePtr a = node;
    EXPECT_EQ(node->GetRefCount(), 1);
    {
        NodePtr b = a;
        EXPECT_EQ(node->GetRefCount(), 2);
        // Assigning the raw pointer of the node already held must leave the count at 2: taking it
        // without releasing the old hold would give 3, the reverse 1.
        b = node; // the node already held is kept
        EXPECT_EQ(node->GetRefCount(), 2);
    }
    EXPECT_EQ(node->GetRefCount(), 1);
    // Detach() gives up its count without destroying the node, so the node is still usable at
    // count 0. Nothing owns it until the next handle takes it.
    AVTreeBase* bare = a.Detach();
    EXPECT_EQ(bare, node);
    EXPECT_EQ(node->GetRefCount(), 0);
    EXPECT_FALSE(a);
    NodePtr again = bare; // the caller takes it
    EXPECT_EQ(node->GetRefCount(), 1);
}

TEST(Nodes, PinnedSearchKeysStartWithOneCount) {
    // The key lives on the stack, so no handle may ever delete it. The pinned count of 1 sees to
    // that: a handle raises it to 2 and drops it back to 1, never to 0.
    AVTreeLeaf key(AVTreeLeaf::SearchKey{}, "x", true);
    EXPECT_EQ(key.GetRefCount(), 1);
    { NodePtr handle = &key; }
    EXPECT_EQ(key.GetRefCount(), 1);
    EXPECT_EQ(key.GetStorageClass(), StorageClass::SpecialName);
}

TEST(Nodes, AssignCopiesContentsAndName) {
    NodePtr root = new AVTree(N("root"));
    AVTree* target = root.AsTree()->NewChildTree("target");
    NodePtr source = new AVTree(N("zsource"));
    source.AsTree()->AddChild(new AVTreeLeaf(N("v"), 1, kFormatHex));
    // The target is renamed while it sits in root, so root must be able to find it under its new
    // name afterwards. Assigning through a reference, by contrast, keeps the target's name.
    target->Assign(*source);
    EXPECT_EQ(target->GetNameText(), "zsource");
    EXPECT_EQ(Names(*target), "v");
    EXPECT_EQ(root.AsTree()->Find("zsource").AsTree(), target);
}

TEST(Nodes, ContentsMayBeAssignedFromADescendant) {
    NodePtr root = new AVTree(N("root"));
    AVTree* child = root.AsTree()->NewChildTree("child");
    child->AddChild(new AVTreeLeaf(N("a"), 1));
    child->AddChild(new AVTreeLeaf(N("b"), 2));
    // The source is destroyed by the very assignment that reads it, so its contents must be
    // secured before root lets go of its old children. The child pointer is dangling from here on.
    root->AssignContents(*child); // the child dies with root's old contents
    EXPECT_EQ(Names(*root.AsTree()), "a,b");
    // The adopted children must point to root, since the node they came from is gone.
    EXPECT_EQ(root.AsTree()->At(1u).Node()->GetParent(), root.Get());
}

// A removed node that lives on elsewhere forgets its parent, so renaming it, taking its path text
// or marking it never reaches the node it left.
TEST(Nodes, RemovedNodesForgetTheirParent) {
    NodePtr root = new AVTree(N("root"));
    AVTree* parent = root.AsTree()->NewChildTree("parent");
    // This handle keeps the node alive after its parent drops it. Without it, the removal would
    // destroy the node and the checks below would read freed memory.
    NodePtr kept = parent->NewChildTree("child");
    parent->RemoveChild("child");
    EXPECT_EQ(kept->GetParent(), nullptr);
    root->ClearChanged();
    kept->MarkChanged();
    EXPECT_FALSE(parent->IsChanged());
    kept->Rename("renamed");
    EXPECT_EQ(kept->GetNameText(), "renamed");
    // With no parent the path is the bare name; a stale link would have put root and parent in
    // front of it.
    EXPECT_EQ(kept->GetPathText(), "renamed");

    // Erase, and the destruction of the parent, do the same.
    NodePtr second = parent->NewChildTree("second");
    parent->Erase(parent->Find("second"));
    EXPECT_EQ(second->GetParent(), nullptr);
    NodePtr third = parent->NewChildTree("third");
    // Destroys parent, so that pointer must not be used any more. The third node survives through
    // its own handle and must have its link cleared by then, or its path text would follow a dead
    // pointer.
    root.AsTree()->RemoveChild("parent");
    EXPECT_EQ(third->GetParent(), nullptr);
    EXPECT_EQ(third->GetPathText(), "third");
}

TEST(Nodes, MovedAndRenamedChildrenKeepTheirParent) {
    NodePtr array = new AVTreeArray(N("list"));
    AVTreeMultiNode& list = *array.AsArray();
    for (const char* name : {"a", "b", "c"}) list.AddChild(new AVTree(N(name)));
    NodePtr held = list.At(0u).Node();
    // A move within the list must not be treated as a removal, which would clear the parent link.
    list.MoveChild(0, 2);
    EXPECT_EQ(held->GetParent(), &list);
    NodePtr tree = new AVTree(N("tree"));
    NodePtr child = tree.AsTree()->NewChildTree("x");
    // A tree orders its children by name, so a rename can change a child's place. The link to the
    // parent must survive that too.
    child->Rename("y");
    EXPECT_EQ(child->GetParent(), tree.Get());
    EXPECT_EQ(child->GetPathText(), "tree/y");
}

TEST(Nodes, StaticSlotSubtreesTakePartInTheMarks) {
    StaticFixture f;
    // Creates the subtree before the marks are cleared, so that the clearing has to reach into the
    // slot.
    AVTree* shadow = f.Slot(kShadow).AsTree();
    f.root->ClearChanged();
    EXPECT_FALSE(shadow->IsChanged());
    // The change starts inside the slot's subtree and must climb through prefs to root, as it
    // would from an ordinary child.
    shadow->AddChild(new AVTreeLeaf(N("v"), 1));
    EXPECT_TRUE(f.prefs->IsChanged());
    EXPECT_TRUE(f.root->IsChanged());
    f.root->ClearChanged();
    EXPECT_FALSE(shadow->IsChanged());

    // A subtree first read under an unchanged tree is not a change.
    StaticFixture g;
    // The reverse order of the first half: the marks are cleared first and the subtree is created
    // afterwards, by a mere read.
    g.root->ClearChanged();
    AVTreeArray* items = g.Slot(kItems).AsArray();
    // Nodes made by NewChildTree start out marked, but one created on reading a slot must not, or
    // looking at a default would count as a change.
    EXPECT_FALSE(items->IsChanged());
    EXPECT_FALSE(g.root->IsChanged());
}

TEST(Nodes, StaticSlotWritesMarkTheTreeAndItsAncestors) {
    StaticFixture f;
    f.root->ClearChanged();
    f.prefs->SetAt<uint32_t>(static_cast<uint32_t>(kCount.GetSlotIndex()), 9u);
    EXPECT_TRUE(f.prefs->IsChanged());
    EXPECT_TRUE(f.root->IsChanged());
    // SetAt doesn't convert: the slot holds an unsigned integer, so even a whole number such as
    // 1.0 is refused when it comes as a double.
    EXPECT_EQ(ErrorOf([&] { f.prefs->SetAt<double>(static_cast<uint32_t>(kCount.GetSlotIndex()), 1.0); }),
              "bad cast: bad cast");
}

TEST(Nodes, IteratorsFromLookupsComputeTheirIndex) {
    NodePtr tree = new AVTreeArray(N("t"));
    for (const char* name : {"a", "b", "c"}) tree.AsArray()->AddChild(new AVTreeLeaf(N(name), 1));
    const AVTreeBase::ChildIterator found = tree->Find("c");
    EXPECT_TRUE(found.IsValid());
    // Find() goes by name, yet the iterator must still know its position: "c" is the third entry,
    // so the index is 2 and the distance from the beginning is the same.
    EXPECT_EQ(found.Index(), 2u);
    EXPECT_EQ(found - tree.AsArray()->ChildBegin(), 2);
    EXPECT_TRUE(tree.AsArray()->ChildBegin() < found);
    AVTreeBase::ChildIterator it = found;
    // Steps from the last entry, 2, to 3, which equals the end and is therefore no longer valid.
    ++it;
    EXPECT_TRUE(it == tree.AsArray()->ChildEnd());
    EXPECT_FALSE(it.IsValid());
}

TEST(Nodes, WriteValueOfReferences) {
    StaticFixture f;
    std::ostringstream out;
    f.Slot(kCount).WriteValue(out, 0);
    f.Slot(kShadow).WriteValue(out, 0); // no subtree yet: nothing
    EXPECT_EQ(out.str(), "7");
}

} // namespace
