// Tests of child paths: path walks, the lookups and presence test built on them, and path texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/tests/TreeTestSupport.h"

namespace {

using treetest::TwoFieldSchema;

AVTreeLeaf* StringLeaf(const char* name, const char* value) {
    return new AVTreeLeaf(InternName(name), std::string(value));
}

AVTree* TreeWithName(const char* value) {
    AVTree* tree = new AVTree();
    tree->AddChild(StringLeaf("Name", value));
    return tree;
}

// prefs { Tracks = [ {Name, Yes}, {Name, x}, Last = {Name} ], Name, Sub = { Items = [] },
//         <63 L's> = { Z } }
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = new AVTree(InternName("prefs"));
        AVTree* prefs = root_.AsTree();
        AVTreeArray* tracks = prefs->NewChildArray("Tracks");
        AVTree* zero = TreeWithName("zero");
        zero->AddChild(StringLeaf("Yes", "yes"));
        tracks->AddChild(zero);
        AVTree* one = TreeWithName("one");
        one->AddChild(StringLeaf("x", "ex"));
        tracks->AddChild(one);
        AVTree* last = TreeWithName("two");
        last->Rename("Last");
        tracks->AddChild(last);
        prefs->AddChild(StringLeaf("Name", "root name"));
        prefs->NewChildTree("Sub")->NewChildArray("Items");
        prefs->NewChildTree(std::string(63, 'L').c_str())->AddChild(StringLeaf("Z", "zed"));
    }

    AVTree& Prefs() { return *root_.AsTree(); }

    NodePtr root_;
};

// Each row: a path from prefs and the string it reaches, or null when the walk must fail.
struct PathRow {
    std::string path;
    const char* reaches;
};

TEST_F(PathsTest, WalksNamesIndicesAndBrackets) {
    const PathRow rows[] = {
        {"Tracks/1/Name", "one"},
        {"Tracks[1].Name", "one"},
        {"Tracks.1{Name}", "one"},
        {"tracks/1/NAME", "one"},     // names compare without regard to case
        {"Tracks/1x", "ex"},          // index 1, then the name x inside the element
        {"Tracks[Last]/Name", "two"}, // an array element by its name
        {"Tracks//1/Name", "one"},    // a separator only checks the item reached so far
        {"{Name}", "root name"},      // braces at the start look up in the start tree
        {"Name", "root name"},
        {"Tracks/" + std::string(63, '0') + "1", "yes"}, // 63 digits are index 0, then index 1
        {std::string(63, 'L') + "Z", "zed"},             // 63 letters are one name, the next starts another
        {std::string(64, 'L'), nullptr},                 // ... so a 64th L is looked up inside the first 63
        {"Tracks[Name]", nullptr},                       // no element of Tracks is named Name
        {"Tracks{1}", nullptr},                          // braces need a tree
        {"[0]", nullptr},                                // brackets need an array
        {"Name/", nullptr},                              // a separator after a leaf
        {"Tracks/1/Name/x", nullptr},
        {"Tracks[1", nullptr},
        {"Tracks[1}", nullptr},
        {"Tracks[]", nullptr},
        {"Tracks/3", nullptr},
        {"Tracks/99999999999999999999", nullptr},
        {"Tracks/-1", nullptr},
        {"Tracks/ 1", nullptr},
        {"Missing", nullptr},
        {"Tracks/1/Name\xe9", nullptr},
    };
    for (const PathRow& row : rows) {
        SCOPED_TRACE(row.path);
        const AVTreeBase::ChildIterator found = Prefs().FindPath(row.path);
        if (row.reaches == nullptr) {
            EXPECT_FALSE(found.IsValid());
            EXPECT_FALSE(Prefs().HasPath(row.path));
            continue;
        }
        ASSERT_TRUE(found.IsValid());
        EXPECT_EQ(found->GetString(), row.reaches);
        EXPECT_EQ(Prefs().FindConstPath(row.path)->GetString(), row.reaches);
        EXPECT_EQ(Prefs().GetChild(row.path).GetString(), row.reaches);
        EXPECT_EQ(Prefs().GetChild(row.path.c_str()).GetString(), row.reaches);
        EXPECT_EQ(Prefs().GetConstChild(row.path).GetString(), row.reaches);
        EXPECT_TRUE(Prefs().HasPath(row.path));
    }
}

