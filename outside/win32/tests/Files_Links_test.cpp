// Tests of the Windows file stand-in's host symbolic links: reparse points that opens follow and deletes do
// not.
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/tests/Files_TestDrive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <map>
#include <string>

namespace win32::filetest {
namespace {

// T:\tree holds a file, a link to a folder outside the drive and a link to a file there.
class FilesLinks : public TestDrive {
protected:
    void SetUp() override {
        TestDrive::SetUp();
        std::filesystem::create_directories(Outside());
        std::ofstream(Outside() / "keep.txt", std::ios::binary) << "outside";
        MakeHostFile("tree/plain.txt", "plain");
        ASSERT_EQ(symlink(Outside().c_str(), (Host() / "tree" / "link").c_str()), 0);
        ASSERT_EQ(symlink((Outside() / "keep.txt").c_str(), (Host() / "tree" / "flink").c_str()), 0);
    }
    std::filesystem::path Outside() const { return top_ / "outside"; }
    bool HostEntryExists(const std::filesystem::path& path) const {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    // Name -> attribute word of every entry a search of the pattern finds.
    static std::map<std::string, uint32_t> FoundAttributes(const char* pattern) {
        std::map<std::string, uint32_t> found;
        FindDataA data;
        const Handle search = FindFirstFileA(pattern, &data);
        if (search == kInvalidHandleValue) return found;
        do found[data.fileName] = data.fileAttributes;
        while (FindNextFileA(search, &data));
        FindClose(search);
        return found;
    }
};

TEST_F(FilesLinks, LinksAreReparsePointsInAttributesAndFoundEntries) {
    EXPECT_EQ(GetFileAttributesA("T:\\tree\\link"), kFileAttributeDirectory | kFileAttributeReparsePoint);
    EXPECT_EQ(GetFileAttributesW(u"\\\\?\\T:\\tree\\flink"),
              kFileAttributeArchive | kFileAttributeReparsePoint);
    EXPECT_EQ(GetFileAttributesA("T:\\tree"), kFileAttributeDirectory);
    EXPECT_EQ(GetFileAttributesA("T:\\tree\\plain.txt"), kFileAttributeArchive);
    // Entries below a link are the target's own, not links.
    EXPECT_EQ(GetFileAttributesA("T:\\tree\\link\\keep.txt"), kFileAttributeArchive);

    const std::map<std::string, uint32_t> expected = {
        {".", kFileAttributeDirectory},
        {"..", kFileAttributeDirectory},
        {"flink", kFileAttributeArchive | kFileAttributeReparsePoint},
        {"link", kFileAttributeDirectory | kFileAttributeReparsePoint},
        {"plain.txt", kFileAttributeArchive},
    };
    EXPECT_EQ(FoundAttributes("T:\\tree\\*"), expected);
    EXPECT_EQ(
        FoundAttributes("T:\\tree\\link"),
        (std::map<std::string, uint32_t>{{"link", kFileAttributeDirectory | kFileAttributeReparsePoint}}));
}

// Each name on the way is a plain entry, a link followed to its target or a link whose target is gone,
// reached in its own case or another: what the lookup answers for each, as the last name and on the way.
TEST_F(FilesLinks, LookupsTellPlainEntriesLinksAndDanglingLinksInAnyCase) {
    ASSERT_EQ(symlink((Outside() / "gone.txt").c_str(), (Host() / "tree" / "dangling").c_str()), 0);
    struct Row {
        const char* path;
        uint32_t attributes;
        uint32_t error;        // the last error when attributes is kInvalidFileAttributes
        bool dangling = false; // what IsDanglingLink answers, which alone tells such a link
    };
    const Row rows[] = {
        {"T:\\tree\\plain.txt", kFileAttributeArchive, 0},
        {"T:\\TREE\\PLAIN.TXT", kFileAttributeArchive, 0},
        {"T:\\TREE\\LINK", kFileAttributeDirectory | kFileAttributeReparsePoint, 0},
        {"T:\\Tree\\FLink", kFileAttributeArchive | kFileAttributeReparsePoint, 0},
        {"T:\\TREE\\LINK\\KEEP.TXT", kFileAttributeArchive, 0},
        {"\\\\?\\T:\\TREE\\LINK\\KEEP.TXT", kFileAttributeArchive, 0},
        {"T:\\tree\\dangling", kInvalidFileAttributes, kErrorFileNotFound, true},
        {"T:\\TREE\\DANGLING", kInvalidFileAttributes, kErrorFileNotFound, true},
        {"T:\\tree\\dangling:s", kInvalidFileAttributes, kErrorFileNotFound},
        {"T:\\tree\\missing", kInvalidFileAttributes, kErrorFileNotFound},
        // Only a folder, or a link to one, may stand on the way.
        {"T:\\tree\\dangling\\x", kInvalidFileAttributes, kErrorPathNotFound},
        {"T:\\tree\\plain.txt\\x", kInvalidFileAttributes, kErrorPathNotFound},
        {"T:\\TREE\\FLINK\\x", kInvalidFileAttributes, kErrorPathNotFound},
        {"T:\\tree\\missing\\x", kInvalidFileAttributes, kErrorPathNotFound},
    };
    for (const Row& row : rows) {
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesA(row.path), row.attributes) << row.path;
        if (row.attributes == kInvalidFileAttributes) {
            EXPECT_EQ(GetLastError(), row.error) << row.path;
        }
        EXPECT_EQ(IsDanglingLink(row.path), row.dangling) << row.path;
    }
    // A dangling link is still an entry that a delete reaches, in any case.
    EXPECT_TRUE(DeleteFileA("T:\\TREE\\DANGLING"));
    EXPECT_FALSE(HostEntryExists(Host() / "tree" / "dangling"));
}

TEST_F(FilesLinks, OpensFollowTheLink) {
    EXPECT_EQ(ReadAll("T:\\tree\\flink"), "outside");
    EXPECT_EQ(ReadAll("T:\\tree\\link\\keep.txt"), "outside");
}

TEST_F(FilesLinks, RemovingALinkLeavesItsTarget) {
    // What the stand-in keeps beside the target (here the hidden bit) stays with it too.
    ASSERT_TRUE(SetFileAttributesA("T:\\tree\\link\\keep.txt", kFileAttributeHidden));

    // Each call refuses the other kind of link, as for a file and a folder.
    EXPECT_FALSE(DeleteFileA("T:\\tree\\link"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_FALSE(RemoveDirectoryA("T:\\tree\\flink"));
    EXPECT_EQ(GetLastError(), kErrorDirectory);

    EXPECT_TRUE(DeleteFileA("T:\\tree\\flink"));
    EXPECT_FALSE(HostEntryExists(Host() / "tree" / "flink"));
    EXPECT_EQ(ReadAll("T:\\tree\\link\\keep.txt"), "outside");
    EXPECT_EQ(GetFileAttributesA("T:\\tree\\link\\keep.txt"), kFileAttributeHidden);

    // A link to a folder that is not empty goes at once; the folder keeps its file.
    EXPECT_TRUE(RemoveDirectoryW(u"T:\\tree\\link"));
    EXPECT_FALSE(HostEntryExists(Host() / "tree" / "link"));
    EXPECT_TRUE(std::filesystem::is_directory(Outside()));
    std::ifstream kept(Outside() / "keep.txt", std::ios::binary);
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "outside");
    EXPECT_EQ(GetFileAttributesA("T:\\tree\\link"), kInvalidFileAttributes);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// The volume serial number and file index name the file itself: a link, a second hard link, "." and
// ".." and another letter case reach the same pair; another file has another.
TEST_F(FilesLinks, FileInformationNamesTheFileWhateverThePath) {
    ASSERT_EQ(link((Host() / "tree" / "plain.txt").c_str(), (Host() / "tree" / "hard.txt").c_str()), 0);
    const auto facts = [](const char* path) {
        ByHandleFileInformation info;
        const Handle file = CreateFileA(path, 0, kFileShareRead | kFileShareWrite | kFileShareDelete, nullptr,
                                        kOpenExisting, 0, nullptr);
        EXPECT_NE(file, kInvalidHandleValue) << path;
        EXPECT_TRUE(GetFileInformationByHandle(file, &info)) << path;
        CloseHandle(file);
        return info;
    };
    const ByHandleFileInformation plain = facts("T:\\tree\\plain.txt");
    EXPECT_EQ(plain.fileSizeLow, 5u);
    EXPECT_EQ(plain.numberOfLinks, 2u);
    for (const char* same :
         {"T:\\tree\\hard.txt", "T:\\TREE\\PLAIN.TXT", "T:\\tree\\..\\tree\\.\\plain.txt"}) {
        const ByHandleFileInformation other = facts(same);
        EXPECT_EQ(other.volumeSerialNumber, plain.volumeSerialNumber) << same;
        EXPECT_EQ(other.fileIndexLow, plain.fileIndexLow) << same;
        EXPECT_EQ(other.fileIndexHigh, plain.fileIndexHigh) << same;
    }
    const ByHandleFileInformation target = facts("T:\\tree\\link\\keep.txt");
    const ByHandleFileInformation linked = facts("T:\\tree\\flink");
    EXPECT_EQ(linked.fileIndexLow, target.fileIndexLow);
    EXPECT_NE(target.fileIndexLow, plain.fileIndexLow);
    ByHandleFileInformation info;
    EXPECT_FALSE(GetFileInformationByHandle(kInvalidHandleValue, &info));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

// A link whose target went away is seen by nothing but DeleteFile, which removes it; a name that was
// never there is still not found.
TEST_F(FilesLinks, ABrokenLinkCanBeDeleted) {
    ASSERT_EQ(symlink((Outside() / "gone.txt").c_str(), (Host() / "tree" / "broken").c_str()), 0);
    EXPECT_EQ(GetFileAttributesA("T:\\tree\\broken"), kInvalidFileAttributes);
    EXPECT_TRUE(DeleteFileA("T:\\tree\\BROKEN"));
    EXPECT_FALSE(HostEntryExists(Host() / "tree" / "broken"));
    EXPECT_FALSE(HostEntryExists(Outside() / "gone.txt"));
    EXPECT_FALSE(DeleteFileA("T:\\tree\\broken"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

} // namespace
} // namespace win32::filetest
