// Directory-entry editors: fields, look-ups by name and source path, navigation, path resolution, paths,
// counts and size totals, factory and binding, and walks of a chain as deep as a read tree can be.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/tests/DeepTreeSupport.h"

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

namespace dir_entry_test {

// A directory tree as its own document: the root entry "Untitled" (a folder).
class DirEntryTree : public ::testing::Test {
protected:
    void SetUp() override {
        Image::RegisterDirEntryPrototypes();
        Stream::RegisterSessionFileEditorPrototypes();
        top.SetName("Untitled");
        top.SetIsDirectory(true);
    }
    // A new entry at the end of the folder.
    static Image::DirEntry Add(Image::DirEntry& folder, const std::string& name, bool isFolder = false,
                               const std::string& source = "") {
        Image::DirEntry entry = folder.GetEntries().AppendNew();
        entry.SetName(name);
        entry.SetIsDirectory(isFolder);
        entry.SetPathname(source);
        return entry;
    }
    static std::string NameOf(const Image::DirEntry& entry) {
        std::string name;
        entry.GetName(&name);
        return name;
    }

    NodePtr root{new AVTree(InternName("DirEntry"))};
    Image::DirEntry top{EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr}};
};

TEST_F(DirEntryTree, NewEntryReadsItsDefaults) {
    Image::DirEntry entry = Add(top, "x");
    EXPECT_EQ(entry.GetSectorSize(), 2048u);
    EXPECT_EQ(entry.GetAVFinderInfo(), std::string(32, '\0'));
    EXPECT_EQ(entry.GetRawSize(), 0u);
    entry.SetRawSize(uint64_t{9} << 30); // beyond 32 bits
    EXPECT_EQ(entry.GetRawSize(), uint64_t{9} << 30);
    entry.SetNamew(u"\u00e9t\u00e9");
    EXPECT_EQ(entry.GetNamew(), u"\u00e9t\u00e9");
    EXPECT_EQ(entry.GetName(), "Aentry"); // the node's own name
}

TEST_F(DirEntryTree, LookupByNameAndSourcePath) {
    Image::DirEntryArray entries = top.GetEntries();
    Image::DirEntry found;
    EXPECT_FALSE(entries.Contains("x", false));
    EXPECT_FALSE(entries.ContainsPathname("x", false));
    EXPECT_EQ(testsupport::RaisedWithMessage([&] { entries.FindByName("x"); }), "Entry Not Found");

    Image::DirEntry readme = Add(top, "readme.TXT", false, "T:\\src\\readme.TXT");
    Image::DirEntry first = Add(top, "same");
    Add(top, "same");
    EXPECT_FALSE(entries.Lookup("README.txt", found, true));
    EXPECT_FALSE(found.IsValid()); // untouched
    EXPECT_TRUE(entries.Lookup("README.txt", found, false));
    EXPECT_TRUE(found.IsSameNode(readme));
    EXPECT_TRUE(top.LookupEntry("same", found, true));
    EXPECT_TRUE(found.IsSameNode(first)); // the lower index of two equal names
    EXPECT_TRUE(entries.LookupByPathname("t:\\SRC\\readme.txt", found, false));
    EXPECT_TRUE(found.IsSameNode(readme));
    EXPECT_FALSE(entries.ContainsPathname("t:\\SRC\\readme.txt", true));
    EXPECT_TRUE(entries.FindByName("same").IsSameNode(first));
    EXPECT_EQ(testsupport::RaisedWithMessage([&] { entries.FindByName("SAME"); }), "Entry Not Found");

    EXPECT_EQ(testsupport::RaisedWithMessage([&] { entries.GetEntry(entries.GetCount()); }),
              "Entry Not Found");
    EXPECT_EQ(NameOf(entries.GetEntry(entries.GetCount() - 1)), "same");
    EXPECT_EQ(entries.GetEntry(entries.GetCount() - 1).GetIndexInParent(), 2);

    const Image::DirEntryArray unbound;
    EXPECT_FALSE(unbound.Lookup("same", found, false)); // count 0: nothing compared, `found` kept
    EXPECT_TRUE(found.IsSameNode(readme));
}

