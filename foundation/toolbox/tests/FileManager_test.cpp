// Tests of the File Manager's tables and first calls: directory ids from 3 (letter case and one
// trailing backslash ignored), parent ids, volume numbers by root, location records, opening by
// permission into 64 shared slots, transfers and positions, open-file information and the tables
// forgotten at the memory shut-down.
#include "FileManagerFixture.h"
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/ResourceManager.h"

#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

class DirectoryTableTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        elvast::toolbox::ClearDirectories();
    }
    void TearDown() override {
        elvast::toolbox::ClearDirectories();
        ToolboxTest::TearDown();
    }
};

TEST_F(DirectoryTableTest, IdsFromThreeOnePerPathWhateverItsCase) {
    EXPECT_EQ(GetDirectoryID(nullptr), 0) << "none registered";
    struct Row {
        const char* path;
        int32_t id;
    };
    const Row rows[] = {
        {"C:\\a", 3},          {"c:\\A\\", 3}, {"C:\\a\\b", 4},  {"C:\\A\\B\\", 4},
        {"\\\\srv\\share", 5}, {"C:", 6},      {"C:\\a\\\\", 7}, // only one trailing backslash is ignored
    };
    for (const Row& row : rows) EXPECT_EQ(GetDirectoryID(row.path), row.id) << row.path;
    EXPECT_EQ(GetDirectoryID(""), 3) << "the first registered";
    EXPECT_EQ(elvast::toolbox::DirectoryPath(3), "C:\\a");
    EXPECT_EQ(elvast::toolbox::DirectoryPath(5), "\\\\srv\\share");
    EXPECT_EQ(elvast::toolbox::DirectoryPath(2), "") << "2 is no directory";
    EXPECT_EQ(elvast::toolbox::DirectoryPath(99), "");
    EXPECT_EQ(GetDirectoryID(("C:\\" + std::string(257, 'x')).c_str()), 0) << "260 characters";
    EXPECT_EQ(GetDirectoryID(("C:\\" + std::string(256, 'x')).c_str()), 8) << "259 characters";
}

TEST_F(DirectoryTableTest, TheMemoryShutDownForgetsTheTable) {
    ASSERT_NO_FATAL_FAILURE(StartMemory());
    EXPECT_EQ(GetDirectoryID("P:\\one"), 3);
    EXPECT_EQ(GetDirectoryID("P:\\two"), 4);
    EMUL_ShutdownMemory();
    EXPECT_EQ(elvast::toolbox::DirectoryPath(3), "");
    EXPECT_EQ(GetDirectoryID("P:\\two"), 3);
}

using filemanagertest::FileManagerTest;
using filemanagertest::FromPascal;
using filemanagertest::Str255;

TEST_F(FileManagerTest, ParentIdsCutTheLastComponentAfterTheRoot) {
    struct Row {
        const char* path;
        const char* parent; // null: 2, no parent
    };
    const Row rows[] = {
        {"file.txt", nullptr},
        {"C:\\x", "C:"},
        {"C:\\", nullptr},
        {"C:", nullptr},
        {"C:\\a\\b\\", "C:\\a"},
        {"\\\\srv\\share", nullptr},
        {"\\\\srv\\share\\", nullptr},
        {"\\\\srv\\share\\dir", "\\\\srv\\share"},
        {"\\\\srv\\share\\dir\\f.txt", "\\\\srv\\share\\dir"},
    };
    for (const Row& row : rows) {
        const int32_t expected = row.parent == nullptr ? 2 : GetDirectoryID(row.parent);
        EXPECT_EQ(GetParentDirectoryID(row.path), expected) << row.path;
    }
    EXPECT_EQ(GetParentDirectoryID(("C:\\" + std::string(257, 'x')).c_str()), 0) << "260 characters";
    EXPECT_EQ(GetParentDirectoryID(nullptr), 2);
}

