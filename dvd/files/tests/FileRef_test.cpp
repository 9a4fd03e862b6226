// Tests of file references: stored forms, versions, resolution, caching and rewriting.
#include "dvd/files/FileRef.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/files/PathText.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/FileReferenceKeys.h"

namespace {

namespace FRK = FileReference::FileReferenceKeys;
using filespectest::RaisedBy;

// Drives C: (the test drive's settings) and D: beside T:, and one reference node.
class FileRefTest : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        MapExtraDrive('C', Config(), "c");
        MapExtraDrive('D', Config(), "d");
        node_ = NodePtr(new AVTree(InternName("ref")));
        FileReference::FileReferenceEditorBase::kSchema.BindSchema(Node(), 8);
    }
    void TearDown() override {
        node_.Reset();
        FileSpecDrive::TearDown();
    }
    AVTreeMultiNode* Node() { return node_->AsMultiNode(); }
    void MakeOn(char drive, const std::string& relative, const std::string& content = "x") {
        MakeHostFile(std::string(1, char(drive + 32)) + "/" + relative, content);
    }
    // Host file in the folder mapped to the drive letter (c or d sub-folders; T: is Host()).
    void MakeHostFile(const std::string& relative, const std::string& content) {
        const std::filesystem::path path = top_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    void SetVersion(uint32_t v) { StdFieldEditor<uint32_t>(FileRef(Node()), FRK::version).Set(v); }
    void SetField(const AVTreeKey& key, const std::string& v) {
        StdFieldEditor<std::string>(FileRef(Node()), key).Set(v);
    }

    NodePtr node_;
};

TEST_F(FileRefTest, NewNodeIsEmptyAndResolvesToUnsetWithNoThrow) {
    FileRef ref(Node());
    EXPECT_EQ(ref.GetVersion(), 0u);
    EXPECT_TRUE(ref.IsEmpty());
    FileSpec out;
    EXPECT_FALSE(ref.Resolve(out, kResolveNoThrow, nullptr).IsSet());
    EXPECT_EQ(RaisedBy([&] {
                  FileSpec o;
                  ref.Resolve(o, 0, nullptr);
              }),
              "FileError -16019 []");
}

// Stored forms: base folder, path, expected "Path" and "FullPathName" (from the format's examples).
struct StoredCase {
    const char* base;
    const char* path;
    const char* relative;
    const char* full;
};
const StoredCase kStored[] = {
    {"C:\\Show\\", "C:\\Media\\a b%.mpg", "../Media/a b%25.mpg", "C:/Media/a b%25.mpg"},
    {"C:\\Show\\", "C:\\Show\\clip.mpg", "clip.mpg", "C:/Show/clip.mpg"},
    {"C:\\Show\\", "D:\\Other\\clip.mpg", "D:/Other/clip.mpg", "D:/Other/clip.mpg"},
};

TEST_F(FileRefTest, StoresPathsInUrlFormRelativeToTheBaseFolder) {
    MakeOn('C', "Show/keep.txt");
    for (const StoredCase& c : kStored) {
        SCOPED_TRACE(c.path);
        FileRef ref(Node(), std::string(c.path), FileSpec(c.base));
        EXPECT_EQ(ref.GetPath(), c.relative);
        EXPECT_EQ(ref.GetFullPathName(), c.full);
        EXPECT_EQ(ref.GetVersion(), 2u);
        EXPECT_EQ(ref.GetStoredPath(), UrlFormToPath(c.relative));
        EXPECT_FALSE(ref.IsEmpty());
    }
}

TEST_F(FileRefTest, FolderSpecsEndWithASlash) {
    MakeOn('C', "Show/Media/a.mpg");
    FileRef ref(Node(), FileSpec("C:\\Show\\Media"), FileSpec("C:\\Show\\"));
    EXPECT_EQ(ref.GetPath(), "Media/");
    EXPECT_EQ(ref.GetFullPathName(), "C:/Show/Media/");
}

TEST_F(FileRefTest, ClearKeepsMacPathAndWritesVersion2) {
    SetField(FRK::MacPath, "Disk:clips:a.mpg");
    FileRef ref(Node(), std::string("C:\\x.mpg"), FileSpec());
    SetField(FRK::MacAlias, "alias");
    ref.Clear();
    EXPECT_EQ(ref.GetMacPath(), "Disk:clips:a.mpg");
    EXPECT_EQ(ref.GetMacAlias(), "");
    EXPECT_EQ(ref.GetPath(), "");
    EXPECT_EQ(ref.GetFullPathName(), "");
    EXPECT_EQ(ref.GetVersion(), 2u);
}