TEST_F(DirEntryTree, NavigationToParentAndRoot) {
    Image::DirEntry a = Add(top, "A", true);
    Image::DirEntry b = Add(a, "B.TXT");
    EXPECT_TRUE(top.IsRoot());
    EXPECT_FALSE(b.IsRoot());
    EXPECT_TRUE(b.GetParentArray().GetOwnerEntry().IsSameNode(a));
    EXPECT_TRUE(b.GetParentEntry().IsSameNode(a));
    Image::DirEntry found;
    EXPECT_TRUE(b.GetRoot(found).IsSameNode(top));
    EXPECT_TRUE(top.GetRoot(found).IsSameNode(top));

    std::string path = "stale";
    EXPECT_EQ(top.GetPath(path), "Untitled");
    EXPECT_EQ(b.GetPath(path), "Untitled\\A\\B.TXT");
}

TEST_F(DirEntryTree, FindByPathResolvesOneComponentAtATime) {
    Image::DirEntry a = Add(top, "A", true);
    Image::DirEntry b = Add(a, "B.TXT");
    Image::DirEntry lower = Add(a, "c.txt");
    Image::DirEntry upper = Add(a, "D.txt");
    Image::DirEntry inner = Add(upper, "Inner");
    struct Case {
        const char* path;
        const Image::DirEntry* expected; // null: the path names no entry
    };
    const Case cases[] = {
        {"Untitled", &top},
        {"Untitled\\A", &a},
        {"Untitled\\A\\B.TXT", &b},
        {"Anything\\A\\B.TXT", &b},      // the first component is not compared
        {"Untitled\\a\\B.TXT", &b},      // a is looked up as A
        {"Untitled\\A\\c.txt", nullptr}, // looked up as C.txt: the entry c.txt is not found
        {"Untitled\\A\\d.txt", nullptr}, // found as D.txt, whose own name then differs from d.txt
        {"Untitled\\A\\missing", nullptr},
        {"C:\\A", nullptr}, // the rest after the drive starts with a backslash: an empty component
    };
    (void)lower;
    for (const Case& c : cases) {
        Image::DirEntry out;
        if (c.expected == nullptr) {
            EXPECT_EQ(testsupport::RaisedWithMessage([&] { top.FindByPath(out, c.path); }),
                      "KV_X DVer -27326 Invalid Stream File")
                << c.path;
            EXPECT_FALSE(out.IsValid());
        } else {
            EXPECT_TRUE(top.FindByPath(out, c.path).IsSameNode(*c.expected)) << c.path;
        }
    }
    Image::DirEntry out;
    EXPECT_TRUE(upper.FindByPath(out, "D.txt").IsSameNode(upper));
    EXPECT_TRUE(upper.FindByPath(out, "D.txt\\Inner").IsSameNode(inner)); // below any entry
}

TEST_F(DirEntryTree, CountEntriesAtEveryDepth) {
    Add(top, "one");
    Add(top, "two");
    Image::DirEntry folder = Add(top, "sub", true);
    Image::DirEntry file = Add(folder, "three");
    int32_t folders = 10;
    EXPECT_EQ(top.CountEntries(&folders), 4);
    EXPECT_EQ(folders, 11);
    EXPECT_EQ(top.CountEntries(nullptr), 4);
    EXPECT_EQ(file.CountEntries(&folders), 0);
    EXPECT_EQ(folders, 11);
    // A file's own entries are not counted: only folders are entered.
    Add(file, "stray");
    EXPECT_EQ(top.CountEntries(nullptr), 4);
    EXPECT_FALSE(Add(top, "empty", true).HasChild("entries"));
    EXPECT_EQ(top.CountEntries(nullptr), 5);
}

TEST_F(DirEntryTree, StreamFilesOfTheEntrysSessionFile) {
    Image::DirEntry file = Add(top, "VTS_01_1.VOB");
    EXPECT_FALSE(file.HasStreamFiles());
    EXPECT_TRUE(file.HasChild("session_file")); // made by the getter
    Stream::SessionFileEditor session;
    Stream::StreamFileEditor stream;
    file.GetSessionFile(session).CreateStreamFile(stream);
    EXPECT_TRUE(file.HasStreamFiles());
    // A session file held by a directory entry belongs to no project's session-file entry.
    EXPECT_FALSE(session.IsInProject());
    EXPECT_THROW(session.GetOwnerSF(), std::bad_cast);
    EXPECT_TRUE(stream.GetOwnerSessionFile().IsSameNode(session));
}

