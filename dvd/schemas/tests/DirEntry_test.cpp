// Directory-entry editors: the entry's name field and the folder that holds an entry.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/AVTree.h"

namespace {

EditorLocator On(AVTreeMultiNode* node, AVTreeMultiNode* root) {
    return EditorLocator{node, root, AVUndoAccessor(), nullptr};
}

// The image root "DirEntry" with a folder "MPEGAV" holding the file "AVSEQ01.DAT".
class DirEntries : public ::testing::Test {
protected:
    void SetUp() override {
        Image::RegisterDirEntryPrototypes();
        root_ = NodePtr(new AVTree(InternName("DirEntry")));
        Image::DirEntryEditorBase::kSchema.BindSchema(root_->AsMultiNode(), 0);
        rootEntry_ = Image::DirEntry(On(root_->AsMultiNode(), root_->AsMultiNode()));
        rootEntry_.SetName("");
        const NodePtr blank(new AVTree(InternName("value")));
        Image::DirEntryArray top = rootEntry_.GetEntries();
        top.InsertChildAt(*blank->AsMultiNode(), 0);
        folder_ = top.GetAt(0);
        folder_.SetName("MPEGAV");
        Image::DirEntryArray inFolder = folder_.GetEntries();
        inFolder.InsertChildAt(*blank->AsMultiNode(), 0);
        file_ = inFolder.GetAt(0);
        file_.SetName("AVSEQ01.DAT");
    }

    NodePtr root_;
    Image::DirEntry rootEntry_;
    Image::DirEntry folder_;
    Image::DirEntry file_;
};

TEST_F(DirEntries, NameFieldIsApartFromTheNodeName) {
    std::string name = "stale";
    file_.GetName(&name);
    EXPECT_EQ(name, "AVSEQ01.DAT");
    EXPECT_EQ(file_.GetName(), "Bentry"); // the node's own name: the document's second entry
    EXPECT_STREQ(file_.GetClassName(), "Image::DirEntryEditorBase");
}

TEST_F(DirEntries, ParentEntryIsTheFolderHoldingTheEntry) {
    Image::DirEntry& parent = file_.GetParentEntry();
    EXPECT_TRUE(parent.IsSameNode(folder_));
    std::string name;
    parent.GetName(&name);
    EXPECT_EQ(name, "MPEGAV");
    EXPECT_EQ(&parent, &file_.GetParentEntry()); // kept by the parent's cache

    Image::DirEntry& top = folder_.GetParentEntry();
    EXPECT_TRUE(top.IsSameNode(rootEntry_));
}

TEST_F(DirEntries, TheRootHasNoParentEntry) {
    EXPECT_THROW(rootEntry_.GetParentEntry(), std::runtime_error);
}

TEST_F(DirEntries, AParentThatIsNotAnEntryArrayIsABadCast) {
    // An entry kept as a plain tree child of a root entry: its parent is that entry, not an array.
    const NodePtr other(new AVTree(InternName("DirEntry")));
    AVTree* loose = other->AsTree()->NewChildTree("volume_params");
    Image::DirEntryEditorBase::kSchema.BindSchema(other->AsMultiNode(), 0);
    const Image::DirEntry top(On(other->AsMultiNode(), other->AsMultiNode()));
    Image::DirEntry odd(On(loose, other->AsMultiNode()));
    EXPECT_THROW(odd.GetParentEntry(), std::bad_cast);
}

} // namespace
