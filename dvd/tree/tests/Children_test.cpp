// Tests of child management and of the conversion between dynamic and static containers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/tests/TreeTestSupport.h"

namespace {

using namespace treetest;

// Builds a dynamic tree with one integer leaf of value 1 for each name, added in the given order.
// Two names that differ only in case make AddChild throw, so the lists passed here must be free of
// such pairs. An empty list gives a tree without children.
NodePtr TreeOf(std::initializer_list<const char*> names) {
    NodePtr root = new AVTree(N("root"));
    for (const char* name : names) root.AsTree()->AddChild(new AVTreeLeaf(N(name), 1));
    return root;
}

// The array counterpart of TreeOf. Arrays keep the order of insertion and accept repeated names,
// so {"a", "b", "a"} gives three elements.
NodePtr ArrayOf(std::initializer_list<const char*> names) {
    NodePtr root = new AVTreeArray(N("list"));
    for (const char* name : names) root.AsArray()->AddChild(new AVTreeLeaf(N(name), 1));
    return root;
}

// Gives the interface shared by trees and arrays. The result of AsMultiNode is dereferenced
// unchecked, so the node must be a tree or an array, not a leaf. The reference is valid only as
// long as something holds the node.
AVTreeMultiNode& M(const NodePtr& node) {
    return *node->AsMultiNode();
}

// Reduces a lookup to one comparable string: "b@1" for child b at index 1, "none" for an invalid
// iterator, or the error text if Find throws. The name comes from the child, not from the
// argument, so looking up "B" also gives "b@1".
std::string Found(AVTreeBase& node, const char* name) {
    std::string result;
    const std::string error = ErrorOf([&] {
        const AVTreeBase::ChildIterator it = node.Find(name);
        result = it.IsValid() ? it->GetName().Text() + "@" + std::to_string(it.Index()) : "none";
    });
    return error == "no error" ? result : error;
}

// The edge cases of child management, one scenario per row: what the scenario observes.
TEST(Children, EdgeCaseTable) {
    // The text in what is printed when a row fails, and run returns its observations joined with
    // "|" so that one comparison covers them together.
    struct Row {
        const char* what;
        std::function<std::string()> run;
        std::string expected;
    };
    // The lambdas capture nothing and build their own nodes, so no row depends on the state left
    // by another and rows can be added or moved freely.
    const Row rows[] = {
        {"trees keep case-insensitive name order",
         [] {
             // The temporary NodePtr lives until the end of this return expression, which keeps
             // the reference from M valid while Names reads the children.
             return Names(M(TreeOf({"beta", "Alpha", "gamma"})));
         },
         "Alpha,beta,gamma"},
        {"a name differing only in case is rejected",
         [] {
             NodePtr t = TreeOf({"beta", "Alpha", "gamma"});
             // The error quotes the spelling that was passed in, ALPHA, not that of the child
             // already there.
             return ErrorOf([&] { M(t).AddChild(new AVTreeLeaf(N("ALPHA"), 2)); }) + "|" + Names(M(t));
         },
         "runtime error: Item ALPHA already exists in tree root|Alpha,beta,gamma"},
        {"renaming to the same name in another case keeps the spelling",
         [] {
             NodePtr t = TreeOf({"beta", "Alpha", "gamma"});
             // The two names are equal when case is ignored, so this counts as no change: it
             // neither clashes with the child itself nor replaces the stored spelling.
             M(t).Find("Alpha")->Rename("alpha");
             return Names(M(t));
         },
         "Alpha,beta,gamma"},
        {"renaming moves the child to its new place",
         [] {
             NodePtr t = TreeOf({"beta", "Alpha", "gamma"});
             // The tree must stay sorted, so the renamed child goes from index 0 to index 2. An
             // index remembered before a rename may therefore point to another child.
             M(t).Find("Alpha")->Rename("zeta");
             return Names(M(t));
         },
         "beta,gamma,zeta"},
        {"renaming to a sibling's name fails and changes nothing",
         [] {
             NodePtr t = TreeOf({"beta", "Alpha", "gamma"});
             // The clash is found although the sibling is spelled gamma, because uniqueness in a
             // tree ignores case.
             return ErrorOf([&] { M(t).Find("Alpha")->Rename("Gamma"); }) + "|" + Names(M(t));
         },
         "runtime error: Item Gamma already exists in tree root|Alpha,beta,gamma"},
        {"an array lookup of a repeated name is not unique",
         [] {
             NodePtr a = ArrayOf({"a", "b", "a"});
             // A repeated name makes Find throw instead of returning the first match, while a name
             // that does not occur gives an invalid iterator without an error.
             return Found(*a, "a") + "|" + Found(*a, "c") + "|" + Found(*a, "B");
         },
         "logic error: Item a is not unique.|none|b@1"},
        {"removing a missing element fails and keeps all three",
         [] {
             NodePtr a = ArrayOf({"a", "b", "a"});
             return ErrorOf([&] { M(a).RemoveChild("c"); }) + "|" + Names(M(a));
         },
         "runtime error: Named item (c) not found in container|a,b,a"},
        {"removing an array element by name and by index",
         [] {
             NodePtr a = ArrayOf({"a", "b", "c", "d"});
             M(a).RemoveChild("b");
             // No element is named 2, so the text is taken as an index. It applies to what is left
             // after the first removal, a, c, d, and so removes d rather than c.
             M(a).RemoveChild("2");
             return Names(M(a));
         },
         "a,c"},
        {"renaming an element after a lookup keeps the name index right",
         [] {
             NodePtr a = ArrayOf({"a", "b", "c"});
             (void)Found(*a, "b");
             // The discarded lookup above makes the array search by name before the rename. If the
             // name index kept its old entry, "x" would not be found and "b" would still be.
             M(a).Find("b")->Rename("x");
             return Found(*a, "x") + "|" + Found(*a, "b");
         },
         "x@1|none"},
        {"the name index follows insertions and removals",
         [] {
             NodePtr a = ArrayOf({"a", "b"});
             (void)Found(*a, "a");
             // Inserting at the front shifts the indexes of the elements behind it: the array
             // becomes c, a, b, with b at 2. Removing a then brings b back to 1, so the name index
             // has to follow both shifts.
             M(a).InsertChildAt(new AVTreeLeaf(N("c"), 1), 0);
             M(a).RemoveChild("a");
             return Found(*a, "c") + "|" + Found(*a, "a") + "|" + Found(*a, "b");
         },
         "c@0|none|b@1"},
        {"the name index of many elements added out of name order finds each in any letter case",
         [] {
             NodePtr a = new AVTreeArray(N("list"));
             (void)Found(*a, "e1");
             // Counting down puts element e<i> at index 3000 - i, for example e3000 at 0 and e1 at
             // 2999, so the order of the elements differs from their name order. The lookup above
             // has already searched the array while it was empty.
             for (int i = 3000; i >= 1; --i)
                 a.AsArray()->AddChild(new AVTreeLeaf(N(("e" + std::to_string(i)).c_str()), 1));
             // Changes one entry at index 2990 after the bulk additions, so the loop below also
             // covers a rename in a large array.
             M(a).Find("e10")->Rename("F10");
             std::string missing;
             for (int i = 1; i <= 3000; ++i) {
                 // Asks in the opposite letter case to the stored one: "E5" for e5, and "f10" for
                 // the renamed F10.
                 const std::string name = (i == 10 ? "f" : "E") + std::to_string(i);
                 // The expected text has the stored spelling and the index, such as "F10@2990".
                 // Failing names are collected instead of stopping at the first, so an empty part
                 // before "|" means that all 3000 were found.
                 if (Found(*a, name.c_str()) !=
                     (i == 10 ? "F" : "e") + std::to_string(i) + "@" + std::to_string(3000 - i))
                     missing += name + " ";
             }
             return missing + "|" + Found(*a, "e10");
         },
         "|none"},
        {"MoveChild(0, 2) moves the first element to the middle",
         [] {
             NodePtr a = ArrayOf({"a", "b", "c"});
             // The second argument is an insertion point counted before the element is taken out,
             // whereas the result is the index after the move. Taking a out of a, b, c and putting
             // it before c gives b, a, c, so 2 becomes 1.
             const uint32_t at = M(a).MoveChild(0, 2);
             return std::to_string(at) + "|" + Names(M(a));
         },
         "1|b,a,c"},
        {"MoveChild(2, 0) moves the last element to the front",
         [] {
             NodePtr a = ArrayOf({"a", "b", "c"});
             // When moving towards the front, the insertion point lies before the gap and needs no
             // correction, so target and result are both 0.
             const uint32_t at = M(a).MoveChild(2, 0);
             return std::to_string(at) + "|" + Names(M(a));
         },
         "0|c,a,b"},
        {"MoveChild to the end and onto itself",
         [] {
             NodePtr a = ArrayOf({"a", "b", "c"});
             // A target equal to the child count is allowed and means the end. After the element
             // is taken out, that is index 2 of b, c, a.
             const uint32_t end = M(a).MoveChild(0, 3);
             // A move onto itself leaves the order alone and returns the same index, here that of
             // c.
             const uint32_t same = M(a).MoveChild(1, 1);
             return std::to_string(end) + "," + std::to_string(same) + "|" + Names(M(a)) + "|" +
                    Found(*a, "a");
         },
         "2,1|b,c,a|a@2"},
        {"ReorderChildren puts an array's children in the order given and keeps the name index",
         [] {
             NodePtr a = ArrayOf({"a", "b", "c", "d"});
             (void)Found(*a, "a");
             // Entry i of the order names the old index of the child that goes to position i. With
             // {2, 0, 3, 1}, old child 2 (c) comes first, then a, d and b.
             M(a).ReorderChildren({2, 0, 3, 1});
             return Names(M(a)) + "|" + Found(*a, "a") + "|" + Found(*a, "b") + "|" + Found(*a, "c");
         },
         "c,a,d,b|a@1|b@3|c@0"},
        {"ReorderChildren refuses an order that is no permutation, and a tree, changing nothing",
         [] {
             NodePtr a = ArrayOf({"a", "b", "c"});
             NodePtr t = TreeOf({"x", "y"});
             const auto refused = [](const NodePtr& node, const std::vector<uint32_t>& order) {
                 return ErrorOf([&] { M(node).ReorderChildren(order); });
             };
             // The three array orders fail for different reasons: a repeated index, too few
             // entries, and index 3 with only three children. The tree refuses even the valid
             // permutation {1, 0}, because its order is determined by the names.
             return refused(a, {0, 0, 1}) + "|" + refused(a, {1, 0}) + "|" + refused(a, {0, 1, 3}) + "|" +
                    refused(t, {1, 0}) + "|" + Names(M(a)) + "|" + Names(M(t));
         },
         "logic error: the order does not name every child once|logic error: the order does not name every "
         "child once|logic error: the order does not name every child once|logic error: only the children "
         "of an array can be reordered|a,b,c|x,y"},
        {"ReorderChildren marks the array only when a child moves",
         [] {
             NodePtr a = ArrayOf({"a", "b"});
             // Clears marks left from building the array, so that what is read below comes from
             // ReorderChildren alone.
             a->ClearChanged();
             M(a).ReorderChildren({0, 1});
             const std::string same = a->IsChanged() ? "marked" : "clean";
             M(a).ReorderChildren({1, 0});
             return same + "|" + (a->IsChanged() ? "marked" : "clean") + "|" + Names(M(a));
         },
         "clean|marked|b,a"},
        {"InsertChildAt the end appends, beyond it fails",
         [] {
             NodePtr a = ArrayOf({"a", "b"});
             // An insertion point equal to the count is the last valid one. With three elements
             // after this call, 3 would still append, and 4 below is out of bounds.
             M(a).InsertChildAt(new AVTreeLeaf(N("c"), 1), 2);
             return ErrorOf([&] { M(a).InsertChildAt(new AVTreeLeaf(N("d"), 1), 4); }) + "|" + Names(M(a));
         },
         "out of range: insertion point out of array bounds|a,b,c"},
        {"Erase at the end does nothing",
         [] {
             NodePtr a = ArrayOf({"a", "b"});
             // The end iterator is a permitted argument: nothing is removed and the returned
             // iterator has the index 2, equal to the count.
             const AVTreeBase::ChildIterator next = M(a).Erase(M(a).ChildEnd());
             return std::to_string(next.Index()) + "|" + Names(M(a));
         },
         "2|a,b"},
        {"Erase returns the iterator at the same index",
         [] {
             NodePtr a = ArrayOf({"a", "b", "c"});
             // The returned iterator keeps index 0, which now holds the former second element. A
             // loop that erases must therefore not advance after an erase, or it skips a child.
             const AVTreeBase::ChildIterator next = M(a).Erase(M(a).GetChildRefAt(0));
             return next->GetName().Text() + "|" + Names(M(a));
         },
         "b|b,c"},
        {"RemoveChild marks the tree and its ancestors, Erase does not",
         [] {
             NodePtr root = new AVTree(N("root"));
             AVTree* t = root.AsTree()->NewChildTree("t");
             t->AddChild(new AVTreeLeaf(N("a"), 1));
             t->AddChild(new AVTreeLeaf(N("b"), 1));
             // Building the tree may leave marks, so they are cleared first. Erase is then checked
             // before RemoveChild, because marks set by RemoveChild would hide the result for
             // Erase.
             root->ClearChanged();
             t->Erase(t->Find("a"));
             const std::string afterErase = root->IsChanged() || t->IsChanged() ? "marked" : "clean";
             t->RemoveChild("b");
             const std::string afterRemove = root->IsChanged() && t->IsChanged() ? "marked" : "clean";
             return afterErase + "|" + afterRemove;
         },
         "clean|marked"},
        {"GetOrCreateChildTree and GetOrCreateChildArray",
         [] {
             NodePtr t = TreeOf({"leaf"});
             AVTree* made = M(t).GetOrCreateChildTree("sub");
             const bool same = M(t).GetOrCreateChildTree("SUB") == made;
             // The name is taken by a leaf, and the call gives null instead of replacing it or
             // throwing, so callers have to check the result.
             const bool otherKind = M(t).GetOrCreateChildTree("leaf") == nullptr;
             AVTreeArray* list = M(t).GetOrCreateChildArray("list");
             return std::string(same && otherKind && list != nullptr ? "ok" : "bad") + "|" + Names(M(t));
         },
         "ok|leaf,list,sub"},
        {"copies, named copies and insertions of new trees",
         [] {
             NodePtr t = TreeOf({"a"});
             M(t).AddChildNamed(M(t).At(0u), "b");
             NodePtr a = ArrayOf({"x"});
             // The copy keeps the name x, which an array accepts as a repeat.
             M(a).AddChildCopy(M(a).At(0u));
             M(a).InsertNewTreeAt(N("first"), 0);
             // Copies b from the tree under a new name, giving first, second, x, x. The leaf value
             // 1 comes along, as GetInt shows.
             M(a).InsertCopyAt(M(t).At(1u), N("second"), 1);
             return Names(M(t)) + "|" + Names(M(a)) + "|" + std::to_string(M(a).At(1u).GetInt());
         },
         "a,b|first,second,x,x|1"},
        {"unnamed trees in a tree",
         [] {
             NodePtr t = TreeOf({});
             M(t).NewChildTree();
             // Children without a name count as having the same name, so a tree holds at most one
             // of them. The message has two spaces where the name would stand.
             return ErrorOf([&] { M(t).NewChildTree(); }) + "|" + std::to_string(M(t).ChildCount());
         },
         "runtime error: Item  already exists in tree root|1"},
    };
    // EXPECT_EQ lets the loop go on after a failed row. An exception escaping from run would end
    // the test, which is why rows that expect one wrap the call in ErrorOf.
    for (const Row& row : rows) EXPECT_EQ(row.run(), row.expected) << row.what;
}

// The children of a static tree are fixed by its key table: adding, inserting, renaming and moving
// throw, while existing slots can still be assigned and reset.
TEST(Children, StaticContainersRefuseStructuralChanges) {
    NodePtr root = new AVTree(N("prefs"));
    AVTree& prefs = *root.AsTree();
    // The table has eight keys in name order ignoring case: alignRelativeToPage, Count, DeltaHSL,
    // Font, Items, Language, Shadow, Title. The literal indexes in these tests rely on it, such as
    // 1 for Count and 6 for Shadow.
    prefs.SetStatic(kPrefsBegin, kPrefsEnd, 0);
    NodePtr leaf = new AVTreeLeaf(N("Count"), 3);
    struct Row {
        std::function<void()> call;
        std::string expected;
    };
    // The calls run one after another on the same tree, so each refusal must leave it as it was.
    // Renaming the subtree through its own Rename is refused just like RenameChild on the parent.
    // A named addition needs a matching key, and without one the error is just the name.
    const Row rows[] = {
        {[&] { prefs.AddChild(new AVTreeLeaf(N("New"), 1)); },
         "runtime error: Illegal operator (Cannot add new nodes to a static tree.) on static tree."},
        {[&] { prefs.InsertChildAt(new AVTreeLeaf(N("New"), 1), 0); },
         "runtime error: Illegal operator (Cannot add new nodes to a static tree.) on static tree."},
        {[&] { prefs.RenameChild(prefs.At(0u).GetNode(), N("other")); },
         "runtime error: Illegal operator (RenameChild) on static tree."},
        {[&] { prefs.At(6u).AsTree()->Rename("other"); },
         "runtime error: Illegal operator (RenameChild) on static tree."},
        {[&] { prefs.MoveChild(0, 1); },
         "runtime error: Illegal operator (Static arrays are not currently supported.) on static tree."},
        {[&] { prefs.AddChildNamed(AVTreeRef(leaf.Get()), "Missing"); }, "runtime error: Missing"},
    };
    for (const Row& row : rows) EXPECT_EQ(ErrorOf(row.call), row.expected);
    // The count of a static tree is the number of keys, whether or not their slots hold a value of
    // their own.
    EXPECT_EQ(prefs.ChildCount(), 8u);

    // Named additions assign the slot; removal resets it.
    prefs.AddChildNamed(AVTreeRef(leaf.Get()), "count");
    // The name count matched the key Count ignoring case, and the leaf's value 3 was taken over
    // into the slot.
    EXPECT_EQ(FieldKey::Get<int32_t>(kCount, prefs), 3);
    // In a static tree Erase cannot drop the entry, so it puts the key's default, 7, back into the
    // slot.
    prefs.Erase(prefs.Find("Count"));
    EXPECT_EQ(FieldKey::Get<int32_t>(kCount, prefs), 7);
    prefs.At(6u).AsTree()->AddChild(new AVTreeLeaf(N("x"), 1));
    // Holds the subtree beyond its removal, so that its parent link can still be examined below.
    NodePtr shadow = prefs.At(6u).GetNode();
    prefs.RemoveChild("Shadow");
    EXPECT_EQ(prefs.At(6u).Value()->subtree, nullptr);
    EXPECT_EQ(shadow->GetParent(), nullptr);
    // The key can still be found after the removal. Absent means that the slot is at its default,
    // which for a tree is no subtree.
    EXPECT_TRUE(AVTreeBase::IsAbsent(prefs.FindConst("Shadow")));
}

// ---- Static and dynamic form -----------------------------------------------------------------

NodePtr DynamicPrefs() {
    // A dynamic tree fit for conversion with the prefs table: the names match keys ignoring case,
    // as count does Count, and the leaves have the class of their key. The other keys have no
    // child here.
    NodePtr root = new AVTree(N("prefs"));
    AVTree& tree = *root.AsTree();
    tree.AddChild(new AVTreeLeaf(N("count"), 12));
    tree.AddChild(new AVTreeLeaf(N("Font"), std::string("Serif")));
    AVTree* shadow = tree.NewChildTree("Shadow");
    shadow->AddChild(new AVTreeLeaf(N("Blur"), 4.0));
    return root;
}

TEST(StaticForm, ADynamicTreeBecomesStaticAndSubtreesKeepTheirIdentity) {
    NodePtr root = DynamicPrefs();
    AVTree& tree = *root.AsTree();
    // Kept to compare the address after the conversion, which shows that the node itself is taken
    // over and not a copy.
    AVTreeBase* shadow = tree.Find("Shadow")->Node();
    root->ClearChanged();
    tree.SetStatic(kPrefsBegin, kPrefsEnd, 0);
    EXPECT_FALSE(root->IsChanged()); // SetStatic does not mark
    ASSERT_TRUE(tree.HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<int32_t>(kCount, tree), 12);
    EXPECT_EQ(FieldKey::Get<std::string>(kFont, tree), "Serif");
    // No child existed for this key, so its slot starts with the default.
    EXPECT_EQ(FieldKey::Get<double>(kDeltaHSL, tree), 1.0);
    EXPECT_EQ(tree.At(6u).GetNode(), shadow);
    EXPECT_EQ(shadow->GetParent(), &tree);
}

TEST(StaticForm, TheSameRangeChangesNothingEvenWithDrop) {
    NodePtr root = DynamicPrefs();
    AVTree& tree = *root.AsTree();
    tree.SetStatic(kPrefsBegin, kPrefsEnd, 0);
    // Setting the range already in use has no effect, so the drop flag is not acted on and the
    // count stays 12 instead of going back to 7.
    tree.SetStatic(kPrefsBegin, kPrefsEnd, kStaticDropValues);
    EXPECT_EQ(FieldKey::Get<int32_t>(kCount, tree), 12);
}

TEST(StaticForm, DropStartsFromTheDefaults) {
    NodePtr root = DynamicPrefs();
    AVTree& tree = *root.AsTree();
    tree.SetStatic(kPrefsBegin, kPrefsEnd, kStaticDropValues);
    EXPECT_EQ(FieldKey::Get<int32_t>(kCount, tree), 7);
    EXPECT_EQ(FieldKey::Get<std::string>(kFont, tree), "Arial");
    // An empty range, with begin equal to end, turns the tree back into a dynamic one. This is the
    // form the later tests use for that direction.
    tree.SetStatic(kPrefsBegin, kPrefsBegin, kStaticDropValues);
    EXPECT_FALSE(tree.HasStaticContainer());
    EXPECT_EQ(tree.ChildCount(), 0u);
}

TEST(StaticForm, ToDynamicCreatesChildrenForChangedValuesOrWithFlag1ForEveryKey) {
    NodePtr root = new AVTree(N("prefs"));
    AVTree& tree = *root.AsTree();
    tree.SetStatic(kPrefsBegin, kPrefsEnd, 0);
    FieldKey::Set<int32_t>(kCount, tree, 3);
    // Cloned while still static and with Count at 3, so that both conversions below start from the
    // same state.
    NodePtr copy = tree.Clone();
    tree.SetStatic(kPrefsBegin, kPrefsBegin, 0);
    // Only a value that differs from its default becomes a child. The other seven keys leave none,
    // and reading them falls back to the key's default.
    EXPECT_EQ(Names(tree), "Count");
    EXPECT_EQ(FieldKey::Get<int32_t>(kCount, tree), 3);

    AVTree& all = *copy.AsTree();
    // With this flag the values at their defaults become children too, including an empty array
    // for Items and a tree for Shadow, each linked to its new parent.
    all.SetStatic(kPrefsBegin, kPrefsBegin, kStaticCreateDefaults);
    EXPECT_EQ(Names(all), "alignRelativeToPage,Count,DeltaHSL,Font,Items,Language,Shadow,Title");
    EXPECT_EQ(all.Find("Items")->GetStorageClass(), StorageClass::Array);
    EXPECT_EQ(all.Find("Title")->GetString(), "DVDVolume");
    EXPECT_EQ(all.Find("Shadow")->Node()->GetParent(), &all);
}

TEST(StaticForm, ConversionChangesNoMarksAndLaterChangesStillReachTheRoot) {
    NodePtr root = new AVTree(N("root"));
    AVTree* prefs = root.AsTree()->NewChildTree("prefs");
    prefs->SetStatic(kPrefsBegin, kPrefsEnd, 0);
    FieldKey::Set<int32_t>(kCount, *prefs, 3);
    root->ClearChanged();
    prefs->SetStatic(kPrefsBegin, kPrefsBegin, kStaticCreateDefaults);
    EXPECT_FALSE(root->IsChanged());
    AVTreeBase* count = prefs->Find("Count")->Node();
    EXPECT_FALSE(count->IsChanged());
    // Index 1 is Count because the eight created children stand in name order. The mark has to
    // climb from the new leaf through prefs to the root, which works only if the conversion set
    // the parent links.
    prefs->SetAt<int32_t>(1, 4);
    EXPECT_TRUE(count->IsChanged());
    EXPECT_TRUE(root->IsChanged());
}

TEST(StaticForm, AChildWithoutKeyFailsAndLeavesTheTreeOrIsSkippedWithFlag2) {
    NodePtr root = DynamicPrefs();
    AVTree& tree = *root.AsTree();
    tree.AddChild(new AVTreeLeaf(N("Unknown"), 1));
    // The conversion either succeeds as a whole or changes nothing: the checks below find the same
    // children, and Shadow still linked to this tree, although other children did match.
    EXPECT_EQ(ErrorOf([&] { tree.SetStatic(kPrefsBegin, kPrefsEnd, 0); }),
              "runtime error: Named item (Unknown) not found in container");
    EXPECT_FALSE(tree.HasStaticContainer());
    EXPECT_EQ(Names(tree), "count,Font,Shadow,Unknown");
    EXPECT_EQ(tree.Find("Shadow")->Node()->GetParent(), &tree);

    // The flag gives up the unmatched child: Unknown is gone afterwards, while the matching values
    // are taken over.
    tree.SetStatic(kPrefsBegin, kPrefsEnd, kStaticSkipUnmatched);
    EXPECT_TRUE(tree.HasStaticContainer());
    EXPECT_FALSE(tree.Find("Unknown").IsValid());
    EXPECT_EQ(FieldKey::Get<int32_t>(kCount, tree), 12);
}

TEST(StaticForm, AChildOfAnotherClassFailsOrIsSkippedWithFlag2) {
    NodePtr root = new AVTree(N("prefs"));
    AVTree& tree = *root.AsTree();
    // Count is an integer key and this leaf holds a double. Conversion to static form does not
    // turn 2.5 into 2 but throws.
    tree.AddChild(new AVTreeLeaf(N("Count"), 2.5));
    tree.AddChild(new AVTreeLeaf(N("Font"), std::string("Mono")));
    EXPECT_EQ(ErrorOf([&] { tree.SetStatic(kPrefsBegin, kPrefsEnd, 0); }),
              "bad cast: Can not convert types in static trees.");
    EXPECT_EQ(Names(tree), "Count,Font");
    tree.SetStatic(kPrefsBegin, kPrefsEnd, kStaticSkipUnmatched);
    // The skipped child's value is lost and the slot keeps its default 7, while Font, whose class
    // fits, keeps Mono.
    EXPECT_EQ(FieldKey::Get<int32_t>(kCount, tree), 7);
    EXPECT_EQ(FieldKey::Get<std::string>(kFont, tree), "Mono");
}

TEST(StaticForm, ArraysCannotBeStatic) {
    NodePtr array = new AVTreeArray(N("a"));
    EXPECT_EQ(ErrorOf([&] { array.AsArray()->SetStatic(kPrefsBegin, kPrefsEnd, 0); }),
              "runtime error: Illegal operator (Static arrays are not currently supported.) on static tree.");
    EXPECT_FALSE(array.AsArray()->HasStaticContainer());
}

TEST(StaticForm, Flag8MakesEverySubtreeDynamicToo) {
    NodePtr root = new AVTree(N("prefs"));
    AVTree& tree = *root.AsTree();
    tree.SetStatic(kPrefsBegin, kPrefsEnd, 0);
    // Asking for the tree in slot 6 creates the subtree, which is then given a key table of its
    // own.
    AVTree* shadow = tree.At(6u).AsTree();
    shadow->SetStatic(std::begin(kShadowKeys), std::end(kShadowKeys), 0);
    FieldKey::Set<int32_t>(kColour, *shadow, 5);

    NodePtr copy = tree.Clone();
    // Without the recursive flag only this level becomes dynamic, and the nested tree keeps its
    // slots.
    tree.SetStatic(kPrefsBegin, kPrefsBegin, 0);
    EXPECT_FALSE(tree.HasStaticContainer());
    EXPECT_TRUE(tree.Find("Shadow").AsTree()->HasStaticContainer());

    AVTree& deep = *copy.AsTree();
    deep.SetStatic(kPrefsBegin, kPrefsBegin, kStaticRecursive);
    AVTree* deepShadow = deep.Find("Shadow").AsTree();
    ASSERT_NE(deepShadow, nullptr);
    EXPECT_FALSE(deepShadow->HasStaticContainer());
    // The nested conversion follows the same rule as the outer one: only the changed value gets a
    // child, so Colour appears and the keys at their defaults do not.
    EXPECT_EQ(Names(*deepShadow), "Colour");
    // An already dynamic tree passes the call on to its subtrees.
    NodePtr mixed = new AVTree(N("mixed"));
    AVTree* inner = mixed.AsTree()->NewChildTree("Shadow");
    inner->SetStatic(std::begin(kShadowKeys), std::end(kShadowKeys), 0);
    mixed.AsTree()->SetStatic(kPrefsBegin, kPrefsBegin, kStaticRecursive);
    EXPECT_FALSE(inner->HasStaticContainer());
}

TEST(StaticForm, AStaticTreeAtItsDefaultsIsAbsentEverywhere) {
    NodePtr root = new AVTree(N("prefs"));
    AVTree& tree = *root.AsTree();
    tree.SetStatic(kPrefsBegin, kPrefsEnd, 0);
    uint32_t visited = 0;
    uint32_t absent = 0;
    // The casts select the const iterators. The walk visits every key, even those at their
    // defaults, so code interested only in stored values has to test IsAbsent itself.
    for (auto it = static_cast<const AVTree&>(tree).ChildBegin();
         it != static_cast<const AVTree&>(tree).ChildEnd(); ++it) {
        ++visited;
        if (AVTreeBase::IsAbsent(it)) ++absent;
    }
    EXPECT_EQ(visited, 8u);
    EXPECT_EQ(absent, 8u);
    FieldKey::Set<bool>(kAlign, tree, true);
    EXPECT_FALSE(AVTreeBase::IsAbsent(tree.FindConst("ALIGNRELATIVETOPAGE")));
    EXPECT_TRUE(AVTreeBase::IsAbsent(tree.GetChildRefAt(6)));
    // Asking for the node creates the subtree, so this line is not a mere read: the same slot was
    // absent just before, and GetChildRefAt alone did not change that.
    tree.At(6u).GetNode();
    EXPECT_FALSE(AVTreeBase::IsAbsent(tree.GetChildRefAt(6))); // an existing subtree is not its default
}

} // namespace
