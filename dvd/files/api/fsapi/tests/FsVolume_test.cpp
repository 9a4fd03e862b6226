// Tests of BASE_VOLUME: identifiers, default answers with their out values, capacity and dump.
#include "dvd/files/api/fsapi/BaseVolume.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dvd/files/api/fsapi/tests/FsTestObjects.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"

namespace {

using fstest::Live;
using fstest::Output;
using fstest::Stamped;
using fstest::TestVolume;

// A volume of type 14 that nobody else holds; destroyed at the end of the test.
class FsVolumeTest : public testing::Test {
protected:
    // Runs after the test body, when its local volumes are already destroyed, so a count above 0
    // means that a volume is still alive. The count is process-wide, so one left over from another
    // test fails here too.
    void TearDown() override { EXPECT_EQ(Live().volumes, 0); }
};

TEST_F(FsVolumeTest, RootIdentifiersFromTheConstructors) {
    TestVolume plain(14, "C:");
    // Start values that differ from the expected answers prove that the call wrote both.
    int32_t rootDir = 5, rootParent = 5;
    EXPECT_EQ(plain.getRootIDs(&rootDir, &rootParent), 0);
    // The constructor that takes only a type leaves the root folder at 0 and its parent at -1.
    EXPECT_EQ(rootDir, 0);
    EXPECT_EQ(rootParent, -1);
    EXPECT_EQ(plain.getVolumeType(), 14);

    TestVolume explicitIDs(6, 2, 1);
    EXPECT_EQ(explicitIDs.getRootIDs(&rootDir, &rootParent), 0);
    EXPECT_EQ(rootDir, 2);
    EXPECT_EQ(rootParent, 1);

    // The base has no entries: the root folder is not implemented.
    fstest::TestEntry entry;
    // getRootDir passes the request on to getDirEntry, which is why the line printed names that
    // operation. Type 14 appears in it as VT_NTFS.
    const std::string output = Output([&] { EXPECT_EQ(plain.getRootDir(&entry), -16063); });
    EXPECT_EQ(Stamped(output),
              "Operation: \"getDirEntry\", File: \"api\\fsapi\\base\\base_volume\", Line: \"#\", "
              "Date: \"#\" Time: \"#\" not implemented for VT_NTFS!!\n"
              "EXCEPTION: Not Implemented File err -16063\n");
    // Only the code is checked here; the text is captured so that it stays out of the test's
    // output.
    Output([&] { EXPECT_EQ(plain.getRootFolder(&entry), -16063); });
}

TEST_F(FsVolumeTest, DefaultAnswersAndTheirOutValues) {
    TestVolume volume(14, "C:");
    // Each variable starts at a value other than its expected answer: id at 0 because -1 is
    // expected, the others at 5. An out value that a failing call forgot to set would show.
    int32_t id = 0, first = 5, second = 5;
    int16_t refNum = 5;
    uint32_t a = 5, b = 5, c = 5;
    uint8_t x = 5, y = 5;
    FsRpcId rpc{5, 5};
    const std::string output = Output([&] {
        EXPECT_EQ(volume.getSCSIid(&id), -16063);
        EXPECT_EQ(volume.getRPCInfo(&first, &second), -16063);
        EXPECT_EQ(volume.getRPCID(&rpc), -16063);
        EXPECT_EQ(volume.getVolRefNum(&refNum), -16063);
        EXPECT_EQ(volume.allocateBlocks(1, 2, &a), -16063);
        EXPECT_EQ(volume.getSectorTags(&b, &c, &x, &y), -16063);
        EXPECT_EQ(volume.mount(), -16063);
        EXPECT_EQ(volume.purge(), -16063);
        EXPECT_EQ(volume.setUserID(1), -16063);
        EXPECT_EQ(volume.setGroupID(1), -16063);
        EXPECT_EQ(volume.setAccess(1), -16063);
        EXPECT_EQ(volume.getVolumePreformance(&a, &b), -16063);
        EXPECT_EQ(volume.setSectorInfo(1, 2, nullptr, nullptr), -16063);
        EXPECT_EQ(volume.lookupUFID(1, nullptr), -16063);
        EXPECT_EQ(volume.getDevice(), nullptr);
    });
    EXPECT_NE(output.find("not implemented for VT_NTFS!!"), std::string::npos);
    // A call that is not implemented still sets its out values: -1 for the SCSI identifier and for
    // the second RPC value, 0 for the rest.
    EXPECT_EQ(id, -1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(rpc.first, 0);
    EXPECT_EQ(refNum, 0);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 0u);
    uint32_t partition = 5;
    Output([&] { EXPECT_EQ(volume.GetPartitionStart(&partition), -16063); });
    EXPECT_EQ(partition, 0u);
    // Set back to 5, so that the 0 below comes from GetPartitionSize and not from the call before.
    partition = 5;
    Output([&] { EXPECT_EQ(volume.GetPartitionSize(&partition), -16063); });
    EXPECT_EQ(partition, 0u);
    int32_t remote = 5;
    Output([&] { EXPECT_EQ(volume.isRemote(&remote), -16063); });
    EXPECT_EQ(remote, 0);

    // These defaults succeed instead of reporting that they are not implemented, so a back end
    // with nothing to do can leave them alone.
    EXPECT_EQ(volume.unmount(), 0);
    EXPECT_EQ(volume.lockVolume(), 0);
    EXPECT_EQ(volume.unlockVolume(), 0);
    EXPECT_EQ(volume.spareOperation(), 0);
    EXPECT_EQ(volume.checkReady(), 0);
    EXPECT_EQ(volume.checkReadyAgain(), 0);
    // The qualified names bypass the overrides in TestVolume; a plain call would answer
    // refreshResult and features_ and say nothing about the base.
    EXPECT_EQ(volume.BASE_VOLUME::refresh(), 0);
    EXPECT_EQ(volume.BASE_VOLUME::getFeatures(), 0u);
    uint32_t reserved = 5;
    EXPECT_EQ(volume.getReserved(&reserved), 0);
    EXPECT_EQ(reserved, 0u);
}

TEST_F(FsVolumeTest, CheckAttribIsFalseAndLeavesNotImplemented) {
    TestVolume volume(14, "C:");
    // The bool has no room for an error code, so false alone does not tell "no" from "not
    // implemented"; the stored result does.
    Output([&] { EXPECT_FALSE(volume.checkAttrib(1)); });
    EXPECT_EQ(volume.getRetval(), -16063);
}

TEST_F(FsVolumeTest, CapacityRefreshesFirstWhenAutoUpdating) {
    TestVolume volume(14, "C:");
    volume.setCapacity(2048, 1000, 250, 7);
    uint32_t block = 0, total = 0, free = 0, fourth = 0;
    // Auto update is on without being asked for, so this first call refreshes once before it
    // copies the four values.
    EXPECT_EQ(volume.getCapacity(&block, &total, &free, &fourth), 0);
    EXPECT_EQ(volume.refreshCalls, 1);
    EXPECT_EQ(block, 2048u);
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(free, 250u);
    EXPECT_EQ(fourth, 7u);

    // A failing refresh ends getCapacity with its code, and the out values stay untouched: block
    // keeps the 0 set here although 2048 is cached.
    volume.refreshResult = -16073;
    block = 0;
    EXPECT_EQ(volume.getCapacity(&block, &total, &free, &fourth), -16073);
    EXPECT_EQ(block, 0u);

    // With auto update off the cached values are answered directly. The refresh would still fail
    // with -16073, yet the call succeeds and the counter stays at 2.
    volume.setAutoUpdate(false);
    EXPECT_EQ(volume.getCapacity(&block, &total, &free, &fourth), 0);
    EXPECT_EQ(volume.refreshCalls, 2);
    EXPECT_EQ(block, 2048u);
}

TEST_F(FsVolumeTest, FlagsNameAndFeatures) {
    TestVolume volume(14, "VOLUME_LABEL", kVolumeFeatureLargeFiles | kVolumeFeatureFinderInfo);
    int32_t flag = 9;
    EXPECT_EQ(volume.isMounted(&flag), 0);
    EXPECT_EQ(flag, 0);
    volume.setMounted(1);
    EXPECT_EQ(volume.isMounted(&flag), 0);
    EXPECT_EQ(flag, 1);
    volume.setRemovable(1);
    EXPECT_EQ(volume.isRemovable(&flag), 0);
    EXPECT_EQ(flag, 1);
    // The features given to the constructor satisfy the mask 0x81, while 0x08 is in neither of
    // them.
    EXPECT_TRUE(volume.checkFeature(0x81));
    EXPECT_FALSE(volume.checkFeature(0x08));

    // The capacity includes the closing zero: 7 leaves room for six characters, so VOLUME_LABEL is
    // cut to VOLUME and the call still succeeds.
    char name[7];
    EXPECT_EQ(volume.getName(name, 7), 0);
    EXPECT_STREQ(name, "VOLUME");
    char16_t wide[32];
    EXPECT_EQ(volume.getNameW(wide, 32), 0);
    EXPECT_EQ(std::u16string(wide), u"VOLUME_LABEL");
    // A capacity of 0 has no room even for the closing zero and is an error, unlike a name that is
    // merely cut.
    Output([&] { EXPECT_EQ(volume.getName(name, 0), -16071); });
}

TEST_F(FsVolumeTest, DumpLines) {
    TestVolume volume(19, "C:", 0x181);
    volume.setMounted(1);
    // Raises the count from 0, so the dump shows 0x00000001 for fnoAccessors.
    volume.addReference();
    const std::string output = Output([&] { EXPECT_EQ(volume.dump(1, true), 0); });
    // The guard stores checkInit's 0 as the last result before the lines are printed.
    EXPECT_EQ(output, " BASE_VOLUME\n"
                      "    retval:             0x00000000\n"
                      "    OSRetval:           0x00000000\n"
                      "    Volume Type:        VT_MOFS_UNKNOWN\n"
                      "    autoUpdate:         true\n"
                      "    fnoAccessors:       0x00000001\n"
                      "    mounted:            true\n"
                      "    root_dirid:         0x00000000\n"
                      "    root_parid:         0xffffffff\n"
                      "    Volume Features:    0x00000181\n");
    // Gives back the reference taken above before the local volume goes out of scope.
    volume.release();
}

} // namespace