TEST_F(FileManagerTest, VolumeNumbersGoByRootInOrderOfFirstSight) {
    struct Row {
        std::string path;
        int16_t number;
        const char* root;
    };
    const Row rows[] = {
        {"P:\\a\\f.txt", 1, "P:"},
        {"p:\\B", 1, "P:"},
        {"Q:\\x", 2, "Q:"},
        {"\\\\srv\\share\\d\\e", 3, "\\\\srv\\share"},
        {"\\\\SRV\\Share", 3, "\\\\srv\\share"},
        {"\\\\srv\\other\\e", 4, "\\\\srv\\other"},
        {"\\\\srv", 5, "\\\\srv"},
        // Only the first 259 characters are looked at; roots are kept to 79 characters.
        {"\\\\" + std::string(300, 's'), 6, nullptr},
    };
    for (const Row& row : rows) {
        HParamBlockRec block{};
        Str255 name(row.path);
        block.volumeParam.ioNamePtr = name.get();
        block.volumeParam.ioVolIndex = -1;
        EXPECT_EQ(PBHGetVInfoSync(&block), 0) << row.path;
        EXPECT_EQ(+block.volumeParam.ioVRefNum, row.number) << row.path;
        if (row.root != nullptr)
            EXPECT_EQ(FromPascal(name.get()), row.root);
        else
            EXPECT_EQ(FromPascal(name.get()), "\\\\" + std::string(77, 's'));
    }
    // A relative path takes the current directory's root.
    ASSERT_TRUE(win32::SetCurrentDirectoryA("Q:\\"));
    HParamBlockRec block{};
    Str255 name("relative.txt");
    block.volumeParam.ioNamePtr = name.get();
    block.volumeParam.ioVolIndex = -1;
    EXPECT_EQ(PBHGetVInfoSync(&block), 0);
    EXPECT_EQ(+block.volumeParam.ioVRefNum, 2);
    int16_t volume = 0;
    uint8_t root[256] = {};
    EXPECT_EQ(GetVol(root, &volume), 0);
    EXPECT_EQ(volume, 2);
    EXPECT_EQ(FromPascal(root), "Q:");
    ASSERT_TRUE(win32::SetCurrentDirectoryA("C:\\"));
    EXPECT_EQ(GetVol(nullptr, &volume), 0);
    EXPECT_EQ(volume, 2) << "fixed at the first call";
}

