// Tests of folder trees that hold links, and of copies into themselves, on both local back ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "base/StreamRest.h"
#include "dvd/files/FileCopy.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/io/Status.h"

namespace {

using filespectest::RaisedBy;

// T:\tree holds a.bin (10 bytes), sub\b.bin (5 bytes), a link "link" to a folder outside the
// drive (keep.txt, sub\deep.txt) and a link sub\flink to outside\keep.txt. The parameter chooses
// the back end (true: Windows 95/98).
class FileTreeLinks : public filespectest::FileSpecDrive, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        win32::SetWindows9xForTesting(GetParam());
        std::filesystem::create_directories(Outside() / "sub");
        std::ofstream(Outside() / "keep.txt", std::ios::binary) << "outside";
        std::ofstream(Outside() / "sub" / "deep.txt", std::ios::binary) << "deep";
        MakeHostFile("tree/a.bin", std::string(10, 'a'));
        MakeHostFile("tree/sub/b.bin", std::string(5, 'b'));
        ASSERT_EQ(symlink(Outside().c_str(), (Host() / "tree" / "link").c_str()), 0);
        ASSERT_EQ(symlink((Outside() / "keep.txt").c_str(), (Host() / "tree" / "sub" / "flink").c_str()), 0);
    }
    std::filesystem::path Outside() const { return top_ / "outside"; }
    bool HostEntryExists(const std::filesystem::path& path) const {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    static std::string Bytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "<missing>";
        return std::string(streamrest::ReadRest(in));
    }
    // The folder outside the drive is as the set-up left it.
    void ExpectOutsideIntact() const {
        EXPECT_EQ(Bytes(Outside() / "keep.txt"), "outside");
        EXPECT_EQ(Bytes(Outside() / "sub" / "deep.txt"), "deep");
    }
    // Relative path -> content ("<dir>", "<link>") of every entry below a host folder.
    static std::map<std::string, std::string> Listing(const std::filesystem::path& folder) {
        std::map<std::string, std::string> entries;
        for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string name = item.path().lexically_relative(folder).string();
            entries[name] = item.is_symlink() ? "<link>" : item.is_directory() ? "<dir>" : Bytes(item.path());
        }
        return entries;
    }
};

INSTANTIATE_TEST_SUITE_P(Twins, FileTreeLinks, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "Win98" : "Nt";
});

TEST_P(FileTreeLinks, LinksAreSeenAsSuch) {
    EXPECT_EQ(dynamic_cast<WIN98_DIR_ENTRY*>(FileSpec("T:\\tree").GetHandle().get()) != nullptr, GetParam());
    EXPECT_TRUE(FileSpec("T:\\tree\\link").IsLink());
    EXPECT_TRUE(FileSpec("T:\\tree\\sub\\flink").IsLink());
    EXPECT_TRUE(FileSpec("T:\\tree\\link").IsFolder()); // a link to a folder still reads as one
    for (const char* path : {"T:\\tree", "T:\\tree\\a.bin", "T:\\tree\\link\\keep.txt", "T:\\none"})
        EXPECT_FALSE(FileSpec(path).IsLink()) << path;
    EXPECT_FALSE(FileSpec().IsLink());
}

TEST_P(FileTreeLinks, SizeAndSearchPassOverLinks) {
    EXPECT_EQ(FileSpec("T:\\tree").GetTotalSize(true), 15u);
    EXPECT_EQ(FileSpec("T:\\tree\\sub").GetTotalSize(false), 5u);
    EXPECT_FALSE(FileSpec("T:\\tree").FindInTree("deep.txt").IsSet());
    EXPECT_EQ(FileSpec("T:\\tree").FindInTree("b.bin").GetPath(), "T:\\tree\\sub\\b.bin");
}

TEST_P(FileTreeLinks, RemoveTreeRemovesLinksNotWhatTheyPointTo) {
    // The link itself named: only the link goes.
    FileSpec link("T:\\tree\\link");
    EXPECT_EQ(link.RemoveTree(), 0);
    EXPECT_FALSE(HostEntryExists(Host() / "tree" / "link"));
    ExpectOutsideIntact();

    ASSERT_EQ(symlink(Outside().c_str(), (Host() / "tree" / "link").c_str()), 0);
    FileSpec tree("T:\\tree");
    EXPECT_EQ(tree.RemoveTree(), 0);
    EXPECT_FALSE(HostEntryExists(Host() / "tree"));
    ExpectOutsideIntact();
}

TEST_P(FileTreeLinks, EmptyFolderLeavesWhatALinkPointsTo) {
    FileSpec link("T:\\tree\\link");
    EmptyFolder(link);
    EXPECT_TRUE(HostEntryExists(Host() / "tree" / "link"));
    ExpectOutsideIntact();

    FileSpec tree("T:\\tree");
    EmptyFolder(tree);
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "tree"));
    EXPECT_TRUE(std::filesystem::is_empty(Host() / "tree"));
    ExpectOutsideIntact();
}

TEST_P(FileTreeLinks, CopyFolderSkipsLinks) {
    TesmarStatus status;
    CopyFolderWithStatus(FileSpec("T:\\tree"), FileSpec("T:\\out"), &status);
    const std::map<std::string, std::string> expected = {
        {"a.bin", std::string(10, 'a')},
        {"sub", "<dir>"},
        {"sub/b.bin", std::string(5, 'b')},
    };
    EXPECT_EQ(Listing(Host() / "out"), expected);
    EXPECT_EQ(status.GetTotal(), 15);
    EXPECT_EQ(status.GetProgress(), 15);
    ExpectOutsideIntact();
}

// A destination that is the source, or lies below it (in any letter case), fails before anything
// is created or removed; a sibling whose name merely starts like the source's is no such place.
TEST_P(FileTreeLinks, CopyIntoItselfFailsAtOnce) {
    std::filesystem::remove(Host() / "tree" / "link");
    std::filesystem::remove(Host() / "tree" / "sub" / "flink");
    const std::map<std::string, std::string> before = Listing(Host());
    for (const char* destination :
         {"T:\\tree", "T:\\tree\\copy", "T:\\tree\\sub\\copy", "T:\\TREE\\Sub\\copy"}) {
        SCOPED_TRACE(destination);
        const FileSpec target(destination);
        EXPECT_EQ(RaisedBy([&] { CopyFolderWithStatus(FileSpec("T:\\tree"), target, nullptr); }),
                  "FileError -16071 [" + target.GetPath() + "]");
        FileSpec copyTarget(target);
        EXPECT_EQ(RaisedBy([&] { copyTarget.CopyFrom(FileSpec("T:\\tree")); }),
                  "FileError -16071 [" + target.GetPath() + "]");
        EXPECT_EQ(Listing(Host()), before);
    }
    // A file copied onto itself would be emptied before it is read: "Illegal argument".
    for (const char* destination : {"T:\\tree\\a.bin", "T:\\TREE\\A.BIN"}) {
        SCOPED_TRACE(destination);
        const FileSpec target(destination);
        EXPECT_EQ(RaisedBy([&] { CopyFileWithStatus(FileSpec("T:\\tree\\a.bin"), target, nullptr); }),
                  "FileError -16022 [" + target.GetPath() + "]");
        EXPECT_EQ(Listing(Host()), before);
    }

    CopyFolderWithStatus(FileSpec("T:\\tree"), FileSpec("T:\\tree2"), nullptr);
    EXPECT_EQ(Bytes(Host() / "tree2" / "sub" / "b.bin"), std::string(5, 'b'));
}

} // namespace
