// Tests of the Windows file stand-in's paths: full paths, drives, case, the "\\?\" prefix, bad names.
#include "base/StreamRest.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/tests/Files_TestDrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>

namespace win32::filetest {
namespace {

using FilesPaths = TestDrive;

std::string FullPath(const char* path) {
    char buffer[512];
    const uint32_t length = GetFullPathNameA(path, sizeof buffer, buffer, nullptr);
    if (length == 0 || length >= sizeof buffer) return "<error " + std::to_string(GetLastError()) + ">";
    return std::string(buffer, length);
}

TEST_F(FilesPaths, FullPathsResolveAgainstTheCurrentFolder) {
    MakeHostFile("work/x", "");
    ASSERT_TRUE(SetCurrentDirectoryA("T:\\work"));
    struct Row {
        const char* path;
        const char* full;
    };
    const Row rows[] = {
        {"a\\b", "T:\\work\\a\\b"},
        {"\\x", "T:\\x"},
        {"T:x", "T:\\work\\x"},
        {"C:x", "C:\\x"},
        {"T:\\a\\..\\b", "T:\\b"},
        {"T:\\..\\..\\x", "T:\\x"},
        {"T:/a/b/", "T:\\a\\b\\"},
        {"T:\\a\\\\b", "T:\\a\\b"},
        {"T:\\a\\.\\b. .", "T:\\a\\b"},
        {"T:\\a.\\b", "T:\\a\\b"},
        {"t:\\a", "T:\\a"},
        {"T:", "T:\\work"},
        {"C:", "C:\\"},
        {"\\\\?\\T:\\a\\..\\b", "\\\\?\\T:\\a\\..\\b"},
    };
    for (const Row& row : rows) EXPECT_EQ(FullPath(row.path), row.full) << row.path;
}

TEST_F(FilesPaths, FullPathAnswersTheSizeNeededAndTheLastName) {
    char small[4];
    EXPECT_EQ(GetFullPathNameA("T:\\abc\\def", sizeof small, small, nullptr), 11u);
    char buffer[32];
    char* name = nullptr;
    ASSERT_EQ(GetFullPathNameA("T:\\abc\\def", sizeof buffer, buffer, &name), 10u);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "def");
    ASSERT_EQ(GetFullPathNameA("T:\\abc\\", sizeof buffer, buffer, &name), 7u);
    EXPECT_EQ(name, nullptr);
}

TEST_F(FilesPaths, NamesMatchWithoutRegardToCaseAndKeepTheirCase) {
    MakeHostFile("Folder/File.TXT", "abc");
    EXPECT_EQ(GetFileAttributesA("T:\\FOLDER\\file.txt"), kFileAttributeArchive);
    EXPECT_EQ(ReadAll("t:\\folder\\FILE.txt"), "abc");
    FindDataA found;
    const Handle search = FindFirstFileA("T:\\folder\\FILE.TXT", &found);
    ASSERT_NE(search, kInvalidHandleValue);
    EXPECT_STREQ(found.fileName, "File.TXT");
    EXPECT_STREQ(found.alternateFileName, ""); // no 8.3 names
    FindClose(search);
}

TEST_F(FilesPaths, ANameThatDiffersOnlyInCaseExists) {
    MakeHostFile("Folder/File.txt", "");
    EXPECT_FALSE(CreateDirectoryA("T:\\folder", nullptr));
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    EXPECT_EQ(CreateFileA("T:\\FOLDER\\FILE.TXT", kGenericWrite, 0, nullptr, kCreateNew, 0, nullptr),
              kInvalidHandleValue);
    EXPECT_EQ(GetLastError(), kErrorFileExists);
    EXPECT_FALSE(std::filesystem::exists(Host() / "folder"));
}

// A path whose folders are not all there as given is walked name by name, and the walk may begin at the
// deepest folder above the missing one that is there as given: whichever folder it begins at, each name
// is found without regard to case, through links, and a missing folder or a file on the way refuses the
// path, as a walk from the drive's own folder does.
TEST_F(FilesPaths, PathsWithFoldersMissingAsGivenAreWalkedToTheSameAnswer) {
    MakeHostFile("Deep/Lower/Leaf/file.txt", "leaf");
    MakeHostFile("Deep/plain.txt", "plain");
    MakeHostFile("A/B/C/d/E/F/g.txt", "g");
    std::filesystem::create_directory_symlink("Lower", Host() / "Deep" / "Link");
    struct Row {
        const char* path;
        uint32_t error; // 0: found, a file
    };
    const Row rows[] = {
        {"T:\\Deep\\Lower\\Leaf\\file.txt", 0}, // as given
        {"T:\\Deep\\Lower\\LEAF\\file.txt", 0}, // from the holder's parent
        {"T:\\deep\\lower\\leaf\\FILE.TXT", 0}, // from the drive's folder
        {"T:\\A\\B\\C\\D\\E\\F\\g.txt", 0},     // from three folders above the holder
        {"T:\\A\\b\\C\\D\\E\\F\\G.TXT", 0},     // above the half of the path looked at
        {"T:\\Deep\\Link\\LEAF\\FILE.txt", 0},  // from a link to a folder
        {"T:\\Deep\\Lower\\Missing\\file.txt", kErrorPathNotFound},
        {"T:\\Deep\\Lower\\Missing\\Deeper\\file.txt", kErrorPathNotFound},
        {"T:\\Missing\\Deeper\\file.txt", kErrorPathNotFound},
        {"T:\\Deep\\PLAIN.TXT\\x\\y", kErrorPathNotFound}, // a file on the way, in another case
        {"T:\\Deep\\plain.txt\\x\\y", kErrorPathNotFound}, // a file on the way, as given
        {"T:\\Deep\\Lower\\Leaf\\FILE.TXT\\more\\x", kErrorPathNotFound},
        {"T:\\Deep\\Lower\\LEAF\\missing.txt", kErrorFileNotFound},
    };
    for (const Row& row : rows) {
        SetLastError(0);
        const uint32_t attributes = GetFileAttributesA(row.path);
        if (row.error == 0) {
            EXPECT_NE(attributes, kInvalidFileAttributes) << row.path << " error " << GetLastError();
            EXPECT_EQ(attributes & kFileAttributeDirectory, 0u) << row.path;
        } else {
            EXPECT_EQ(attributes, kInvalidFileAttributes) << row.path;
            EXPECT_EQ(GetLastError(), row.error) << row.path;
        }
    }
    // The file reached from a folder part-way up is the one the path names.
    const Handle file = CreateFileA("T:\\Deep\\Link\\LEAF\\FILE.txt", kGenericRead, kFileShareRead, nullptr,
                                    kOpenExisting, 0, nullptr);
    ASSERT_NE(file, kInvalidHandleValue) << GetLastError();
    char bytes[8] = {};
    uint32_t read = 0;
    EXPECT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(std::string(bytes, read), "leaf");
    CloseHandle(file);
    // A folder made on the host between two calls is seen by the second.
    EXPECT_EQ(GetFileAttributesA("T:\\Deep\\Lower\\New\\made.txt"), kInvalidFileAttributes);
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    MakeHostFile("Deep/Lower/new/made.txt", "");
    EXPECT_NE(GetFileAttributesA("T:\\Deep\\Lower\\New\\made.txt"), kInvalidFileAttributes);
}

// A search without regard to case answers from the names kept for an unchanged folder, and sees
// every name a change of the folder brings or takes away (the folder's times tell the change).
TEST_F(FilesPaths, SearchesWithoutRegardToCaseSeeEveryChangeOfTheFolder) {
    struct KeptAtOnce {
        KeptAtOnce() { SetFolderNamesKeptAtOnceForTesting(true); }
        ~KeptAtOnce() { SetFolderNamesKeptAtOnceForTesting(false); }
    } kept;
    MakeHostFile("kept/Alpha.txt", "a");
    const std::string folder = (Host() / "kept").string();
    // Each phase reads the folder at a modification time of its own, far in the past.
    const auto ageFolder = [&folder](time_t seconds) {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    };
    const auto found = [](const char* path) { return GetFileAttributesA(path) != kInvalidFileAttributes; };
    ageFolder(1'000'000'000);
    EXPECT_TRUE(found("T:\\kept\\ALPHA.TXT"));
    EXPECT_FALSE(found("T:\\kept\\BETA.TXT"));
    EXPECT_FALSE(found("T:\\kept\\BETA.TXT")); // from the names kept
    MakeHostFile("kept/Beta.txt", "b");
    EXPECT_TRUE(found("T:\\kept\\BETA.TXT"));
    ageFolder(1'000'000'100);
    EXPECT_TRUE(found("T:\\kept\\beta.TXT"));
    std::filesystem::rename(Host() / "kept" / "Alpha.txt", Host() / "kept" / "Gamma.txt");
    EXPECT_FALSE(found("T:\\kept\\ALPHA.TXT"));
    EXPECT_TRUE(found("T:\\kept\\GAMMA.TXT"));
    ageFolder(1'000'000'200);
    EXPECT_TRUE(found("T:\\kept\\gamma.txt"));
    std::filesystem::remove(Host() / "kept" / "Gamma.txt");
    EXPECT_FALSE(found("T:\\kept\\GAMMA.TXT"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// A folder's stamp is settled only a second after its last change, and any later change of its names
// gives another stamp; a file, a missing path and a bad one have none.
TEST_F(FilesPaths, AFolderStampTellsEveryChangeOfItsNames) {
    MakeHostFile("stamped/a.txt", "a");
    const std::string folder = (Host() / "stamped").string();
    FolderStamp fresh;
    ASSERT_TRUE(GetFolderStamp("T:\\STAMPED", &fresh));
    EXPECT_FALSE(fresh.settled); // changed just now
    // Setting the times changes the status-change time: from here every folder counts as settled.
    struct KeptAtOnce {
        KeptAtOnce() { SetFolderNamesKeptAtOnceForTesting(true); }
        ~KeptAtOnce() { SetFolderNamesKeptAtOnceForTesting(false); }
    } kept;
    const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    FolderStamp aged, again;
    ASSERT_TRUE(GetFolderStamp("T:\\stamped\\", &aged));
    EXPECT_TRUE(aged.settled);
    EXPECT_EQ(aged.modifiedSeconds, 1'000'000'000);
    ASSERT_TRUE(GetFolderStamp("T:\\stamped", &again));
    EXPECT_EQ(again, aged);
    for (const auto& change : std::initializer_list<std::function<void()>>{
             [&] { MakeHostFile("stamped/b.txt", "b"); },
             [&] { std::filesystem::rename(Host() / "stamped" / "b.txt", Host() / "stamped" / "c.txt"); },
             [&] { std::filesystem::remove(Host() / "stamped" / "c.txt"); }}) {
        ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
        FolderStamp before, after;
        ASSERT_TRUE(GetFolderStamp("T:\\stamped", &before));
        change();
        ASSERT_TRUE(GetFolderStamp("T:\\stamped", &after));
        EXPECT_NE(after, before);
        EXPECT_NE(after.modifiedSeconds, 1'000'000'000);
    }
    FolderStamp none;
    none.settled = true;
    EXPECT_FALSE(GetFolderStamp("T:\\stamped\\a.txt", &none));
    EXPECT_EQ(none, FolderStamp{});
    EXPECT_FALSE(GetFolderStamp("T:\\missing", &none));
    EXPECT_FALSE(GetFolderStamp("T:\\a\"b", &none));
    EXPECT_FALSE(GetFolderStamp(nullptr, &none));
}

// A folder changed within the last second is read again at each search: a file made or removed in
// the same second as a search is found, or not found, by the next one.
TEST_F(FilesPaths, SearchesWithoutRegardToCaseSeeChangesWithinTheSecond) {
    MakeHostFile("fresh/Alpha.txt", "a");
    const auto found = [](const char* path) { return GetFileAttributesA(path) != kInvalidFileAttributes; };
    EXPECT_TRUE(found("T:\\fresh\\ALPHA.TXT"));
    EXPECT_FALSE(found("T:\\fresh\\BETA.TXT"));
    MakeHostFile("fresh/Beta.txt", "b");
    EXPECT_TRUE(found("T:\\fresh\\BETA.TXT"));
    std::filesystem::remove(Host() / "fresh" / "Beta.txt");
    EXPECT_FALSE(found("T:\\fresh\\BETA.TXT"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    std::filesystem::remove(Host() / "fresh" / "Alpha.txt");
    EXPECT_FALSE(found("T:\\fresh\\ALPHA.TXT"));
}

TEST_F(FilesPaths, DotDotNeverLeavesTheDrive) {
    // The stream store is the drive folder's sibling on the host.
    EXPECT_EQ(GetFileAttributesA("T:\\..\\streams"), kInvalidFileAttributes);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_EQ(GetFileAttributesA("T:\\..\\..\\.."), kFileAttributeDirectory); // the drive's root
}

TEST_F(FilesPaths, BadPathsGiveTheirErrors) {
    MakeHostFile("dir/file", "");
    DriveConfig empty = Config();
    empty.mediumPresent = false;
    ASSERT_TRUE(MapDrive('E', empty));
    const std::string longName = "T:\\" + std::string(300, 'n');
    const std::string longRaw = "\\\\?\\T:\\" + std::string(200, 'a') + "\\" + std::string(200, 'b');
    const std::u16string longRawWide(longRaw.begin(), longRaw.end());
    struct Row {
        const char* path;
        uint32_t error;
    };
    const Row rows[] = {
        {"Q:\\x", kErrorPathNotFound},            // unmapped drive
        {"T:\\missing\\x", kErrorPathNotFound},   // missing folder on the way
        {"T:\\dir\\file\\x", kErrorPathNotFound}, // a file on the way
        {"T:\\missing", kErrorFileNotFound},
        {"E:\\x", kErrorNotReady}, // no medium
        {"T:\\a|b", kErrorInvalidName},
        {"T:\\a*b", kErrorInvalidName},
        {"T:\\a\"b", kErrorInvalidName},
        {"T:\\a:b:c", kErrorInvalidName},
        {"T:\\dir:x\\y", kErrorInvalidName},
        {"\\\\server\\share\\x", kErrorBadNetPath},
        {"", kErrorPathNotFound},
        {longName.c_str(), kErrorFilenameExcedRange},
    };
    for (const Row& row : rows) {
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesA(row.path), kInvalidFileAttributes) << row.path;
        EXPECT_EQ(GetLastError(), row.error) << row.path;
    }
    // Long paths work with the prefix.
    const std::u16string folder = longRawWide.substr(0, longRawWide.find_last_of(u'\\'));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
    EXPECT_TRUE(CreateDirectoryW(longRawWide.c_str(), nullptr)) << GetLastError();
}

TEST_F(FilesPaths, TheLongPathPrefixSkipsNormalisation) {
    MakeHostFile("a/b", "");
    struct Row {
        const char16_t* path;
        uint32_t attributes;
        uint32_t error;
    };
    const Row rows[] = {
        {u"\\\\?\\T:\\a\\b", kFileAttributeArchive, 0},
        {u"\\\\?\\t:\\A\\B", kFileAttributeArchive, 0},
        {u"\\\\?\\T:\\", kFileAttributeDirectory, 0},
        {u"\\\\?\\T:\\a\\", kFileAttributeDirectory, 0},
        {u"\\\\?\\T:\\a\\..\\a\\b", kInvalidFileAttributes, kErrorInvalidName},
        {u"\\\\?\\T:\\a\\.\\b", kInvalidFileAttributes, kErrorInvalidName},
        {u"\\\\?\\T:\\a/b", kInvalidFileAttributes, kErrorInvalidName},
        {u"\\\\?\\T:\\a\\\\b", kInvalidFileAttributes, kErrorInvalidName},
        {u"\\\\?\\T:\\a<b", kInvalidFileAttributes, kErrorInvalidName},
        {u"\\\\?\\T:a", kInvalidFileAttributes, kErrorInvalidName},
        {u"\\\\?\\UNC\\server\\share", kInvalidFileAttributes, kErrorBadNetPath},
    };
    for (const Row& row : rows) {
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(row.path), row.attributes);
        EXPECT_EQ(GetLastError(), row.error);
    }
}

TEST_F(FilesPaths, WideAndAnsiNamesMeetOnTheHostAsUtf8) {
    // "é" is 0xE9 in the ANSI code page 1252.
    MakeFile("T:\\caf\xE9.txt", "x");
    EXPECT_TRUE(std::filesystem::exists(Host() / "caf\xC3\xA9.txt"));
    EXPECT_EQ(GetFileAttributesW(u"T:\\CAF\u00C9.TXT"), kFileAttributeArchive);
    // A name the code page cannot show is left out of the 8-bit search, which no narrow caller could
    // name; the 16-bit search lists it.
    MakeHostFile("\xCE\xA9.txt", ""); // Greek capital omega
    FindDataA found;
    const Handle search = FindFirstFileA("T:\\*.txt", &found);
    ASSERT_NE(search, kInvalidHandleValue);
    EXPECT_STREQ(found.fileName, "caf\xE9.txt");
    EXPECT_FALSE(FindNextFileA(search, &found));
    EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
    FindClose(search);
    FindDataW wide;
    const Handle all = FindFirstFileW(u"T:\\*.txt", &wide);
    ASSERT_NE(all, kInvalidHandleValue);
    ASSERT_TRUE(FindNextFileW(all, &wide));
    EXPECT_EQ(std::u16string(wide.fileName), u"\u03A9.txt");
    FindClose(all);
}

TEST_F(FilesPaths, CurrentFolderMustExist) {
    MakeHostFile("file", "");
    EXPECT_FALSE(SetCurrentDirectoryA("T:\\missing"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(SetCurrentDirectoryA("T:\\file"));
    EXPECT_EQ(GetLastError(), kErrorDirectory);
    ASSERT_TRUE(SetCurrentDirectoryA("T:\\"));
    EXPECT_EQ(GetFileAttributesA("file"), kFileAttributeArchive);
}

// A process starts in the host process's working folder, seen on C: (the host root): a relative path
// written before any SetCurrentDirectoryA lands in that folder, not in the host root.
TEST_F(FilesPaths, RelativePathsStartInTheHostWorkingFolder) {
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::create_directories(Host() / "started here");
    std::filesystem::current_path(Host() / "started here");
    ResetDrives();
    std::string drivePath = "C:" + (Host() / "started here" / "made.txt").string();
    for (char& c : drivePath)
        if (c == '/') c = '\\';
    EXPECT_EQ(FullPath("made.txt"), drivePath);
    MakeFile("made.txt", "relative");
    MakeFile("..\\beside.txt", "up");
    std::filesystem::current_path(saved);
    ResetDrives();
    const auto hostText = [&](const char* name) {
        std::ifstream file(Host() / name, std::ios::binary);
        return std::string(streamrest::ReadRest(file));
    };
    EXPECT_EQ(hostText("started here/made.txt"), "relative");
    EXPECT_EQ(hostText("beside.txt"), "up");
    EXPECT_FALSE(std::filesystem::exists("/made.txt"));
}

} // namespace
} // namespace win32::filetest
