// Tests of the local Windows volumes: feature bits, missing discs and drives, names, capacity, drive control,
// dump.
#include "dvd/files/api/fsapi/WinVolume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dvd/files/api/fsapi/tests/FsTestObjects.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"
#include "dvd/files/api/fsapi/tests/WinBackEndTest.h"
#include "dvd/platform/base/system/WinIOCTL.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/FileErrors.h"

namespace {

using fstest::Output;

// Fixture for one back-end twin. Each TYPED_TEST below runs once per entry of wintest::Twins, and
// TypeParam::kWindows9x selects the expected value where the twins differ. Because the base class
// depends on the template parameter, tests must reach inherited members through this-> and the
// volume class through TestFixture::Volume.
template <class Twin> class WinVolume : public wintest::WinTwin<Twin> {
protected:
    using Volume = typename Twin::Volume;

    // Maps T: again with `config` changed by `change`.
    template <class Change> void Remap(Change change) {
        // A local copy, so `change` has no effect on the drive until MapDrive receives the record.
        win32::DriveConfig config = this->Config();
        change(config);
        // A failed ASSERT leaves only this helper. The calling test records the failure but goes
        // on with its next statement.
        ASSERT_TRUE(win32::MapDrive('T', config));
    }
};
TYPED_TEST_SUITE(WinVolume, wintest::Twins, wintest::TwinNames);

// Derives the feature word from the file system's name and flags. The unicode flag adds 0x40000,
// as FAT32 going from 0x21009 to 0x61009 shows. On the NT twin 0x180 comes with the name NTFS even
// when no flags are set, and the Windows 9x twin leaves it out.
TYPED_TEST(WinVolume, FeatureBitsFollowTheFileSystem) {
    const uint32_t unicode = win32::kFileUnicodeOnDisk;
    struct Row {
        const char* fileSystem;
        uint32_t flags;
        uint32_t nt;
        uint32_t win98;
    };
    // The first NT value works out as 0x21008 | 0x1 | 0x180 | 0x40000 = 0x61189, and its Windows
    // 9x value as 0x61009. Bit 0x1 appears for NTFS and FAT32 but not for FAT or CDFS.
    const Row rows[] = {
        {"NTFS", unicode | win32::kFileNamedStreams, 0x21008 | 0x1 | 0x180 | 0x40000,
         0x21008 | 0x1 | 0x40000},
        {"NTFS", 0, 0x21189, 0x21009},
        {"FAT32", 0, 0x21009, 0x21009},
        {"FAT32", unicode, 0x61009, 0x61009},
        {"FAT", 0, 0x21008, 0x21008},
        {"CDFS", unicode, 0x61008, 0x61008},
    };
    for (const Row& row : rows) {
        // The drive is mapped again before the volume is built, so that the new volume finds this
        // row's file system when it mounts.
        this->Remap([&](win32::DriveConfig& config) {
            config.fileSystemName = row.fileSystem;
            config.fileSystemFlags = row.flags;
        });
        typename TestFixture::Volume volume('T');
        EXPECT_EQ(volume.getFeatures(), TypeParam::kWindows9x ? row.win98 : row.nt) << row.fileSystem;
        EXPECT_EQ(volume.getVolAttrib(), 1u);
    }
    // Without a drive there is no file system to ask, so only the base features remain. The volume
    // type belongs to the class and is known before any mount.
    typename TestFixture::Volume unmounted;
    EXPECT_EQ(unmounted.getFeatures(), kWinVolumeBaseFeatures);
    EXPECT_EQ(unmounted.getVolumeType(), TypeParam::kVolumeType);
}

// An empty drive is an ordinary condition: init returns its own code and prints nothing, unlike
// the refused drive type in the next test. The object stays usable afterwards, so its queries and
// dump must still succeed.
TYPED_TEST(WinVolume, DriveWithoutDiscGivesNoDiskQuietlyAndDumpsAsNotMounted) {
    win32::DriveConfig cd = this->Config();
    cd.driveType = win32::kDriveCdrom;
    cd.fileSystemName = "CDFS";
    cd.mediumPresent = false;
    this->MapExtraDrive('D', cd, "cd");
    typename TestFixture::Volume volume;
    // The result leaves the lambda through this variable because Output itself returns the printed
    // text.
    int32_t rc = 0;
    EXPECT_EQ(Output([&] { rc = volume.init('D'); }), "");
    EXPECT_EQ(rc, kFsNoDiskInDrive);
    EXPECT_EQ(volume.getVolAttrib(), 0u);
    // Attribute bit 0 is set by a successful mount, so it must still be clear here.
    EXPECT_FALSE(volume.checkAttrib(0));
    // Starts at the wrong answer, which proves that isMounted really writes 0.
    int32_t mounted = 1;
    EXPECT_EQ(volume.isMounted(&mounted), kFsNoError);
    EXPECT_EQ(mounted, 0);
    const std::string dump = Output([&] { EXPECT_EQ(volume.dump(0, false), kFsNoError); });
    const std::string title = TypeParam::kWindows9x ? "WIN98_VOLUME\n" : "NTFS_VOLUME\n";
    const std::string tail = title + "   D : Not mounted";
    // Without this check a dump shorter than the tail would make the unsigned subtraction below
    // wrap, and substr would throw instead of giving a readable failure.
    ASSERT_GE(dump.size(), tail.size());
    EXPECT_EQ(dump.substr(dump.size() - tail.size()), tail);
    // rfind with position 0 can match only at the very start, so this is a prefix test. The base
    // class's section comes first and the twin's own section last.
    EXPECT_EQ(dump.rfind("BASE_VOLUME\n", 0), 0u);
}

// Separates three refusals: a zero letter is a bad address, a letter with no drive behind it is
// not found, and a drive of an unsupported type is not implemented.
TYPED_TEST(WinVolume, LettersWithoutADriveAreRefused) {
    typename TestFixture::Volume volume;
    EXPECT_EQ(volume.init(0), kFsBadAddress);
    EXPECT_EQ(volume.init('Q'), kFsVolumeNotFound);
    EXPECT_EQ(volume.init('#'), kFsVolumeNotFound);
    // Where char is signed this letter is negative, so it checks that such a value is refused like
    // any other unknown letter.
    EXPECT_EQ(volume.init('\xff'), kFsVolumeNotFound);
    EXPECT_EQ(volume.getVolAttrib(), 0u);

    win32::DriveConfig ram = this->Config();
    ram.driveType = win32::kDriveRamdisk;
    this->MapExtraDrive('M', ram, "ram");
    int32_t rc = 0;
    // This refusal, unlike a missing disc, must leave a message naming the operation and the
    // twin's source.
    const std::string output = Output([&] { rc = volume.init('M'); });
    EXPECT_EQ(rc, kFsNotImplemented);
    // The volume also keeps the last result, so it can be asked for after init has returned.
    EXPECT_EQ(volume.getRetval(), kFsNotImplemented);
    const std::string source = TypeParam::kWindows9x ? "win98_volume" : "ntfs_volume";
    EXPECT_NE(output.find("Operation: \"init\", File: \"" + source + "\""), std::string::npos) << output;
}

TYPED_TEST(WinVolume, NameIsTheLetterAndAColonAlwaysTerminated) {
    typename TestFixture::Volume volume('T');
    struct Row {
        uint32_t size;
        const char* expected;
    };
    // The size counts the terminator. Size 3 just holds "T:" and its zero, size 2 cuts the name to
    // "T", and size 1 leaves room for the zero alone.
    const Row rows[] = {{8, "T:"}, {3, "T:"}, {2, "T"}, {1, ""}};
    for (const Row& row : rows) {
        // Two bytes more than the largest size, so buffer[row.size] stays inside the array for
        // size 8. The 'x' filling makes every byte that getName writes visible.
        char buffer[10];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(volume.getName(buffer, row.size), kFsNoError);
        EXPECT_STREQ(buffer, row.expected) << row.size;
        // For size 8 this is byte 7, well past the end of "T:", so the last byte is cleared even
        // when the name is short.
        EXPECT_EQ(buffer[row.size - 1], '\0') << row.size;
        EXPECT_EQ(buffer[row.size], 'x') << "nothing written past the size " << row.size;
    }
    EXPECT_EQ(volume.getName(nullptr, 4), kFsNoError);
    int16_t letter = 0;
    EXPECT_EQ(volume.getVolRefNum(&letter), kFsNoError);
    EXPECT_EQ(letter, 'T');
}

// Total and free space are counted in sectors. 64 MiB / 2048 gives 32768 in total, and the 1 MiB
// file takes 512 of them, leaving 32256 free.
TYPED_TEST(WinVolume, CapacityCountsSectorsOfTheDrive) {
    this->Remap([](win32::DriveConfig& config) {
        config.bytesPerSector = 2048;
        config.capacityBytes = 64u << 20;
    });
    // 1 MiB is a whole number of 2048-byte sectors, so rounding plays no part in the free count.
    this->MakeHostFile("data.bin", std::string(1 << 20, 'd'));
    typename TestFixture::Volume volume('T');
    uint32_t blockSize = 0;
    uint32_t total = 0;
    uint32_t free = 0;
    // Preset to a value other than 0, so the check below shows that getCapacity writes this output
    // too.
    uint32_t fourth = 7;
    EXPECT_EQ(volume.getCapacity(&blockSize, &total, &free, &fourth), kFsNoError);
    EXPECT_EQ(blockSize, 2048u);
    EXPECT_EQ(total, (64u << 20) / 2048);
    EXPECT_EQ(free, ((64u << 20) - (1u << 20)) / 2048);
    EXPECT_EQ(fourth, 0u);

    uint32_t serial = 0;
    EXPECT_EQ(volume.getSerialNumber(&serial), kFsNoError);
    EXPECT_EQ(serial, this->Config().serialNumber);
    EXPECT_EQ(volume.label(), "TESTVOL");
}

TYPED_TEST(WinVolume, RemovableAndRemoteFollowTheDriveType) {
    struct Row {
        uint32_t driveType;
        int32_t removable;
        int32_t remote;
    };
    // Among these types only a fixed drive is not removable. A remote drive counts as both
    // removable and remote.
    const Row rows[] = {{win32::kDriveFixed, 0, 0},
                        {win32::kDriveRemovable, 1, 0},
                        {win32::kDriveRemote, 1, 1},
                        {win32::kDriveCdrom, 1, 0}};
    for (const Row& row : rows) {
        this->Remap([&](win32::DriveConfig& config) { config.driveType = row.driveType; });
        typename TestFixture::Volume volume('T');
        // Neither expected answer is -1, so an output that was never written fails the comparison.
        int32_t removable = -1;
        int32_t remote = -1;
        EXPECT_EQ(volume.isRemovable(&removable), kFsNoError);
        EXPECT_EQ(volume.isRemote(&remote), kFsNoError);
        EXPECT_EQ(removable, row.removable) << row.driveType;
        EXPECT_EQ(remote, row.remote) << row.driveType;
        EXPECT_EQ(volume.driveType(), static_cast<int32_t>(row.driveType));
    }
}

// The argument is a bit number, not a mask. A mounted volume's attribute word is 1, so 32 and 64
// both reduce to bit 0 and are found set, while bit 1 is clear. Shifting a 32-bit value by 32 or
// more is undefined in C++, hence the reduction.
TYPED_TEST(WinVolume, AttributeBitsAreTakenModulo32) {
    typename TestFixture::Volume volume('T');
    EXPECT_TRUE(volume.checkAttrib(0));
    EXPECT_TRUE(volume.checkAttrib(32));
    EXPECT_FALSE(volume.checkAttrib(1));
    EXPECT_TRUE(volume.hasVolAttrib(64));
    EXPECT_EQ(volume.refresh(), kFsNoError);
}

TYPED_TEST(WinVolume, RootFolderIsTheDriveRoot) {
    // Allocated with new and never deleted here, because the entry's reference count decides when
    // it dies. A volume on the stack would be destroyed a second time.
    auto* volume = new typename TestFixture::Volume('T');
    FsHandle root(0, new typename TypeParam::Entry());
    // The caller supplies the entry, and getRootDir turns it into the root and ties it to this
    // volume.
    EXPECT_EQ(volume->getRootDir(root.get()), kFsNoError);
    EXPECT_EQ(this->PathOf(root), "T:");
    bool isRoot = false;
    EXPECT_EQ(root.isRoot(&isRoot), kFsNoError);
    EXPECT_TRUE(isRoot);
    EXPECT_EQ(root.get()->getVolumePtr(), volume); // counted by the entry, destroyed with it
    // This call still needs the volume, so it must come while `root` is in scope and holds its
    // reference.
    EXPECT_EQ(volume->getRootDir(nullptr), kFsParameterError);
}

TYPED_TEST(WinVolume, UnmountAndLockControlTheDriveOnlyOnWindowsNT) {
    win32::DriveConfig removable = this->Config();
    removable.driveType = win32::kDriveRemovable;
    this->MapExtraDrive('R', removable, "r");
    typename TestFixture::Volume volume('R');
    // Empties the shared log so that `calls` holds just what unmount and lockVolume send.
    win32::ClearDeviceControlLog();
    const int32_t unmounted = volume.unmount();
    EXPECT_EQ(volume.lockVolume(), kFsNoError);
    const auto calls = win32::GetDeviceControlLog();
    // The Windows 9x twin reports success for both operations without sending the drive any
    // control code.
    if (TypeParam::kWindows9x) {
        EXPECT_EQ(unmounted, kFsNoError);
        EXPECT_TRUE(calls.empty());
        return;
    }
    // The unlock of a volume nobody locked fails, and unmount reports why.
    EXPECT_EQ(unmounted, static_cast<int32_t>(win32::kErrorNotLocked));
    // The order matters: unmount sends the dismount and then the unlock, and lockVolume adds the
    // third entry.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].controlCode, win32::kFsctlDismountVolume);
    EXPECT_EQ(calls[1].controlCode, win32::kFsctlUnlockVolume);
    EXPECT_FALSE(calls[1].succeeded); // never locked
    EXPECT_EQ(calls[2].controlCode, win32::kFsctlLockVolume);
    EXPECT_TRUE(calls[2].succeeded);
    for (const auto& call : calls) EXPECT_EQ(call.driveLetter, 'R');
    int32_t mounted = 0;
    EXPECT_EQ(volume.isMounted(&mounted), kFsNoError);
    EXPECT_EQ(mounted, 1); // the volume object stays mounted
}

// A global because SetRetrySleep takes a plain function pointer, which cannot carry captured
// state.
int g_lockPauses = 0;
// Replaces the pause between lock attempts. It ignores the requested time, so the retries cost the
// test no real waiting.
void CountLockPause(uint32_t) {
    ++g_lockPauses;
}

TYPED_TEST(WinVolume, FailedDriveControlsReportTheStoredError) {
    win32::DriveConfig removable = this->Config();
    removable.driveType = win32::kDriveRemovable;
    this->MapExtraDrive('R', removable, "r");
    // The test body runs once per twin in the same process, so the count of the previous run must
    // be cleared.
    g_lockPauses = 0;
    WinIOCTL::SetRetrySleep(&CountLockPause);
    // A file of the drive kept open holds the volume: the lock gives up after 20 attempts.
    const win32::Handle held =
        win32::CreateFileA("R:\\busy", win32::kGenericWrite, 0, nullptr, win32::kCreateNew, 0, nullptr);
    ASSERT_NE(held, win32::kInvalidHandleValue) << win32::GetLastError();
    typename TestFixture::Volume volume('R');
    typename TestFixture::Volume fixed('T'); // not removable: the control opens nothing
    const int32_t locked = volume.lockVolume();
    debugcapture::Start(); // the control says twice that the drive type is wrong
    const int32_t unmountedFixed = fixed.unmount();
    const int32_t lockedFixed = fixed.lockVolume();
    (void)debugcapture::Take();
    // Handle and sleep hook are given back before the branch below, so the early return for
    // Windows 9x leaves neither behind.
    win32::CloseHandle(held);
    WinIOCTL::SetRetrySleep(nullptr);
    if (TypeParam::kWindows9x) {
        EXPECT_EQ(locked, kFsNoError);
        EXPECT_EQ(unmountedFixed, kFsNoError);
        EXPECT_EQ(lockedFixed, kFsNoError);
        EXPECT_EQ(g_lockPauses, 0);
        return;
    }
    EXPECT_EQ(locked, static_cast<int32_t>(win32::kErrorAccessDenied));
    // One pause for each of the 20 attempts, the last one included.
    EXPECT_EQ(g_lockPauses, 20);
    // A fixed drive fails sooner: with nothing opened, the request goes out on an invalid handle
    // and that error is the one reported.
    EXPECT_EQ(unmountedFixed, static_cast<int32_t>(win32::kErrorInvalidHandle));
    EXPECT_EQ(lockedFixed, static_cast<int32_t>(win32::kErrorInvalidHandle));
}

TYPED_TEST(WinVolume, DumpOfAMountedVolume) {
    typename TestFixture::Volume volume('T');
    // The first argument is the indent. Section titles start at column 2 and fields three columns
    // further in, which gives the five spaces expected below.
    const std::string dump = Output([&] { EXPECT_EQ(volume.dump(2, false), kFsNoError); });
    // The explicit std::string is needed because the conditional yields a plain character pointer,
    // and two of those cannot be added. 0x54 in the last line is the letter 'T'.
    const std::string expected = std::string(TypeParam::kWindows9x ? "  WIN98_VOLUME\n" : "  NTFS_VOLUME\n") +
                                 "     Name:               TESTVOL\n"
                                 "     fVolAttrib:         0x00000001\n"
                                 "     fVRefNum:           0x00000054\n\n";
    ASSERT_GE(dump.size(), expected.size());
    EXPECT_EQ(dump.substr(dump.size() - expected.size()), expected);
    EXPECT_NE(dump.find("  BASE_VOLUME\n"), std::string::npos);
    EXPECT_NE(dump.find("     mounted:            true\n"), std::string::npos);
}

TYPED_TEST(WinVolume, PlatformFlagIsReadAtConstruction) {
    typename TestFixture::Volume volume('T');
    EXPECT_EQ(volume.runsOnWindowsNT(), !TypeParam::kWindows9x);
    EXPECT_EQ(VolumeRunsOnWindowsNT(&volume), !TypeParam::kWindows9x);
    // Flips the process-wide flag after construction. A volume that asked again on each call would
    // now change its answer.
    win32::SetWindows9xForTesting(!TypeParam::kWindows9x);
    EXPECT_EQ(volume.runsOnWindowsNT(), !TypeParam::kWindows9x); // unchanged
    // Carries the NTFS type number but is not a Windows volume object, so the type number alone
    // must not lead to a true answer.
    fstest::TestVolume other(kVolumeTypeNtfs, "T:");
    EXPECT_FALSE(VolumeRunsOnWindowsNT(&other));
    EXPECT_FALSE(VolumeRunsOnWindowsNT(nullptr));
}

TEST(WinFlavours, MakeTheirTwinsObjects) {
    // Sets the global flag explicitly, since this test has no twin fixture and other tests change
    // it.
    win32::SetWindows9xForTesting(false);
    struct Row {
        BaseFileSystem* flavour;
        int32_t volumeType;
    };
    const Row rows[] = {{&TheNtFileSystem(), kVolumeTypeNtfs}, {&TheWin98FileSystem(), kVolumeTypeWin98}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.flavour->openVolume(nullptr), nullptr);
        EXPECT_EQ(row.flavour->createExtAttr(), nullptr);
        BASE_VOLUME* volume = row.flavour->createVolume();
        BASE_DIR_ENTRY* entry = row.flavour->createDirEntry();
        EXPECT_EQ(volume->getVolumeType(), row.volumeType);
        EXPECT_EQ(entry->getVolumeType(), row.volumeType);
        // New objects start with no references. Nothing else owns them here, so the plain deletes
        // below are right; once counted by a handle they would be destroyed through it.
        EXPECT_EQ(volume->getReferenceCount(), 0);
        EXPECT_EQ(entry->getReferenceCount(), 0);
        delete volume;
        delete entry;
        // The overload with a letter creates and mounts in one step. This test maps no drive
        // itself, so C: has to exist already.
        volume = row.flavour->createVolume('C');
        int32_t mounted = 0;
        EXPECT_EQ(volume->isMounted(&mounted), kFsNoError);
        EXPECT_EQ(mounted, 1);
        delete volume;
    }
}

} // namespace
