// Tests of the local Windows servers: drive scans, path checks and lookups, working folder, system volume.
#include "dvd/files/api/fsapi/WinLocalServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"
#include "dvd/files/api/fsapi/tests/WinBackEndTest.h"

namespace {

using fstest::Output;

template <class Twin> class WinServer : public wintest::WinTwin<Twin> {
protected:
    // The names of the shared table's volumes in table order, after getVolumes with `rescan`.
    std::vector<std::string> Names(BASE_LOCAL_SERVER& server, bool rescan) {
        int32_t count = 0;
        BASE_VOLUME* const* table = nullptr;
        EXPECT_EQ(server.getVolumes(&count, &table, rescan), kFsNoError);
        std::vector<std::string> names;
        for (int32_t i = 0; i < count; ++i) {
            char name[32] = {};
            table[i]->getName(name, sizeof name);
            names.push_back(name);
            EXPECT_NE(dynamic_cast<typename Twin::Volume*>(table[i]), nullptr) << name;
        }
        return names;
    }
    BASE_VOLUME* VolumeOf(BASE_LOCAL_SERVER& server, const char* name) {
        BASE_VOLUME* volume = nullptr;
        EXPECT_EQ(server.lookupVolumeByName(&volume, name, false, true), kFsNoError) << name;
        return volume;
    }
};
TYPED_TEST_SUITE(WinServer, wintest::Twins, wintest::TwinNames);

TYPED_TEST(WinServer, FirstScanLeavesOutAAndBLaterScansListThem) {
    win32::DriveConfig floppy = this->Config();
    floppy.driveType = win32::kDriveRemovable;
    floppy.fileSystemName = "FAT";
    this->MapExtraDrive('A', floppy, "a");
    this->MapExtraDrive('D', this->Config(), "d");
    TypeParam::Server::resetScanCountForTesting();
    typename TypeParam::Server server;

    EXPECT_EQ(this->Names(server, false), (std::vector<std::string>{"C:", "D:", "T:"}));
    BASE_VOLUME* d = this->VolumeOf(server, "D:");
    EXPECT_EQ(this->Names(server, true), (std::vector<std::string>{"A:", "C:", "D:", "T:"}));
    EXPECT_EQ(this->VolumeOf(server, "D:"), d); // a drive still there keeps its volume object
    EXPECT_EQ(TypeParam::Server::scanCount(), 2);
}

TYPED_TEST(WinServer, DriveThatGoesAwayLosesItsVolumeAndAHeldOneIsUnmountedAndKept) {
    this->MapExtraDrive('R', this->Config(), "r");
    this->MapExtraDrive('S', this->Config(), "s");
    typename TypeParam::Server server;
    EXPECT_EQ(this->Names(server, true), (std::vector<std::string>{"C:", "R:", "S:", "T:"}));
    BASE_VOLUME* held = this->VolumeOf(server, "R:");
    held->addReference();

    ASSERT_TRUE(win32::UnmapDrive('R'));
    ASSERT_TRUE(win32::UnmapDrive('S'));
    std::vector<std::string> names;
    const std::string output = Output([&] { names = this->Names(server, true); });
    EXPECT_EQ(names, (std::vector<std::string>{"C:", "T:"}));
    // On Windows NT the dropped drive is dismounted; its device cannot be opened any more.
    EXPECT_EQ(output, TypeParam::kWindows9x ? "" : "Cannot eject.  Drive type is incorrect.\n");

    int16_t letter = 0;
    EXPECT_EQ(held->getVolRefNum(&letter), kFsNoError);
    EXPECT_EQ(letter, 'R');
    int32_t mounted = 0;
    EXPECT_EQ(held->isMounted(&mounted), kFsNoError);
    EXPECT_EQ(mounted, 1);
    FsReleaseObject(held); // the last reference: destroyed here
}

TYPED_TEST(WinServer, PathChecksComeBeforeAnyLookup) {
    struct Row {
        const char* path;
        int32_t result;
        bool stored;
    };
    const Row rows[] = {
        {"\\\\server\\share\\x", kFsNetworkPath, false},
        {"x.txt", kFsVolumeNotFound, false},
        {"", kFsVolumeNotFound, false},
        {"T", kFsVolumeNotFound, false},
        {"\\x", kFsVolumeNotFound, false},
        {"T:\\a\\\\b", kFsParameterError, true},
        {"T:\\a\\b\\\\", kFsParameterError, true},
    };
    for (const Row& row : rows) {
        typename TypeParam::Server server;
        BASE_DIR_ENTRY* entry = nullptr;
        EXPECT_EQ(server.lookup(row.path, &entry, 0), row.result) << row.path;
        EXPECT_EQ(entry, nullptr) << row.path;
        EXPECT_EQ(server.getRetval(), row.stored ? row.result : kFsNoError) << row.path;
    }
    typename TypeParam::Server server;
    BASE_DIR_ENTRY* entry = nullptr;
    EXPECT_EQ(server.lookup(nullptr, &entry, 0), kFsParameterError);
    EXPECT_EQ(server.lookup("T:\\", nullptr, 0), kFsParameterError);
    EXPECT_EQ(FsErrorName(kFsNetworkPath), std::string("Unknown error"));
}

TYPED_TEST(WinServer, BareDriveGivesTheRootEntry) {
    int32_t rc = -1;
    FsHandle root = this->Lookup("T:", &rc);
    EXPECT_EQ(rc, kFsNoError);
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(this->PathOf(root), "T:");
    bool isRoot = false;
    EXPECT_EQ(root.isRoot(&isRoot), kFsNoError);
    EXPECT_TRUE(isRoot);
    EXPECT_EQ(root.getVolumeType(), TypeParam::kVolumeType);
}

TYPED_TEST(WinServer, MissingFileGivesAnEntryReadyForCreateFile) {
    int32_t rc = 0;
    FsHandle entry = this->Lookup("T:\\missing.txt", &rc);
    EXPECT_EQ(rc, kFsFileNotFound);
    ASSERT_FALSE(entry.empty());
    bool exists = true;
    EXPECT_EQ(entry.exists(&exists), kFsNoError);
    EXPECT_FALSE(exists);
    EXPECT_EQ(entry.createFile(0x6), kFsNoError);
    EXPECT_EQ(entry.exists(&exists), kFsNoError);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(std::filesystem::exists(this->Host() / "missing.txt"));
}

TYPED_TEST(WinServer, ParentStepsAreResolvedOnlyBy8BitServer) {
    std::filesystem::create_directories(this->Host() / "a");
    std::filesystem::create_directories(this->Host() / "b");
    int32_t rc = -1;
    FsHandle entry = this->Lookup("T:\\a\\..\\b", &rc);
    ASSERT_FALSE(entry.empty());
    if (TypeParam::kWindows9x) {
        EXPECT_EQ(rc, kFsNoError);
        EXPECT_EQ(this->PathOf(entry), "T:\\b");
    } else {
        // The long-path form takes ".." as a name, which no file can have.
        EXPECT_EQ(rc, kFsFileNotFound);
        EXPECT_EQ(this->PathOf(entry), "T:\\a\\..\\b");
    }
}

TYPED_TEST(WinServer, OverlongPathsAreRefusedWithoutOverrun) {
    std::string deep = "T:";
    while (deep.size() < 400) deep += "\\abc";
    int32_t rc = -1;
    FsHandle entry = this->Lookup(deep.c_str(), &rc);
    if (TypeParam::kWindows9x) {
        EXPECT_EQ(rc, kFsNameTooLong); // beyond the 260-byte buffer
        EXPECT_TRUE(entry.empty());
    } else {
        EXPECT_EQ(rc, kFsFileNotFound); // the long-path form takes it
        EXPECT_FALSE(entry.empty());
    }
    while (deep.size() < 1100) deep += "\\abc";
    entry = this->Lookup(deep.c_str(), &rc);
    EXPECT_EQ(rc, kFsNameTooLong); // beyond the 1024-unit conversion of the wide server
    EXPECT_TRUE(entry.empty());
}

TYPED_TEST(WinServer, WorkingFolderAndSystemVolume) {
    std::filesystem::create_directories(this->Host() / "sub");
    typename TypeParam::Server server;
    EXPECT_EQ(server.setWorkingDir("T:\\sub"), kFsNoError);
    EXPECT_EQ(server.setWorkingDir("T:\\nowhere"), kFsFileNotFound);
    EXPECT_EQ(server.setWorkingDir(nullptr), kFsParameterError);

    BASE_VOLUME* system = nullptr;
    EXPECT_EQ(server.getSystemVolume(&system), kFsNoError);
    ASSERT_NE(system, nullptr);
    char name[8] = {};
    system->getName(name, sizeof name);
    EXPECT_STREQ(name, "C:");
}

TYPED_TEST(WinServer, DriveRelativePathResolvesAgainstTheWorkingFolderOnlyOn8Bit) {
    std::filesystem::create_directories(this->Host() / "sub");
    this->MakeHostFile("sub/x.txt", "x");
    typename TypeParam::Server server;
    ASSERT_EQ(server.setWorkingDir("T:\\sub"), kFsNoError);
    int32_t rc = -1;
    FsHandle entry = this->Lookup("T:x.txt", &rc);
    ASSERT_FALSE(entry.empty());
    if (TypeParam::kWindows9x) {
        EXPECT_EQ(rc, kFsNoError);
        EXPECT_EQ(this->PathOf(entry), "T:\\sub\\x.txt");
    } else {
        // Used as given: its volume part "T:x.txt" names no volume.
        EXPECT_EQ(rc, kFsVolumeNotFound);
        EXPECT_EQ(entry.get()->getVolumePtr(), nullptr);
    }
}

TYPED_TEST(WinServer, PlatformServerOfTheRegistryMakesTheTwinsEntries) {
    this->MakeHostFile("f.txt", "12345");
    QSE_SERVER server(kServerTypePlatformLocal);
    ASSERT_FALSE(server.empty());
    EXPECT_NE(dynamic_cast<typename TypeParam::Server*>(server.get()), nullptr);
    FsHandle entry;
    EXPECT_EQ(server.lookup("t:\\F.TXT", entry, 0), kFsNoError); // drive and name in any case
    EXPECT_NE(this->Of(entry), nullptr);
    uint64_t size = 0;
    EXPECT_EQ(entry.getLogicalSize(&size), kFsNoError);
    EXPECT_EQ(size, 5u);
    if (!TypeParam::kWindows9x) {
        FsHandle wide;
        EXPECT_EQ(server.lookupw(u"T:\\f.txt", wide), kFsNoError);
        EXPECT_NE(this->Of(wide), nullptr);
    }
}

TEST(WinServerFactories, MakeNewServersOfTheirClassWithTheNtServerType) {
    BASE_SERVER* win98 = MakeWin98LocalServer();
    BASE_SERVER* nt = MakeNtLocalServer();
    EXPECT_NE(dynamic_cast<WIN98_LOCAL_SERVER*>(win98), nullptr);
    EXPECT_NE(dynamic_cast<NT_LOCAL_SERVER*>(nt), nullptr);
    EXPECT_EQ(win98->getServerType(), kServerTypeNtLocal);
    EXPECT_EQ(nt->getServerType(), kServerTypeNtLocal);
    EXPECT_EQ(win98->getReferenceCount(), 0);
    delete win98;
    delete nt;
    // The 8-bit server has no wide lookup: the base's answer.
    WIN98_LOCAL_SERVER server;
    server.setQuiet(true);
    BASE_DIR_ENTRY* entry = nullptr;
    EXPECT_EQ(server.lookupw(u"C:\\", &entry), kFsNotImplemented);
    BASE_LOCAL_SERVER().releaseVolumes();
}

} // namespace