TEST_F(FileManagerTest, LocationRecordsHoldNamesOrWholePaths) {
    const int32_t folder = GetDirectoryID("P:\\docs");
    FSSpec spec{};
    EXPECT_EQ(FSMakeFSSpec(7, folder, Str255("missing.txt").get(), &spec), 0) << "no check that it exists";
    EXPECT_EQ(+spec.vRefNum, 7);
    EXPECT_EQ(+spec.parID, folder);
    EXPECT_EQ(FromPascal(spec.name), "missing.txt");
    char path[260];
    EXPECT_EQ(EMUL_FSSpecToCPathName(&spec, path), 0);
    EXPECT_STREQ(path, "P:\\docs\\missing.txt");
    uint8_t pascal[256];
    EXPECT_EQ(FSSpecToPathName(&spec, pascal), 0);
    EXPECT_EQ(FromPascal(pascal), "P:\\docs\\missing.txt");

    // A whole path stands for itself, whatever the parent holds.
    EXPECT_EQ(FSMakeFSSpec(0, 12345, Str255("D:\\w\\f.txt").get(), &spec), 0);
    EXPECT_EQ(EMUL_FSSpecToCPathName(&spec, path), 0);
    EXPECT_STREQ(path, "D:\\w\\f.txt");
    // A parent never handed out.
    EXPECT_EQ(FSMakeFSSpec(0, 999, Str255("f.txt").get(), &spec), 0);
    EXPECT_EQ(EMUL_FSSpecToCPathName(&spec, path), -120);
    EXPECT_STREQ(path, "");

    // An empty name: the directory itself.
    const int32_t inner = GetDirectoryID("P:\\docs\\inner\\");
    EXPECT_EQ(FSMakeFSSpec(3, inner, Str255("").get(), &spec), 0);
    EXPECT_EQ(+spec.vRefNum, 3);
    EXPECT_EQ(+spec.parID, folder);
    EXPECT_EQ(FromPascal(spec.name), "inner");

    // A whole path too long for the 63-character name is kept as its parent and last component.
    const std::string longFolder = "P:\\" + std::string(70, 'd');
    EXPECT_EQ(FSMakeFSSpec(0, 0, Str255(longFolder + "\\f.txt").get(), &spec), 0);
    EXPECT_EQ(FromPascal(spec.name), "f.txt");
    EXPECT_EQ(+spec.parID, GetDirectoryID(longFolder.c_str()));
    EXPECT_EQ(EMUL_FSSpecToCPathName(&spec, path), 0);
    EXPECT_EQ(std::string(path), longFolder + "\\f.txt");
    // A name or last component over 63 characters cannot be kept.
    EXPECT_EQ(FSMakeFSSpec(0, folder, Str255(std::string(64, 'n')).get(), &spec), -37);
    EXPECT_EQ(+spec.name[0], 0);
    EXPECT_EQ(FSMakeFSSpec(0, folder, Str255("P:\\" + std::string(64, 'n')).get(), &spec), -37);
    // A joined path past 259 characters.
    const int32_t deep = GetDirectoryID(("P:\\" + std::string(240, 'x')).c_str());
    EXPECT_EQ(FSMakeFSSpec(0, deep, Str255(std::string(30, 'y')).get(), &spec), 0);
    EXPECT_EQ(EMUL_FSSpecToCPathName(&spec, path), -37);
    EXPECT_STREQ(path, "");

    // From a path back to a record.
    EXPECT_EQ(PathNameToFSSpec("Q:\\sub\\name.bin", &spec), 0);
    EXPECT_EQ(FromPascal(spec.name), "name.bin");
    EXPECT_EQ(+spec.parID, GetDirectoryID("Q:\\sub"));
    EXPECT_EQ(EMUL_FSSpecToCPathName(&spec, path), 0);
    EXPECT_STREQ(path, "Q:\\sub\\name.bin");
    ASSERT_TRUE(win32::SetCurrentDirectoryA("P:\\"));
    EXPECT_EQ(PathNameToFSSpec("bare.txt", &spec), 0) << "a file of the current directory";
    EXPECT_EQ(EMUL_FSSpecToCPathName(&spec, path), 0);
    EXPECT_STREQ(path, "P:\\bare.txt");
    ASSERT_TRUE(win32::SetCurrentDirectoryA("C:\\"));
}

TEST_F(FileManagerTest, WorkingDirectoriesAreDirectoryIds) {
    const int32_t folder = GetDirectoryID("Q:\\work");
    int16_t wd = -1;
    EXPECT_EQ(OpenWD(0, folder, 0, &wd), 0);
    EXPECT_EQ(wd, folder);
    int16_t untouched = -1;
    EXPECT_EQ(OpenWD(0, 99, 0, &untouched), 0);
    EXPECT_EQ(untouched, -1);
    int16_t volume = 0;
    int32_t directory = 0;
    int32_t procID = -1;
    EXPECT_EQ(GetWDInfo(wd, &volume, &directory, &procID), 0);
    EXPECT_EQ(directory, folder);
    EXPECT_EQ(volume, 1);
    EXPECT_EQ(procID, 0);
}