TEST_F(PathsTest, SeparatorAfterContainerReachesIt) {
    EXPECT_EQ(Prefs().GetChild("Sub/").Node(), Prefs().GetChild("Sub").Node());
    EXPECT_EQ(Prefs().GetChild("Sub/Items/").Node()->GetStorageClass(), StorageClass::Array);
}

TEST_F(PathsTest, EmptyPathIsTheStartNode) {
    EXPECT_EQ(Prefs().FindPath("").GetRef().Node(), root_.Get());
    EXPECT_EQ(Prefs().GetChild("").Node(), root_.Get());
    EXPECT_EQ(Prefs().GetConstChild(std::string()).Node(), root_.Get());
    EXPECT_TRUE(Prefs().HasPath(""));
}

TEST_F(PathsTest, MissingChildRaisesNotFoundWithThePath) {
    const AVTree& constPrefs = Prefs();
    const auto expectNotFound = [](auto&& lookUp) {
        try {
            lookUp();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Named item (Tracks/3) not found in container");
        }
    };
    expectNotFound([&] { Prefs().GetChild("Tracks/3"); });
    expectNotFound([&] { Prefs().GetChild(std::string("Tracks/3")); });
    expectNotFound([&] { constPrefs.GetConstChild("Tracks/3"); });
    expectNotFound([&] { constPrefs.GetConstChild(std::string("Tracks/3")); });
}

TEST_F(PathsTest, LookupOnALeafIsABadCast) {
    AVTreeBase* leaf = Prefs().GetChild("Name").Node();
    try {
        leaf->GetChild("x");
        ADD_FAILURE() << "no error";
    } catch (const std::bad_cast& error) {
        EXPECT_STREQ(error.what(), "node is not array or tree");
    }
}

TEST_F(PathsTest, NameMatchingSeveralArrayElementsIsNotUnique) {
    AVTreeArray* items = Prefs().GetChild("Sub/Items").AsArray();
    items->AddChild(StringLeaf("a", "1"));
    items->AddChild(StringLeaf("b", "2"));
    items->AddChild(StringLeaf("a", "3"));
    EXPECT_EQ(Prefs().GetChild("Sub/Items[b]").GetString(), "2");
    try {
        Prefs().FindPath("Sub/Items[a]");
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Item a is not unique.");
    }
}

TEST(Paths, DigitInATreeSelectsByNameOrder) {
    NodePtr root(new AVTree());
    AVTree* tree = root.AsTree();
    tree->AddChild(StringLeaf("gamma", "g"));
    tree->AddChild(StringLeaf("Alpha", "a"));
    tree->AddChild(StringLeaf("beta", "b"));
    EXPECT_EQ(tree->GetChild("1").GetString(), "b");
    EXPECT_EQ(tree->GetChild("{2}").GetString(), "g");
}

NodePtr NewStaticTree(const char* name) {
    NodePtr root(new AVTree(InternName(name)));
    const TwoFieldSchema& schema = TwoFieldSchema::Get();
    root.AsTree()->SetStatic(schema.keys, schema.keys + 2, 0);
    return root;
}

TEST(Paths, WalkThroughStaticTreeSlotCreatesItsSubtree) {
    NodePtr root = NewStaticTree("root");
    AVTree* tree = root.AsTree();
    EXPECT_FALSE(tree->HasPath("Inner"));
    EXPECT_FALSE(tree->FindPath("Inner/Missing").IsValid());
    // The walk passed through Inner: its empty subtree now exists, so the slot is off its default.
    EXPECT_TRUE(tree->HasPath("Inner"));
    AVTree* inner = tree->GetChildRefAt(1).AsTree();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->ChildCount(), 0u);
    EXPECT_EQ(tree->GetChild("1").GetNode(), inner); // an index in key order
}

TEST(Paths, HasPathOfStaticFieldFollowsItsDefault) {
    NodePtr root = NewStaticTree("root");
    AVTree* tree = root.AsTree();
    EXPECT_FALSE(tree->HasPath("Count"));
    EXPECT_EQ(tree->GetChild("Count").GetInt(), 7u); // still reachable at its default
    tree->SetAt<uint32_t>(0, 9);
    EXPECT_TRUE(tree->HasPath("Count"));
    EXPECT_FALSE(tree->HasPath("Missing"));
}

