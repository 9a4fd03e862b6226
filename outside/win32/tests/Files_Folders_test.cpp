// Tests of the Windows file stand-in's folders, searches, deletes, moves and sharing between opens.
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/tests/Files_TestDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win32::filetest {
namespace {

using FilesFolders = TestDrive;
using FilesSearch = TestDrive;
using FilesSharing = TestDrive;

// The names a search finds, in order; "<error N>" when it finds nothing.
std::vector<std::string> Names(const char* pattern) {
    FindDataA found;
    const Handle search = FindFirstFileA(pattern, &found);
    // The error becomes the single element of the list, so a table row can expect a failed search
    // in the same way as a list of names.
    if (search == kInvalidHandleValue) return {"<error " + std::to_string(GetLastError()) + ">"};
    std::vector<std::string> names;
    // FindFirstFileA has already filled the first record, so its name is taken before
    // FindNextFileA overwrites it.
    do names.push_back(found.fileName);
    while (FindNextFileA(search, &found));
    // FindNextFileA returns false at the end and on failure alike; the last error tells that the
    // list is complete.
    EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
    EXPECT_TRUE(FindClose(search));
    return names;
}

TEST_F(FilesFolders, CreateAndRemove) {
    EXPECT_TRUE(CreateDirectoryA("T:\\d", nullptr));
    // The comparison is exact: a new folder carries the directory attribute and no other.
    EXPECT_EQ(GetFileAttributesA("T:\\d"), kFileAttributeDirectory);
    MakeFile("T:\\d\\f", "");
    struct Row {
        bool (*call)(const char*);
        const char* path;
        uint32_t error;
    };
    // The table calls through a pointer to a function of one argument. CreateDirectoryA takes two,
    // and a lambda without captures converts to such a pointer.
    const auto create = [](const char* path) { return CreateDirectoryA(path, nullptr); };
    // The rows rely on "d" holding the file "f". Creating a folder over a file also gives
    // kErrorAlreadyExists, the root is refused in both directions, and each remove call rejects
    // the other's kind: RemoveDirectoryA a file with kErrorDirectory, DeleteFileA a folder with
    // kErrorAccessDenied.
    const Row rows[] = {
        {create, "T:\\d", kErrorAlreadyExists},
        {create, "T:\\d\\f", kErrorAlreadyExists},
        {create, "T:\\missing\\x", kErrorPathNotFound},
        {create, "T:\\", kErrorAccessDenied},
        {RemoveDirectoryA, "T:\\d", kErrorDirNotEmpty},
        {RemoveDirectoryA, "T:\\d\\f", kErrorDirectory},
        {RemoveDirectoryA, "T:\\missing", kErrorFileNotFound},
        {RemoveDirectoryA, "T:\\", kErrorAccessDenied},
        {DeleteFileA, "T:\\d", kErrorAccessDenied},
        {DeleteFileA, "T:\\d\\missing", kErrorFileNotFound},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so an error left by the row before cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(row.call(row.path)) << row.path;
        EXPECT_EQ(GetLastError(), row.error) << row.path;
    }
    EXPECT_TRUE(DeleteFileA("T:\\d\\f"));
    // The folder must be emptied first. It was made as "d" and is removed as "D", so the lookup
    // ignores case, and the host folder has to be gone afterwards.
    EXPECT_TRUE(RemoveDirectoryA("T:\\D"));
    EXPECT_FALSE(std::filesystem::exists(Host() / "d"));
}

TEST_F(FilesFolders, TheCurrentFolderIsInUse) {
    ASSERT_TRUE(CreateDirectoryA("T:\\d", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA("T:\\d"));
    // The current folder is recognised although its name is given in the other case. The refusal
    // is a sharing violation, as for a file in use, and ends once the current folder moves to the
    // root.
    EXPECT_FALSE(RemoveDirectoryA("T:\\D"));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    ASSERT_TRUE(SetCurrentDirectoryA("T:\\"));
    EXPECT_TRUE(RemoveDirectoryA("T:\\d"));
}

TEST_F(FilesFolders, ReadOnlyFoldersStay) {
    ASSERT_TRUE(CreateDirectoryA("T:\\d", nullptr));
    // The read-only mark alone blocks the removal; the folder is empty, so kErrorDirNotEmpty
    // cannot be the cause.
    ASSERT_TRUE(SetFileAttributesA("T:\\d", kFileAttributeReadonly));
    EXPECT_FALSE(RemoveDirectoryA("T:\\d"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

TEST_F(FilesFolders, MovesAndRenames) {
    MakeFile("T:\\a.txt", "a");
    MakeFile("T:\\b.txt", "b");
    ASSERT_TRUE(CreateDirectoryA("T:\\d", nullptr));
    DriveConfig other = Config();
    other.hostFolder = (top_ / "streams").string();
    ASSERT_TRUE(MapDrive('U', other));
    struct Row {
        const char* from;
        const char* to;
        uint32_t flags;
        uint32_t error;
    };
    // "B.TXT" collides with "b.txt" because names compare without case. The last row would put a
    // folder inside itself, "d" into "d\e", and is an invalid parameter rather than a missing
    // path.
    const Row rows[] = {
        {"T:\\a.txt", "T:\\B.TXT", 0, kErrorAlreadyExists},
        {"T:\\a.txt", "U:\\a.txt", 0, kErrorNotSameDevice},
        {"T:\\a.txt", "T:\\c.txt", 2, kErrorInvalidParameter}, // copying is not offered
        {"T:\\missing", "T:\\c.txt", 0, kErrorFileNotFound},
        {"T:\\a.txt", "T:\\missing\\c.txt", 0, kErrorPathNotFound},
        {"T:\\d", "T:\\d\\e", 0, kErrorInvalidParameter},
    };
    for (const Row& row : rows) {
        SetLastError(0);
        EXPECT_FALSE(MoveFileExA(row.from, row.to, row.flags)) << row.from << " -> " << row.to;
        EXPECT_EQ(GetLastError(), row.error) << row.from << " -> " << row.to;
    }
    // This succeeds just because the refused moves above left "a.txt" in place with its content.
    EXPECT_TRUE(MoveFileExA("T:\\a.txt", "T:\\d\\moved.txt", 0));
    EXPECT_EQ(ReadAll("T:\\d\\moved.txt"), "a");
    EXPECT_TRUE(MoveFileExA("T:\\d\\moved.txt", "T:\\d\\MOVED.TXT", 0)); // the case alone
    // Source and target were the same entry apart from case, so this must not count as an existing
    // target; the listing shows that the new spelling was stored.
    EXPECT_EQ(Names("T:\\d\\*"), (std::vector<std::string>{".", "..", "MOVED.TXT"}));
    EXPECT_TRUE(MoveFileExA("T:\\d", "T:\\e", 0));
    // The folder took its content along, and the file is still found by its lower-case name.
    EXPECT_EQ(ReadAll("T:\\e\\moved.txt"), "a");
}

// With kMoveFileReplaceExisting a file takes the place of an existing file; what the platform
// refuses is refused with nothing changed, and flag 0 still never replaces.
TEST_F(FilesFolders, MovesThatReplace) {
    constexpr uint32_t kReplace = kMoveFileReplaceExisting;
    MakeFile("T:\\a.txt", "a");
    MakeFile("T:\\b.txt", "b");
    MakeFile("T:\\ro.txt", "r");
    ASSERT_TRUE(SetFileAttributesA("T:\\ro.txt", kFileAttributeReadonly));
    ASSERT_TRUE(CreateDirectoryA("T:\\d", nullptr));
    ASSERT_TRUE(CreateDirectoryA("T:\\e", nullptr));
    DriveConfig other = Config();
    other.hostFolder = (top_ / "other").string();
    std::filesystem::create_directory(top_ / "other");
    ASSERT_TRUE(MapDrive('U', other));
    MakeFile("U:\\a.txt", "u");
    struct Row {
        const char* from;
        const char* to;
        uint32_t flags;
        uint32_t error;
    };
    // Replacing needs a plain, writable file on both ends. Flag 2 is refused even when combined
    // with the replace flag, and a move to another drive letter is refused before the existing
    // target matters.
    const Row rows[] = {
        {"T:\\a.txt", "T:\\d", kReplace, kErrorAccessDenied},      // a folder is not replaced
        {"T:\\d", "T:\\b.txt", kReplace, kErrorAccessDenied},      // nor a file by a folder
        {"T:\\d", "T:\\e", kReplace, kErrorAccessDenied},          // nor a folder by a folder
        {"T:\\a.txt", "T:\\ro.txt", kReplace, kErrorAccessDenied}, // nor a read-only file
        {"T:\\a.txt", "U:\\a.txt", kReplace, kErrorNotSameDevice},
        {"T:\\missing", "T:\\b.txt", kReplace, kErrorFileNotFound},
        {"T:\\a.txt", "T:\\missing\\b.txt", kReplace, kErrorPathNotFound},
        {"T:\\a.txt", "T:\\B.TXT", 0, kErrorAlreadyExists},
        {"T:\\a.txt", "T:\\b.txt", kReplace | 2, kErrorInvalidParameter},
    };
    for (const Row& row : rows) {
        SetLastError(0);
        EXPECT_FALSE(MoveFileExA(row.from, row.to, row.flags)) << row.from << " -> " << row.to;
        EXPECT_EQ(GetLastError(), row.error) << row.from << " -> " << row.to;
    }
    // Each file has its own letter as content, so a refused move that had touched source or target
    // would show here.
    EXPECT_EQ(ReadAll("T:\\a.txt"), "a");
    EXPECT_EQ(ReadAll("T:\\b.txt"), "b");
    EXPECT_EQ(ReadAll("T:\\ro.txt"), "r");
    EXPECT_EQ(ReadAll("U:\\a.txt"), "u");
    EXPECT_EQ(Names("T:\\d\\*"), (std::vector<std::string>{".", ".."}));

    // The replaced file's streams go with it; the source keeps its own. The entry keeps its case.
    MakeFile("T:\\a.txt:kept", "ka");
    MakeFile("T:\\b.txt:gone", "kb");
    EXPECT_TRUE(MoveFileExA("T:\\a.txt", "T:\\B.TXT", kReplace));
    EXPECT_EQ(ReadAll("T:\\b.txt"), "a");
    EXPECT_EQ(ReadAll("T:\\b.txt:kept"), "ka");
    // ReadAll gives a failed read as text; 2 is the value of kErrorFileNotFound. The stream of the
    // old target must not be reachable under the new file.
    EXPECT_EQ(ReadAll("T:\\b.txt:gone"), "<error 2>");
    EXPECT_EQ(ReadAll("T:\\a.txt"), "<error 2>");
    EXPECT_EQ(Names("T:\\*.txt"), (std::vector<std::string>{"b.txt", "ro.txt"}));
    // A name that is free is taken as by a plain move, and a folder moves as before.
    EXPECT_TRUE(MoveFileExA("T:\\b.txt", "T:\\d\\c.txt", kReplace));
    EXPECT_EQ(ReadAll("T:\\d\\c.txt"), "a");
    EXPECT_TRUE(MoveFileExA("T:\\d", "T:\\f", kReplace));
    EXPECT_EQ(ReadAll("T:\\f\\c.txt"), "a");
    ASSERT_TRUE(SetFileAttributesA("T:\\ro.txt", 0));
}

TEST_F(FilesSearch, PatternsAndOrder) {
    // The files are made directly on the host and in mixed order, so the order expected below
    // comes from the search itself.
    for (const char* name : {"b.txt", "A.txt", "c.doc", "ab.txt"}) MakeHostFile(std::string("d/") + name, "");
    std::filesystem::create_directory(Host() / "d" / "Sub");
    struct Row {
        const char* pattern;
        std::vector<std::string> names;
    };
    // Dots come first, then names sorted without regard to case, which puts "A.txt" before
    // "ab.txt" and "Sub" last. "*.*" also matches "Sub", which has no dot, and "?" stands for one
    // character, so "ab.txt" is left out. Error 2 means the folder has no match, error 3 that the
    // folder itself is missing.
    const Row rows[] = {
        {"T:\\d\\*", {".", "..", "A.txt", "ab.txt", "b.txt", "c.doc", "Sub"}},
        {"T:\\d\\*.*", {".", "..", "A.txt", "ab.txt", "b.txt", "c.doc", "Sub"}},
        {"T:\\d\\*.TXT", {"A.txt", "ab.txt", "b.txt"}},
        {"T:\\d\\?.txt", {"A.txt", "b.txt"}},
        {"T:\\d\\a*", {"A.txt", "ab.txt"}},
        {"T:\\d\\sub", {"Sub"}},
        {"T:\\d\\*.none", {"<error 2>"}},
        {"T:\\missing\\*", {"<error 3>"}},
        {"T:\\", {"<error 2>"}},
        {"T:\\*", {"d"}}, // a root lists no dots
    };
    for (const Row& row : rows) EXPECT_EQ(Names(row.pattern), row.names) << row.pattern;
}

TEST_F(FilesSearch, FoundRecordsCarrySizeAndKind) {
    MakeFile("T:\\f", std::string(300, 'x'));
    FindDataW found;
    // The wide call accepts the "\\?\" prefix, and the record still holds the bare name "f".
    const Handle search = FindFirstFileW(u"\\\\?\\T:\\f", &found);
    ASSERT_NE(search, kInvalidHandleValue);
    // The size is split into two 32-bit halves; 300 fits in the low one, so the high one is 0.
    EXPECT_EQ(found.fileSizeLow, 300u);
    EXPECT_EQ(found.fileSizeHigh, 0u);
    EXPECT_EQ(std::u16string(found.fileName), u"f");
    EXPECT_EQ(found.alternateFileName[0], u'\0');
    EXPECT_FALSE(CloseHandle(search)); // searches close with FindClose
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    // The refused CloseHandle must leave the search open, or this call would fail. After it the
    // handle is dead, and closing it again is an error.
    EXPECT_TRUE(FindClose(search));
    EXPECT_FALSE(FindClose(search));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

TEST_F(FilesSharing, OpensConflictByAccessAndSharing) {
    MakeFile("T:\\f", "data");
    constexpr uint32_t R = kGenericRead, W = kGenericWrite, RW = R | W;
    constexpr uint32_t SR = kFileShareRead, SW = kFileShareWrite, SRW = SR | SW;
    struct Row {
        uint32_t firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    // Both directions count: the first open must share what the second wants, and the second must
    // share what the first holds. In the fourth row the first shares writing, but the second
    // shares just writing while the first reads, so it fails. An open with access 0 holds nothing
    // and conflicts with nobody, even with sharing 0.
    const Row rows[] = {
        {R, SR, R, SR, true},     {R, SR, W, SRW, false}, {R, SRW, W, SRW, true}, {R, SRW, W, SW, false},
        {W, SR, R, SRW, true},    {W, SR, R, SR, false},  {RW, 0, R, SRW, false}, {R, 0, R, SRW, false},
        {RW, SRW, RW, SRW, true}, {0, 0, R, SRW, true},
    };
    for (const Row& row : rows) {
        const Handle first =
            CreateFileA("T:\\f", row.firstAccess, row.firstShare, nullptr, kOpenExisting, 0, nullptr);
        // Each row needs the file free of earlier opens; a handle left over from the row before
        // could make this open fail.
        ASSERT_NE(first, kInvalidHandleValue);
        const Handle second =
            CreateFileA("T:\\f", row.secondAccess, row.secondShare, nullptr, kOpenExisting, 0, nullptr);
        EXPECT_EQ(second != kInvalidHandleValue, row.secondOpens)
            << row.firstAccess << "/" << row.firstShare << " then " << row.secondAccess << "/"
            << row.secondShare;
        if (second != kInvalidHandleValue) {
            CloseHandle(second);
        } else {
            EXPECT_EQ(GetLastError(), kErrorSharingViolation);
        }
        CloseHandle(first);
    }
}

TEST_F(FilesSharing, OpenFilesCannotBeDeletedOrMoved) {
    MakeFile("T:\\f", "data");
    const Handle open = CreateFileA("T:\\f", kGenericRead, kFileShareRead | kFileShareWrite, nullptr,
                                    kOpenExisting, 0, nullptr);
    ASSERT_NE(open, kInvalidHandleValue);
    // Reading and writing are shared but deleting is not, and a move needs that permission as much
    // as a delete does.
    EXPECT_FALSE(DeleteFileA("T:\\f"));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    EXPECT_FALSE(MoveFileExA("T:\\f", "T:\\g", 0));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    CloseHandle(open);
    // With kFileShareDelete both calls go through while the handle is still open, the delete even
    // under the name the move has just given.
    const Handle deletable = CreateFileA("T:\\f", kGenericRead, kFileShareRead | kFileShareDelete, nullptr,
                                         kOpenExisting, 0, nullptr);
    EXPECT_TRUE(MoveFileExA("T:\\f", "T:\\g", 0));
    EXPECT_TRUE(DeleteFileA("T:\\g"));
    CloseHandle(deletable);
}

// An open target, whatever its sharing, is not replaced; the opener keeps reading the old file.
TEST_F(FilesSharing, OpenTargetsAreNotReplaced) {
    MakeFile("T:\\new", "new");
    MakeFile("T:\\f", "old");
    const Handle open =
        CreateFileA("T:\\f", kGenericRead, kFileShareRead | kFileShareWrite | kFileShareDelete, nullptr,
                    kOpenExisting, 0, nullptr);
    ASSERT_NE(open, kInvalidHandleValue);
    SetLastError(0);
    EXPECT_FALSE(MoveFileExA("T:\\new", "T:\\f", kMoveFileReplaceExisting));
    // The refusal is kErrorAccessDenied, not the sharing violation that an open source gives, and
    // kFileShareDelete on the target does not lift it.
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    char buffer[8] = {};
    uint32_t read = 0;
    ASSERT_TRUE(ReadFile(open, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "old");
    CloseHandle(open);
    // Closing the handle was all that stood in the way: the same call now succeeds.
    EXPECT_TRUE(MoveFileExA("T:\\new", "T:\\f", kMoveFileReplaceExisting));
    EXPECT_EQ(ReadAll("T:\\f"), "new");
}

TEST_F(FilesSharing, CreationDispositions) {
    MakeFile("T:\\f", "old");
    struct Row {
        const char* path;
        uint32_t disposition;
        bool opens;
        uint32_t error;      // the last error after the call
        const char* content; // afterwards
    };
    // The rows run in order on shared files. "f" keeps "old" until kCreateAlways empties it, and
    // "g" stays missing until kOpenAlways makes it. An open that succeeds on an existing file
    // reports kErrorAlreadyExists for the two "always" dispositions, so a nonzero last error is no
    // sign of failure. Disposition 0 is refused without creating "i".
    const Row rows[] = {
        {"T:\\f", kCreateNew, false, kErrorFileExists, "old"},
        {"T:\\f", kOpenExisting, true, 0, "old"},
        {"T:\\f", kOpenAlways, true, kErrorAlreadyExists, "old"},
        {"T:\\f", kCreateAlways, true, kErrorAlreadyExists, ""},
        {"T:\\g", kOpenExisting, false, kErrorFileNotFound, "<error 2>"},
        {"T:\\g", kTruncateExisting, false, kErrorFileNotFound, "<error 2>"},
        {"T:\\g", kOpenAlways, true, 0, ""},
        {"T:\\h", kCreateAlways, true, 0, ""},
        {"T:\\i", 0, false, kErrorInvalidParameter, "<error 2>"},
    };
    for (const Row& row : rows) {
        // A value no row expects: where a row wants 0, the successful call itself must have reset
        // the last error.
        SetLastError(12345);
        const Handle file = CreateFileA(row.path, kGenericWrite, 0, nullptr, row.disposition, 0, nullptr);
        EXPECT_EQ(file != kInvalidHandleValue, row.opens) << row.path << " " << row.disposition;
        EXPECT_EQ(GetLastError(), row.error) << row.path << " " << row.disposition;
        // The handle shares nothing, so it has to be closed before ReadAll can open the file.
        if (file != kInvalidHandleValue) CloseHandle(file);
        EXPECT_EQ(ReadAll(row.path), row.content) << row.path << " " << row.disposition;
    }
}

} // namespace
} // namespace win32::filetest