TEST_F(FileManagerTest, HOpenPermissionsGiveAccessAndSharing) {
    Write("p.bin", "0123456789");
    const int32_t folder = GetDirectoryID("P:\\");
    struct Row {
        int permission;
        bool reads;
        bool writes;
        bool othersMayRead;
    };
    const Row rows[] = {
        {0, true, true, false},
        {1, true, false, true},
        {2, false, true, true},
        {3, true, true, false},
        {4, true, true, true},
        // No access: such an open holds no data access that sharing could refuse.
        {5, false, false, true},
        {0x7F, false, false, true},
        {-1, false, false, true},
        {0x101, true, false, true}, // the low byte counts
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.permission);
        int16_t refNum = 0;
        ASSERT_EQ(EMUL_HOpen(0, folder, Str255("p.bin").get(), int8_t(row.permission), 0, &refNum), 0);
        char byte = 0;
        int32_t count = 1;
        EXPECT_EQ(FSRead(refNum, &count, &byte) == 0, row.reads);
        EXPECT_EQ(SetFPos(refNum, 1, 0), 0);
        count = 1;
        EXPECT_EQ(FSWrite(refNum, &count, "0") == 0, row.writes);
        const win32::Handle other = win32::CreateFileA("P:\\p.bin", win32::kGenericRead,
                                                       win32::kFileShareRead | win32::kFileShareWrite,
                                                       nullptr, win32::kOpenExisting, 0, nullptr);
        EXPECT_EQ(other != win32::kInvalidHandleValue, row.othersMayRead);
        if (other != win32::kInvalidHandleValue) win32::CloseHandle(other);
        EXPECT_EQ(FSClose(refNum), 0);
    }
    EXPECT_EQ(Read("p.bin"), "0123456789");
}

TEST_F(FileManagerTest, TheSamePathSharesOneOfSixtyFourSlots) {
    Write("same.txt", "x");
    int16_t first = 0;
    int16_t second = 0;
    EXPECT_EQ(EMUL_FSOpen(Str255("P:\\same.txt").get(), 0, 0, &first), 0);
    EXPECT_EQ(first, 1);
    const int32_t folder = GetDirectoryID("p:\\");
    EXPECT_EQ(HOpen(0, folder, Str255("SAME.TXT").get(), 1, &second), 0);
    EXPECT_EQ(second, first) << "compared without letter case";
    EXPECT_NE(EMUL_GetFileHandle(first), nullptr);
    EXPECT_EQ(FSClose(first), 0);
    EXPECT_EQ(EMUL_GetFileHandle(first), nullptr) << "one close frees the slot";
    EXPECT_EQ(FSClose(second), -51);

    std::vector<int16_t> opened;
    for (int i = 0; i < 64; ++i) {
        Write("many/" + std::to_string(i), "");
        int16_t refNum = 0;
        ASSERT_EQ(EMUL_FSOpen(Str255("P:\\many\\" + std::to_string(i)).get(), 0, 0, &refNum), 0) << i;
        EXPECT_EQ(refNum, i + 1);
        opened.push_back(refNum);
    }
    Write("many/64", "");
    int16_t refNum = -7;
    EXPECT_EQ(EMUL_FSOpen(Str255("P:\\many\\64").get(), 0, 0, &refNum), -42);
    EXPECT_EQ(refNum, -7);
    // The handle of the refused open was closed: the file can be deleted at once.
    EXPECT_TRUE(win32::DeleteFileA("P:\\many\\64"));
    EXPECT_EQ(FSClose(opened[10]), 0);
    EXPECT_EQ(EMUL_FSOpen(Str255("P:\\many\\10").get(), 0, 0, &refNum), 0);
    EXPECT_EQ(refNum, 11) << "the freed slot";
}

TEST_F(FileManagerTest, BadOpensAnswerTheirCodes) {
    Write("locked.txt", "locked");
    ASSERT_TRUE(win32::SetFileAttributesA("P:\\locked.txt", win32::kFileAttributeReadonly));
    const int32_t folder = GetDirectoryID("P:\\");
    int16_t refNum = 0;
    EXPECT_EQ(EMUL_FSOpen(Str255("P:\\missing.txt").get(), 0, 0, &refNum), -43);
    EXPECT_EQ(HOpen(0, folder, Str255("missing.txt").get(), 1, &refNum), -43);
    EXPECT_EQ(HOpen(0, 999, Str255("locked.txt").get(), 1, &refNum), -120);
    EXPECT_EQ(HOpen(0, folder, Str255("locked.txt").get(), 2, &refNum),
              EMUL_ConvertError(win32::kErrorAccessDenied));
    // EMUL_FSOpen falls back to reading a file it may not write.
    EXPECT_EQ(EMUL_FSOpen(Str255("P:\\locked.txt").get(), 0, 0, &refNum), 0);
    char text[6];
    int32_t count = 6;
    EXPECT_EQ(FSRead(refNum, &count, text), 0);
    EXPECT_EQ(std::string(text, 6), "locked");
    EXPECT_EQ(FSClose(refNum), 0);
    const int32_t deep = GetDirectoryID(("P:\\" + std::string(240, 'l')).c_str());
    EXPECT_EQ(HOpen(0, deep, Str255(std::string(20, 'm')).get(), 1, &refNum), -37) << "over 259 characters";
    EXPECT_EQ(HOpen(0, folder, Str255(std::string(200, 'l') + "\\" + std::string(14, 'm')).get(), 1, &refNum),
              -43)
        << "a relative whole path";
    EXPECT_EQ(EMUL_FSOpen(Str255("").get(), 0, 0, &refNum), -37);
    EXPECT_EQ(EMUL_FSOpen(Str255("P:\\x").get(), 0, 0, nullptr), -50);
    ASSERT_TRUE(win32::SetFileAttributesA("P:\\locked.txt", win32::kFileAttributeNormal));
}

