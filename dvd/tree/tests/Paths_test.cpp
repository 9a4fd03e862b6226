// Tests of child paths: path walks, the lookups and presence test built on them, and path texts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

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