TEST(DirEntrySchema, FactoryAndBinding) {
    Image::RegisterDirEntryPrototypes();
    Stream::RegisterSessionFileEditorPrototypes();
    const SchemaClass& schema = Image::DirEntryEditorBase::kSchema;
    EXPECT_EQ(schema.FindEditor("uniqueCounts"), nullptr);
    EXPECT_EQ(schema.FindEditor("uniqueCounts/entry"), nullptr);
    EXPECT_NE(dynamic_cast<Image::DirEntryArray*>(schema.FindEditor("entries")), nullptr);
    EXPECT_NE(dynamic_cast<Image::DirEntry*>(schema.FindEditor("entries/Aentry")), nullptr);
    EXPECT_NE(dynamic_cast<Stream::SessionFileEditor*>(schema.FindEditor("entries/Aentry/session_file")),
              nullptr);
    EXPECT_NE(dynamic_cast<Stream::StreamFileArray*>(schema.FindEditor("session_file/StreamFileArray")),
              nullptr);

    NodePtr root(new AVTree(InternName("DirEntry")));
    AVTree* counts = root->AsTree()->NewChildTree("uniqueCounts");
    AVTree* session = root->AsTree()->NewChildTree("session_file");
    schema.BindSchema(root->AsMultiNode(), kStaticRecursive);
    EXPECT_TRUE(session->HasStaticContainer());
    EXPECT_FALSE(counts->HasStaticContainer());
    EXPECT_EQ(FieldKey::FindArray(Image::DirEntryKeys::entries, *root->AsTree()), nullptr); // nothing created
}

// Source files on drive T: for the size totals.
class DirEntrySizes : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        Image::RegisterDirEntryPrototypes();
        top.SetIsDirectory(true);
    }
    Image::DirEntry Add(Image::DirEntry& folder, const std::string& source, bool isFolder = false) {
        Image::DirEntry entry = folder.GetEntries().AppendNew();
        entry.SetIsDirectory(isFolder);
        entry.SetPathname(source);
        return entry;
    }

    NodePtr root{new AVTree(InternName("DirEntry"))};
    Image::DirEntry top{EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr}};
};

TEST_F(DirEntrySizes, AddFileSizesSumsTheSourcesThatExist) {
    MakeHostFile("src/a.bin", "abc");
    MakeHostFile("src/deep/b.bin", "12345");
    Add(top, "T:\\src\\a.bin");
    Add(top, "T:\\src\\gone.bin");                         // missing
    Add(top, "Q:\\nowhere\\x.bin");                        // no such drive
    Add(top, "");                                          // no source
    Add(top, "T:\\src");                                   // a folder named as a file's source
    Image::DirEntry sub = Add(top, "T:\\src\\deep", true); // a folder's own source is not counted
    Add(sub, "T:\\src\\deep\\b.bin");
    uint64_t total = 100;
    EXPECT_EQ(top.AddFileSizes(total), 108u);
    EXPECT_EQ(total, 108u);

    uint64_t alone = 7;
    Image::DirEntry file = Add(top, "T:\\src\\a.bin");
    EXPECT_EQ(file.AddFileSizes(alone), 7u); // a file adds nothing of its own

    std::filesystem::remove_all(Host() / "src");
    total = 100;
    EXPECT_EQ(top.AddFileSizes(total), 100u);
}

// A chain of folders as deep as a tree read from a file can be (about 5,000 levels), walked on a
// thread with the engine threads' 1 MB stack.
TEST(DirEntryDeepChain, WalksDoNotUseTheStack) {
    constexpr uint32_t kDepth = 5000;
    Image::RegisterDirEntryPrototypes();
    NodePtr root(new AVTree(InternName("DirEntry")));
    Image::DirEntry top(EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr});
    top.SetName("r");
    top.SetIsDirectory(true);
    Image::DirEntry entry = top;
    for (uint32_t i = 0; i < kDepth; ++i) {
        entry = entry.GetEntries().AppendNew();
        entry.SetName("d");
        entry.SetIsDirectory(true);
    }
    deeptree::OneMegabyteThread thread([&] {
        int32_t folders = 0;
        EXPECT_EQ(top.CountEntries(&folders), static_cast<int32_t>(kDepth));
        EXPECT_EQ(folders, static_cast<int32_t>(kDepth));
        uint64_t total = 0;
        EXPECT_EQ(top.AddFileSizes(total), 0u);
        std::string path;
        entry.GetPath(path);
        EXPECT_EQ(path.size(), 1 + 2 * kDepth);
        EXPECT_EQ(path.substr(0, 6), "r\\d\\d\\");
        Image::DirEntry found;
        EXPECT_TRUE(entry.GetRoot(found).IsSameNode(top));
    });
    thread.RunToEnd();
}

} // namespace dir_entry_test