TEST_F(FileManagerTest, ReadsWritesAndPositions) {
    Write("data.bin", "hello");
    const int16_t refNum = Open("P:\\data.bin");
    char buffer[16] = {};
    int32_t count = 10;
    EXPECT_EQ(FSRead(refNum, &count, buffer), -39) << "short read";
    EXPECT_EQ(count, 5);
    count = 10;
    EXPECT_EQ(FSRead(refNum, &count, buffer), -39) << "at the end";
    EXPECT_EQ(count, 0);
    int32_t position = -1;
    EXPECT_EQ(GetFPos(refNum, &position), 0);
    EXPECT_EQ(position, 5);
    struct Row {
        int16_t mode;
        int32_t offset;
        int32_t position;
    };
    const Row moves[] = {{0, 3, 5}, {1, 1, 1}, {3, 2, 3}, {2, -1, 4}, {2, 0, 5}, {1, 0, 0}};
    for (const Row& row : moves) {
        EXPECT_EQ(SetFPos(refNum, row.mode, row.offset), 0) << row.mode;
        EXPECT_EQ(GetFPos(refNum, &position), 0);
        EXPECT_EQ(position, row.position) << row.mode << " " << row.offset;
    }
    EXPECT_EQ(SetFPos(refNum, 1, -1), EMUL_ConvertError(win32::kErrorNegativeSeek));
    EXPECT_EQ(SetFPos(refNum, 9, 0), -50);
    EXPECT_EQ(SetFPos(refNum, 1, 5), 0);
    count = 6;
    EXPECT_EQ(FSWrite(refNum, &count, " world"), 0);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(Read("data.bin"), "hello world");
    EXPECT_EQ(SetEOF(refNum, 4), 0);
    EXPECT_EQ(GetFPos(refNum, &position), 0);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(Read("data.bin"), "hell");
    EXPECT_EQ(FSClose(refNum), 0);

    // Every call on a number that is not open.
    for (int16_t bad : {int16_t(0), int16_t(1), int16_t(65), int16_t(-3), int16_t(1000)}) {
        count = 1;
        EXPECT_EQ(FSRead(bad, &count, buffer), -51) << bad;
        EXPECT_EQ(FSWrite(bad, &count, buffer), -51);
        EXPECT_EQ(GetFPos(bad, &position), -51);
        EXPECT_EQ(SetFPos(bad, 0, 0), -51);
        EXPECT_EQ(SetEOF(bad, 0), -51);
        EXPECT_EQ(FSClose(bad), -51);
        EXPECT_EQ(EMUL_GetFileHandle(bad), nullptr);
    }
}

TEST_F(FileManagerTest, AFailedEndOfFileIsAnswered) {
    Write("ro.bin", "abc");
    const int32_t folder = GetDirectoryID("P:\\");
    int16_t refNum = 0;
    ASSERT_EQ(HOpen(0, folder, Str255("ro.bin").get(), 1, &refNum), 0);
    EXPECT_EQ(SetEOF(refNum, 1), EMUL_ConvertError(win32::kErrorAccessDenied)) << "opened for reading";
    EXPECT_EQ(Read("ro.bin"), "abc");
}