// Older and unknown versions: what IsEmpty/GetStoredPath answer and what Resolve raises.
TEST_F(FileRefTest, OlderVersionsReadButDoNotResolveUnknownVersionsThrow) {
    SetField(FRK::MacPath, "Disk:clips:a.mpg");
    SetField(FRK::FullPathName, "C:\\clips\\a.mpg");
    FileRef ref(Node());
    SetVersion(0);
    EXPECT_EQ(ref.GetStoredPath(), "Disk\\clips\\a.mpg");
    EXPECT_EQ(RaisedBy([&] {
                  FileSpec o;
                  ref.Resolve(o, kResolveNoThrow, nullptr);
              }),
              "KV_X DVer -19024");
    SetVersion(1);
    EXPECT_EQ(ref.GetStoredPath(), "C:\\clips\\a.mpg");
    EXPECT_EQ(RaisedBy([&] {
                  FileSpec o;
                  ref.Resolve(o, kResolveNoThrow, nullptr);
              }),
              "KV_X DVer -19024");
    for (uint32_t bad : {3u, 0xFFFFFFFFu}) {
        SetVersion(bad);
        EXPECT_EQ(RaisedBy([&] { (void)ref.IsEmpty(); }), "KV_X DVer -19024");
        EXPECT_EQ(RaisedBy([&] { (void)ref.GetStoredPath(); }), "KV_X DVer -19024");
        EXPECT_EQ(RaisedBy([&] {
                      FileSpec o;
                      ref.Resolve(o, kResolveNoThrow, nullptr);
                  }),
                  "KV_X DVer -19024");
        EXPECT_FALSE(ref.Exists(0));
    }
}

TEST_F(FileRefTest, SecondResolveOnlyChecksExistenceUntilTheBaseFolderChanges) {
    MakeOn('C', "Show/clip.mpg");
    MakeOn('C', "Other/clip.mpg");
    FileRef ref(Node(), std::string("C:\\Show\\clip.mpg"), FileSpec("C:\\Show\\"));
    FileSpec out;
    EXPECT_EQ(ref.Resolve(out, 0, nullptr).GetPath(), "C:\\Show\\clip.mpg");
    EXPECT_TRUE(ref.IsResolved());
    // A stored path changed behind the cache's back is not searched again.
    SetField(FRK::Path, "nothing.mpg");
    EXPECT_EQ(ref.Resolve(out, 0, nullptr).GetPath(), "C:\\Show\\clip.mpg");
    // A new base folder clears the cache: the stored relative path is searched below it.
    SetField(FRK::Path, "clip.mpg");
    EXPECT_EQ(ref.ResolveFrom(out, FileSpec("C:\\Other\\"), 0, nullptr).GetPath(), "C:\\Other\\clip.mpg");
    // An equal folder keeps the result.
    ref.SetBaseFolder(FileSpec("C:\\Other\\"));
    EXPECT_TRUE(ref.IsResolved());
}

TEST_F(FileRefTest, FileFoundElsewhereRewritesTheRecord) {
    MakeOn('C', "Show/media/clip.mpg");
    FileRef ref(Node(), std::string("C:\\Show\\media\\clip.mpg"), FileSpec("C:\\Show\\"));
    ref.SetModified(false);
    // The project moved to D:\Backup\Show\ with its media.
    MakeOn('D', "Backup/Show/media/clip.mpg");
    FileRef moved(Node());
    FileSpec out;
    moved.ResolveFrom(out, FileSpec("D:\\Backup\\Show\\"), 0, nullptr);
    EXPECT_EQ(out.GetPath(), "D:\\Backup\\Show\\media\\clip.mpg");
    EXPECT_EQ(moved.GetPath(), "media/clip.mpg");
    EXPECT_EQ(moved.GetFullPathName(), "D:/Backup/Show/media/clip.mpg");
    EXPECT_EQ(moved.GetVersion(), 2u);
}

TEST_F(FileRefTest, MissingFileThrowsWithTheStoredPathUnlessNoThrow) {
    FileRef ref(Node(), std::string("C:\\Show\\gone.mpg"), FileSpec());
    FileSpec out;
    EXPECT_EQ(RaisedBy([&] { ref.Resolve(out, 0, nullptr); }), "FileError -16019 [C:\\Show\\gone.mpg]");
    EXPECT_FALSE(ref.Resolve(out, kResolveNoThrow, nullptr).IsSet());
    EXPECT_FALSE(ref.Exists(0));
    EXPECT_FALSE(ref.Exists(kResolveCheckDisc));
}

TEST_F(FileRefTest, ExistsAnswersTrueForAFileThatIsThere) {
    MakeOn('C', "Show/clip.mpg");
    FileRef ref(Node(), std::string("C:\\Show\\clip.mpg"), FileSpec());
    EXPECT_TRUE(ref.ExistsFrom(FileSpec("C:\\Show\\"), 0));
    EXPECT_TRUE(ref.Exists(0)); // resolved now
}

TEST_F(FileRefTest, ACacheOfAnotherClassOnTheNodeThrows) {
    FileRef ref(Node());
    ref.SetCache(new AVUndo::ClientCache());
    EXPECT_EQ(RaisedBy([&] { (void)ref.IsResolved(); }), "KV_X KVer 1");
}

TEST_F(FileRefTest, ChildFactoryGivesTheRegisteredClasses) {
    FileRef ref(Node());
    const SchemaClass& schema = FileReference::FileReferenceEditorBase::kSchema;
    ASSERT_NE(schema.FindEditor(""), nullptr);
    EXPECT_STREQ(schema.FindEditor("")->GetClassName(), "FileReference::FileReferenceEditorBase");
    EXPECT_NE(dynamic_cast<FileRef::AliasEditor*>(schema.FindEditor("alias")), nullptr);
    EXPECT_NE(dynamic_cast<FileRef::EntryInformationEditor*>(schema.FindEditor("entryInformation")), nullptr);
    EXPECT_EQ(schema.FindEditor("alias/x"), nullptr);
    EXPECT_EQ(schema.FindEditor("other"), nullptr);
}

} // namespace
