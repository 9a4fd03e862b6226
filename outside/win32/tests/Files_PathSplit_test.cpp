// Tests of the bounded path splitting and joining of the C run-time stand-in.
#include "outside/win32/files/PathSplit.h"

#include <gtest/gtest.h>

#include <string>

namespace win32 {
namespace {

// The folder keeps its closing slash, of either kind, and the extension keeps its dot. Only the
// last dot after the last slash starts an extension: "b.c.d" gives "b.c" and ".d", while the dot
// in "\dir.x\name" stays in the folder. A leading dot counts too, so ".profile" has no name.
TEST(FilesPathSplit, SplitsIntoDriveFolderNameAndExtension) {
    struct Row {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    };
    const Row rows[] = {
        {"C:\\a\\b.txt", "C:", "\\a\\", "b", ".txt"},
        {"C:\\a\\b.c.d", "C:", "\\a\\", "b.c", ".d"},
        {"C:\\x", "C:", "\\", "x", ""},
        {"C:", "C:", "", "", ""},
        {"C:\\", "C:", "\\", "", ""},
        {"a/b/c", "", "a/b/", "c", ""},
        {"\\dir.x\\name", "", "\\dir.x\\", "name", ""},
        {".profile", "", "", "", ".profile"},
        {"", "", "", "", ""},
    };
    for (const Row& row : rows) {
        char drive[kMaxDrive], dir[kMaxDir], fname[kMaxFname], ext[kMaxExt];
        // The buffers start uninitialised, so the result is asserted before their text is
        // compared.
        ASSERT_EQ(
            SplitPath(row.path, drive, sizeof drive, dir, sizeof dir, fname, sizeof fname, ext, sizeof ext),
            kSplitOk)
            << row.path;
        EXPECT_STREQ(drive, row.drive) << row.path;
        EXPECT_STREQ(dir, row.dir) << row.path;
        EXPECT_STREQ(fname, row.fname) << row.path;
        EXPECT_STREQ(ext, row.ext) << row.path;
    }
}

TEST(FilesPathSplit, BoundsAndMissingParts) {
    // dir has room for three characters and the terminator.
    char drive[kMaxDrive] = "x", dir[4] = "x", fname[kMaxFname] = "x";
    // Parts that are not wanted.
    EXPECT_EQ(SplitPath("C:\\a\\b.txt", drive, sizeof drive, nullptr, 0, fname, sizeof fname, nullptr, 0),
              kSplitOk);
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(fname, "b");
    // A folder of 5 characters does not fit 4 units: every part comes back empty.
    EXPECT_EQ(
        SplitPath("C:\\abc\\b.txt", drive, sizeof drive, dir, sizeof dir, fname, sizeof fname, nullptr, 0),
        kSplitRange);
    // drive held "C:" and fname held "b" from the call before, so the empty strings show that a
    // failure also clears the parts that would have fitted.
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(dir, "");
    EXPECT_STREQ(fname, "");
    EXPECT_EQ(SplitPath(nullptr, drive, sizeof drive, nullptr, 0, nullptr, 0, nullptr, 0), kSplitInvalid);
    // A buffer and its size must agree: a buffer of size 0 and a null buffer of size 3 are both
    // refused, while null with 0 means the part is not wanted.
    EXPECT_EQ(SplitPath("C:\\", drive, 0, nullptr, 0, nullptr, 0, nullptr, 0), kSplitInvalid);
    EXPECT_EQ(SplitPath("C:\\", nullptr, 3, nullptr, 0, nullptr, 0, nullptr, 0), kSplitInvalid);
}

TEST(FilesPathSplit, JoinsParts) {
    struct Row {
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
        const char* path;
    };
    // A missing colon, closing backslash or extension dot is added, and one already there is not
    // doubled; a forward slash also closes a folder. Empty or null parts add nothing.
    const Row rows[] = {
        {"C:", "\\a\\", "b", ".txt", "C:\\a\\b.txt"},
        {"C", "\\a", "b", "txt", "C:\\a\\b.txt"},
        {"C:", "\\a/", "b", "", "C:\\a/b"},
        {"C:", "\\", "", "", "C:\\"},
        {"C:", "", "", "", "C:"},
        {nullptr, nullptr, "name", nullptr, "name"},
        {"", "", "", "", ""},
    };
    for (const Row& row : rows) {
        char path[64];
        ASSERT_EQ(MakePath(path, sizeof path, row.drive, row.dir, row.fname, row.ext), kSplitOk);
        EXPECT_STREQ(path, row.path);
    }
    char small[6] = "xxxxx";
    // The joined path is 10 characters and needs 11 units with its terminator, so 6 are too few
    // and the old text is cleared.
    EXPECT_EQ(MakePath(small, sizeof small, "C:", "\\a\\", "b", ".txt"), kSplitRange);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(MakePath(small, 6, "C:", "\\", "bc", nullptr), kSplitOk); // exactly fits
    EXPECT_STREQ(small, "C:\\bc");
    EXPECT_EQ(MakePath(nullptr, 10, "C:", nullptr, nullptr, nullptr), kSplitInvalid);
    EXPECT_EQ(MakePath(small, 0, "C:", nullptr, nullptr, nullptr), kSplitInvalid);
}

TEST(FilesPathSplit, WideForms) {
    char16_t drive[kMaxDrive], dir[kMaxDir], fname[kMaxFname], ext[kMaxExt];
    ASSERT_EQ(SplitPath(u"\\\\?\\C:\\d\u00E9j\u00E0\\f.txt", drive, kMaxDrive, dir, kMaxDir, fname, kMaxFname,
                        ext, kMaxExt),
              kSplitOk);
    // A drive is seen only when the colon is the second character. Here it is the sixth, so prefix
    // and drive letter both go to the folder.
    EXPECT_EQ(std::u16string(drive), u"");
    EXPECT_EQ(std::u16string(dir), u"\\\\?\\C:\\d\u00E9j\u00E0\\");
    EXPECT_EQ(std::u16string(fname), u"f");
    EXPECT_EQ(std::u16string(ext), u".txt");
    char16_t path[32];
    // Sizes of the wide forms count char16_t units, not bytes.
    ASSERT_EQ(MakePath(path, 32, u"C:", u"\\x", u"y", u"z"), kSplitOk);
    EXPECT_EQ(std::u16string(path), u"C:\\x\\y.z");
}

} // namespace
} // namespace win32
