// Tests that the deepest trees the text and binary readers accept can be read, copied, compared,
// cleared, converted, written and destroyed on a thread with a 1 MB stack, the engine threads' default.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/formats/tests/DeepTreeSupport.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/TreeCache.h"

namespace tree_depth_test {

using deeptree::CountingBuffer;
using deeptree::OnOneMegabyteStack;

// Text of `depth` containers inside one another, trees and arrays in turn, each with a leaf beside the
// next level, around the string "deep".
std::string DeepText(uint32_t depth) {
    std::string text;
    for (uint32_t i = 0; i < depth; ++i) text += i % 2 == 0 ? "{n=1;s=" : "[2,";
    text += "\"deep\"";
    for (uint32_t i = depth; i-- > 0;) text += i % 2 == 0 ? "}" : "]";
    return text;
}

// The innermost leaf: the member s or the second element at every level.
AVTreeLeaf* Innermost(AVTreeBase& root) {
    AVTreeBase* at = &root;
    while (AVTreeMultiNode* multi = at->AsMultiNode()) at = multi->GetChildRefAt(1)->GetNode();
    return at->AsLeaf();
}

uint32_t DepthOf(const AVTreeBase& root) {
    uint32_t depth = 0;
    for (const AVTreeBase* at = &root; at->IsTreeOrArray();
         at = at->AsMultiNode()->GetChildRefAt(1)->GetNode()) {
        ++depth;
    }
    return depth;
}

bool SameDeepTree(const AVTreeBase& a, const AVTreeBase& b) {
    return AVTreeRef(const_cast<AVTreeBase*>(&a)).Equals(AVTreeRef(const_cast<AVTreeBase*>(&b)));
}

// Everything a deep tree goes through once read: clone, compare, clear marks, notify, assign,
// convert, write in both formats, read back, destroy.
void ExerciseDeepTree(NodePtr root, uint32_t depth) {
    ASSERT_TRUE(root);
    ASSERT_EQ(DepthOf(*root), depth);

    NodePtr copy(root->Clone());
    EXPECT_EQ(DepthOf(*copy), depth);
    EXPECT_TRUE(SameDeepTree(*root, *copy));
    Innermost(*copy)->AssignContents(AVTreeLeaf(NameAtom(), "other"));
    EXPECT_FALSE(SameDeepTree(*root, *copy));

    EXPECT_TRUE(Innermost(*root)->IsChanged());
    root->ClearChanged();
    EXPECT_FALSE(Innermost(*root)->IsChanged());
    EXPECT_FALSE(root->IsChanged());

    // Notification walks every level of a tree without caches.
    AVUndo::Notify(root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor());

    // Assigning the contents deep-copies as a clone does; turning dynamic walks every level.
    copy->AsMultiNode()->AssignContents(*root);
    EXPECT_TRUE(SameDeepTree(*root, *copy));
    copy->AsMultiNode()->SetStatic(nullptr, nullptr, kStaticRecursive);
    EXPECT_TRUE(SameDeepTree(*root, *copy));

    CountingBuffer sink;
    std::ostream text(&sink);
    text << *root;
    EXPECT_TRUE(text.good());
    EXPECT_GT(sink.count, std::size_t{depth} * depth / 4);

    MemoryStream file;
    WriteAVTreeBinary(file, *root);
    MemoryStream in(file.Data());
    NodePtr back(ReadAVTreeBinary(in));
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameDeepTree(*root, *back));

    // Destroyed here, on this thread, one tree while another still holds part of it.
    NodePtr middle(Innermost(*copy)->GetParent());
    copy.Reset();
    EXPECT_EQ(middle->GetParent(), nullptr);
    back.Reset();
    root.Reset();
}

TEST(TreeDepth, DeepestTextTreeOnASmallStack) {
    const std::string text = DeepText(kMaxTreeTextNesting);
    OnOneMegabyteStack([&text] {
        std::istringstream in(text);
        ExerciseDeepTree(NodePtr(ParseAVTreeText(in)), kMaxTreeTextNesting);
    });
}

TEST(TreeDepth, DeepestBinaryTreeOnASmallStack) {
    // The file of the deepest tree, written on this thread, is read on the small stack.
    std::istringstream in(DeepText(kMaxTreeBinaryNesting));
    NodePtr source(ParseAVTreeText(in));
    MemoryStream file;
    WriteAVTreeBinary(file, *source);
    source.Reset();
    OnOneMegabyteStack([&file] {
        MemoryStream stream(file.Data());
        ExerciseDeepTree(NodePtr(ReadAVTreeBinary(stream)), kMaxTreeBinaryNesting);
    });
}

} // namespace tree_depth_test