TEST(Paths, PathTexts) {
    NodePtr root(new AVTree(InternName("prefs")));
    AVTreeArray* items = root.AsTree()->NewChildArray("Items");
    items->AddChild(StringLeaf("first", "1"));
    items->AddChild(new AVTree());
    AVTreeBase* third = new AVTreeLeaf(NameAtom(), uint32_t{3});
    items->AddChild(third);
    EXPECT_EQ(third->GetPathText(), "prefs/Items/2");
    EXPECT_EQ(items->GetChild("0").Node()->GetPathText(), "prefs/Items/first");
    EXPECT_EQ(items->GetPathText(), "prefs/Items");
    EXPECT_EQ(root->GetPathText(), "prefs");

    NodePtr unnamed(new AVTree());
    EXPECT_EQ(unnamed->GetPathText(), "");
    AVTree* child = unnamed.AsTree()->NewChildTree("child");
    EXPECT_EQ(child->GetPathText(), "/child");

    NodePtr schemaRoot = NewStaticTree("root");
    AVTree* inner = schemaRoot.AsTree()->GetChild("Inner").AsTree();
    inner->AddChild(StringLeaf("x", "1"));
    EXPECT_EQ(inner->GetChild("x").Node()->GetPathText(), "root/Inner/x");
}

// The place of a child as a search from the front finds it; the child count when it is not there.
uint32_t PlainIndexOf(AVTreeMultiNode& parent, const AVTreeBase* node) {
    for (uint32_t i = 0; i < parent.ChildCount(); ++i) {
        if (parent.At(i).Node() == node) return i;
    }
    return parent.ChildCount();
}

// Every child's index and path text (and those of a leaf inside it) against the front search.
void ExpectPlacesOfASearch(AVTreeMultiNode& parent, const std::string& parentPath, const std::string& step) {
    for (uint32_t i = 0; i < parent.ChildCount(); ++i) {
        AVTreeBase* child = parent.At(i).Node();
        const uint32_t plain = PlainIndexOf(parent, child);
        EXPECT_EQ(parent.IndexOf(ConstAVTreeRef(child)), plain) << step << ", entry " << i;
        const std::string expected =
            parentPath + "/" + (child->GetName().IsNull() ? std::to_string(plain) : child->GetNameText());
        EXPECT_EQ(child->GetPathText(), expected) << step << ", entry " << i;
        EXPECT_EQ(child->AsMultiNode()->GetChild("v").Node()->GetPathText(), expected + "/v") << step;
    }
}

// Doc { arr [six unnamed trees, each { v = its number }] }; every change of the array, after every
// place was asked for once, leaves the places a front search gives.
TEST(Paths, IndexesAndPathTextsFollowEveryChangeOfTheArray) {
    using Change = std::function<void(AVTreeArray&)>;
    const auto numbered = [](uint32_t number) {
        AVTree* tree = new AVTree();
        tree->AddChild(new AVTreeLeaf(InternName("v"), number));
        return tree;
    };
    const auto erase = [](AVTreeArray& arr, uint32_t index) {
        arr.Erase(AVTreeMultiNode::ChildIterator(&arr, index));
    };
    const struct {
        const char* step;
        Change change;
    } cases[] = {
        {"nothing", [](AVTreeArray&) {}},
        {"insert at the front", [&](AVTreeArray& arr) { arr.InsertChildAt(numbered(10), 0); }},
        {"insert in the middle", [&](AVTreeArray& arr) { arr.InsertChildAt(numbered(10), 3); }},
        {"insert at the end", [&](AVTreeArray& arr) { arr.InsertChildAt(numbered(10), 6); }},
        {"remove the front", [&](AVTreeArray& arr) { erase(arr, 0); }},
        {"remove the middle", [&](AVTreeArray& arr) { erase(arr, 2); }},
        {"remove the end", [&](AVTreeArray& arr) { erase(arr, 5); }},
        {"move the front to the end", [](AVTreeArray& arr) { arr.MoveChild(0, 6); }},
        {"move the end to the front", [](AVTreeArray& arr) { arr.MoveChild(5, 0); }},
        {"move within the middle", [](AVTreeArray& arr) { arr.MoveChild(1, 4); }},
        {"reverse the order",
         [](AVTreeArray& arr) {
             arr.ReorderChildren({5, 4, 3, 2, 1, 0});
         }},
        {"swap the ends",
         [](AVTreeArray& arr) {
             arr.ReorderChildren({5, 1, 2, 3, 4, 0});
         }},
        {"name an entry", [](AVTreeArray& arr) { arr.RenameChild(arr.At(2u).Node(), InternName("two")); }},
        {"insert a copy of an entry in front",
         [](AVTreeArray& arr) { arr.InsertCopyAt(arr.At(3u), NameAtom(), 0); }},
        {"clear and refill",
         [&](AVTreeArray& arr) {
             while (arr.ChildCount() > 0) erase(arr, 0);
             for (uint32_t k = 0; k < 3; ++k) arr.InsertChildAt(numbered(k), 0);
         }},
    };
    for (const auto& c : cases) {
        NodePtr doc(new AVTree(InternName("Doc")));
        AVTreeArray* arr = doc.AsTree()->NewChildArray("arr");
        for (uint32_t k = 0; k < 6; ++k) arr->AddChild(numbered(k));
        ExpectPlacesOfASearch(*arr, "Doc/arr", "before");
        c.change(*arr);
        ExpectPlacesOfASearch(*arr, "Doc/arr", c.step);
        // A copy of the array starts with no places of its own known.
        NodePtr copy(new AVTree(InternName("Copy")));
        copy.AsTree()->AddChild(arr->Clone());
        ExpectPlacesOfASearch(*copy.AsTree()->GetChild("arr").AsMultiNode(), "Copy/arr", c.step);
    }
}

