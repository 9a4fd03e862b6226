// Schema descriptors with an array-of-arrays field: binding the inner elements and no child paths into them.
#include <gtest/gtest.h>

#include <iterator>

#include "EditorTestSchema.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/tests/TreeTestSupport.h"

namespace {

using namespace TestSchema;

// A shelf holds boxes (arrays without a class of their own) of tracks.
namespace ShelfKeys {
// Builds a small schema by hand, a shelf whose Boxes field is an array of track arrays, and checks
// two sides of it. Recursive binding passes through the inner arrays and binds the tracks in them,
// while a search for an editor by path stops at Boxes. The key, the element record, the key group
// and the child row all refer to one another by address, so they have to change together.
PrototypeSlot kPrototype;
NameRecord kNodeName("Shelf");
const AVTreeKey Boxes = AVTreeKey::MakeArray("Boxes", 0);
NameRecord BoxesElement("box");
constinit const AVTreeKey* const kKeys[] = {&Boxes};
// Ties the Boxes array to the class name of its direct elements. The class of the tracks inside
// them is given separately, in the child row.
constinit const ElementRecord kElements[] = {{&Boxes, &BoxesElement}};
constinit const KeyGroup kGroup{&kNodeName,      &kPrototype,           std::begin(kKeys),
                                std::end(kKeys), std::begin(kElements), std::end(kElements)};
} // namespace ShelfKeys

constinit const SchemaChild kShelfRows[] = {
    {&ShelfKeys::Boxes, SchemaChildKind::ArrayOfArrays, &TrackEditorBase::kSchema, &ShelfKeys::BoxesElement},
};
constinit const SchemaClass kShelfSchema{"TestSchema::ShelfEditorBase", &ShelfKeys::kGroup,
                                         std::begin(kShelfRows), std::end(kShelfRows)};

bool IsStaticNode(const AVTreeMultiNode& node, const char* path) {
    // A path that leads nowhere answers false, just like a dynamic node, so a false result alone
    // does not show that the node exists.
    const AVTreeBase::ConstChildIterator it = node.FindConstPath(path);
    return it.IsValid() && it.AsMultiNode()->HasStaticContainer();
}

TEST(SchemaNestedArrays, RecursiveBindingReachesTheElementsOfEveryInnerArray) {
    RegisterPrototypes();
    // Mixes the cases an outer array can hold: a filled box, an empty one, a tree, a bare number,
    // and a box with one empty track. The tree and the number must be passed over without an
    // error, and b3 shows that the walk goes on after them.
    const NodePtr root = treetest::Parse(R"(Shelf = {
        Boxes = [ b1 = [ { length = 5ULL }, { Notes = { text = "x" } } ], b2 = [ ], loose = { }, 7,
                  b3 = [ { } ] ]
    })");
    AVTreeMultiNode& shelf = *root->AsMultiNode();
    kShelfSchema.BindSchema(&shelf, kStaticRecursive);
    EXPECT_TRUE(shelf.HasStaticContainer());
    EXPECT_TRUE(IsStaticNode(shelf, "Boxes/b1/0"));
    EXPECT_TRUE(IsStaticNode(shelf, "Boxes/b1/1"));
    EXPECT_TRUE(IsStaticNode(shelf, "Boxes/b1/1/Notes")); // the element class's own children too
    EXPECT_TRUE(IsStaticNode(shelf, "Boxes/b3/0"));
    EXPECT_FALSE(IsStaticNode(shelf, "Boxes/loose")); // not an array: left as it is
    const AVTreeBase::ConstChildIterator box = shelf.FindConstPath("Boxes/b1");
    ASSERT_TRUE(box.IsValid());
    // The box itself is still an array with its two elements; binding changed the tracks and not
    // their container.
    EXPECT_EQ(box.AsMultiNode()->GetStorageClass(), StorageClass::Array);
    EXPECT_EQ(box.AsMultiNode()->ChildCount(), 2u);
}

TEST(SchemaNestedArrays, NoChildPathLeadsIntoTheInnerArrays) {
    RegisterPrototypes();
    EXPECT_EQ(kShelfSchema.FindEditor("Boxes"), ShelfKeys::BoxesElement.GetPrototype());
    // From here on the paths lead to nothing, even where binding would reach a node: the search
    // describes the schema, which has no child editor below a box.
    EXPECT_EQ(kShelfSchema.FindEditor("Boxes/b1"), nullptr);
    EXPECT_EQ(kShelfSchema.FindEditor("Boxes/b1/0"), nullptr);
    EXPECT_EQ(kShelfSchema.FindEditor("Boxes/b1/0/Notes"), nullptr);
    EXPECT_NE(TrackEditorBase::kSchema.GetPrototype(), nullptr); // what a plain array would give
}

} // namespace
