// Tests that a directory tree as deep as the text reader accepts (entries hold entries of their own
// class) binds to its schema and is copied, compared, cleared, written, unbound and destroyed on a
// thread with a 1 MB stack, the engine threads' default.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/formats/tests/DeepTreeSupport.h"

namespace dir_entry_depth_test {

using deeptree::OneMegabyteThread;

// Entries nested `levels` deep: each entry's array of entries holds one entry. Two containers a level
// and the innermost entry: 2 * levels + 1 containers.
std::string NestedEntries(uint32_t levels) {
    std::string text;
    for (uint32_t i = 0; i < levels; ++i) text += "{entries=[";
    text += "{}";
    for (uint32_t i = 0; i < levels; ++i) text += "]}";
    return text;
}

// The entry at the bottom: the only element of every entries array. Looks without creating the
// subtree of a static slot that holds none.
AVTreeMultiNode* InnermostEntry(AVTreeMultiNode& root) {
    AVTreeMultiNode* entry = &root;
    for (;;) {
        const AVTreeBase::ChildIterator found = entry->Find("entries");
        if (!found.IsValid()) return entry;
        const AVTreeRef& ref = found.GetRef();
        const AVTreeMultiNode* array = ref.Node() != nullptr    ? ref.Node()->AsMultiNode()
                                       : ref.Value() != nullptr ? ref.Value()->subtree
                                                                : nullptr;
        if (array == nullptr || array->ChildCount() == 0) return entry;
        AVTreeRef element;
        array->GetChildRef(0, element);
        entry = element.Node()->AsMultiNode();
    }
}

bool SameEntries(AVTreeBase& a, AVTreeBase& b) {
    return AVTreeRef(&a).Equals(AVTreeRef(&b));
}

TEST(DirEntryDepth, DeepestDirectoryTreeOnASmallStack) {
    constexpr uint32_t kLevels = (kMaxTreeTextNesting - 1) / 2;
    const std::string text = NestedEntries(kLevels);
    OneMegabyteThread thread([&text] {
        std::istringstream in(text);
        NodePtr root(ParseAVTreeText(in));
        ASSERT_TRUE(root);

        // Every entry down to the innermost turns static.
        Image::DirEntryEditorBase::kSchema.BindSchema(root->AsMultiNode(), kStaticRecursive);
        AVTreeMultiNode* innermost = InnermostEntry(*root->AsMultiNode());
        EXPECT_NE(innermost, root.Get());
        EXPECT_TRUE(innermost->HasStaticContainer());

        // The editor class of the innermost entry, found along its path of some 10,000 components.
        Image::RegisterDirEntryPrototypes();
        ASSERT_NE(Image::DirEntryEditorBase::kSchema.GetPrototype(), nullptr);
        const std::string path = innermost->GetPathText();
        EXPECT_EQ(Image::DirEntryEditorBase::kSchema.FindEditor(std::string_view(path).substr(1)),
                  Image::DirEntryEditorBase::kSchema.GetPrototype());

        // Static slots holding subtrees: copied, compared, cleared, written.
        NodePtr copy(root->Clone());
        EXPECT_TRUE(InnermostEntry(*copy->AsMultiNode())->HasStaticContainer());
        EXPECT_TRUE(SameEntries(*root, *copy));
        root->ClearChanged();
        EXPECT_FALSE(innermost->IsChanged());
        MemoryStream file;
        WriteAVTreeBinary(file, *root);
        MemoryStream in2(file.Data());
        NodePtr back(ReadAVTreeBinary(in2));
        ASSERT_TRUE(back);
        EXPECT_EQ(InnermostEntry(*back->AsMultiNode())->ChildCount(), 0u);

        // Unbinding turns every level dynamic again, holding what the file holds.
        copy->AsMultiNode()->SetStatic(nullptr, nullptr, kStaticRecursive);
        EXPECT_FALSE(InnermostEntry(*copy->AsMultiNode())->HasStaticContainer());
        EXPECT_TRUE(SameEntries(*copy, *back));

        copy.Reset();
        back.Reset();
        root.Reset();
    });
    thread.RunToEnd();
}

} // namespace dir_entry_depth_test