// A node held by two entries is at the first of them however the entries around it move, and a
// node that is not a child is refused even where its last place would fit.
TEST(Paths, ASharedChildIsAtItsFirstEntryAndAStrangerIsRefused) {
    NodePtr doc(new AVTree(InternName("Doc")));
    AVTreeArray* arr = doc.AsTree()->NewChildArray("arr");
    AVTreeArray* other = doc.AsTree()->NewChildArray("other");
    for (uint32_t k = 0; k < 6; ++k) {
        arr->AddChild(new AVTreeLeaf(NameAtom(), k));
        other->AddChild(new AVTreeLeaf(NameAtom(), k));
    }
    AVTreeBase* twice = arr->At(1u).Node();
    arr->InsertChildAt(twice, 4); // now at 1 and 4, last put at 4
    EXPECT_EQ(arr->IndexOf(ConstAVTreeRef(twice)), 1u);
    EXPECT_EQ(twice->GetPathText(), "Doc/arr/1");
    arr->Erase(AVTreeMultiNode::ChildIterator(arr, 0)); // at 0 and 3
    EXPECT_EQ(arr->IndexOf(ConstAVTreeRef(twice)), PlainIndexOf(*arr, twice));
    EXPECT_EQ(arr->IndexOf(ConstAVTreeRef(twice)), 0u);
    arr->Erase(AVTreeMultiNode::ChildIterator(arr, 0)); // at 2 only
    EXPECT_EQ(arr->IndexOf(ConstAVTreeRef(twice)), 2u);
    EXPECT_EQ(twice->GetPathText(), "Doc/arr/2");

    AVTreeBase* stranger = other->At(3u).Node();
    EXPECT_EQ(other->IndexOf(ConstAVTreeRef(stranger)), 3u);
    EXPECT_EQ(treetest::ErrorOf([&] { arr->IndexOf(ConstAVTreeRef(stranger)); }),
              "runtime error: can't find node by pointer");
    NodePtr kept(arr->At(2u).Node());
    arr->Erase(AVTreeMultiNode::ChildIterator(arr, 2));
    EXPECT_EQ(treetest::ErrorOf([&] { arr->IndexOf(AVTreeRef(kept.Get(), nullptr, kept.Get(), arr)); }),
              "runtime error: can't find node by pointer");
}

TEST(Paths, PathTextOfADeepNode) {
    NodePtr root(new AVTree(InternName("r")));
    AVTree* node = root.AsTree();
    std::string expected = "r";
    for (int i = 0; i < 2000; ++i) {
        node = node->NewChildTree("n");
        expected += "/n";
    }
    EXPECT_EQ(node->GetPathText(), expected);
}

} // namespace