TEST_F(FileManagerTest, AsynchronousFilesMoveTheirPositionOnSynchronousTransfers) {
    Write("async.bin", "abcdef");
    const int16_t refNum = Open("P:\\async.bin", true);
    for (auto mode : {win32::OverlappedCompletion::Immediate, win32::OverlappedCompletion::Deferred}) {
        win32::SetOverlappedCompletion(mode);
        ASSERT_EQ(SetFPos(refNum, 1, 1), 0);
        char buffer[8] = {};
        int32_t count = 3;
        EXPECT_EQ(FSRead(refNum, &count, buffer), 0);
        EXPECT_EQ(std::string(buffer, 3), "bcd");
        int32_t position = 0;
        EXPECT_EQ(GetFPos(refNum, &position), 0);
        EXPECT_EQ(position, 4);
        count = 8;
        EXPECT_EQ(FSRead(refNum, &count, buffer), -39);
        EXPECT_EQ(count, 2);
        count = 8;
        EXPECT_EQ(FSRead(refNum, &count, buffer), -39) << "at the end";
        EXPECT_EQ(count, 0);
        count = 2;
        EXPECT_EQ(FSWrite(refNum, &count, "gh"), 0);
        EXPECT_EQ(GetFPos(refNum, &position), 0);
        EXPECT_EQ(position, 8);
        EXPECT_EQ(SetEOF(refNum, 6), 0);
    }
    win32::SetOverlappedCompletion(win32::OverlappedCompletion::Immediate);
    EXPECT_EQ(Read("async.bin"), "abcdef");
}

TEST_F(FileManagerTest, ControlBlocksNameOpenFilesAndResourceFiles) {
    Write("sub/fcb.txt", "x");
    const int16_t refNum = Open("P:\\sub\\fcb.txt");
    FCBPBRec block{};
    uint8_t name[256] = {};
    block.ioRefNum = refNum;
    block.ioNamePtr = name;
    EXPECT_EQ(PBGetFCBInfoSync(&block), 0);
    EXPECT_EQ(+block.ioResult, 0);
    EXPECT_EQ(FromPascal(name), "fcb.txt");
    EXPECT_EQ(+block.ioFCBVRefNum, 1);
    EXPECT_EQ(+block.ioFCBParID, GetDirectoryID("P:\\sub"));

    // 1000 and above: the Resource Manager's files.
    ASSERT_EQ(InitResources(), 0);
    const int16_t resources = OpenResFile(Str255("Q:\\res\\strings.txt").get());
    ASSERT_GE(resources, 1001) << ResError();
    block = FCBPBRec{};
    block.ioRefNum = resources;
    block.ioNamePtr = name;
    EXPECT_EQ(PBGetFCBInfoSync(&block), 0);
    EXPECT_EQ(FromPascal(name), "strings.txt");
    EXPECT_EQ(+block.ioFCBVRefNum, 2);
    EXPECT_EQ(+block.ioFCBParID, GetDirectoryID("Q:\\res"));
    CloseResFile(resources);
    EMUL_ShutdownResources();

    for (int16_t bad : {int16_t(0), int16_t(64), int16_t(1009), int16_t(-1)}) {
        block = FCBPBRec{};
        block.ioRefNum = bad;
        block.ioNamePtr = name;
        EXPECT_EQ(PBGetFCBInfoSync(&block), -51) << bad;
        EXPECT_EQ(+block.ioResult, -51);
        EXPECT_EQ(name[0], 0);
    }
}

TEST_F(FileManagerTest, StubsAnswerUnimplemented) {
    FSSpec spec{};
    FInfo info{};
    EXPECT_EQ(FSpExchangeFiles(&spec, &spec), -4);
    EXPECT_EQ(HSetFInfo(0, 3, Str255("x").get(), &info), -4);
    EXPECT_EQ(PBCatSearchSync(nullptr), -4);
}

} // namespace
