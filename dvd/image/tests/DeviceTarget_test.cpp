// The device part of the output targets on the simulated recorder: the drive lock with and without
// the device-lock library, owners, drives the recording module cannot name, and the wait for a
// ready medium with its prompt.
#include "dvd/image/targets/DeviceTarget.h"

#include "dvd/image/targets/OstrelTarget.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "outside/vxblock/VxBlock.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Modules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int32_t kLockTestDriveE = 4; // lDriveLetter of E:

class DeviceLock : public devicetest::DeviceTestSim {
protected:
    void SetUp() override {
        devicetest::DeviceTestSim::SetUp();
        win32::ResetMessageBoxes();
        DeviceTarget::ForgetLockModuleForTesting();
        vxblock::Uninstall();
        vxblock::ClearCalls();
    }
    void TearDown() override {
        DeviceTarget::ForgetLockModuleForTesting();
        vxblock::Uninstall();
        win32::ResetMessageBoxes();
        devicetest::DeviceTestSim::TearDown();
    }
    void InstallLocks() { ASSERT_TRUE(vxblock::Install((top_ / "locks").string())); }

    // A target over a recorder at target 1 whose module entry gives the drive letter.
    std::unique_ptr<DeviceTarget> MakeTarget(int32_t driveLetter) {
        qorvel::RecorderConfig config;
        config.info.driveLetter = driveLetter;
        AddRecorder(1, config);
        device_ = block_device::device::OpenDevice(Address(1));
        return std::make_unique<DeviceTarget>(*device_);
    }

    // Who holds drive E: as the lock library answers.
    static std::string HolderOfE() {
        char buffer[vxblock::kOwnerBufferBytes] = {};
        vxblock::QueryCd('E', buffer);
        return buffer;
    }

    Image::ImageSink sink_;
    std::unique_ptr<block_device::device> device_;
};

TEST_F(DeviceLock, WithoutTheLockLibraryEverythingIsAllowed) {
    std::unique_ptr<DeviceTarget> target = MakeTarget(kLockTestDriveE);
    std::string owner = "Authoring App";
    EXPECT_TRUE(target->LockDevice(sink_, true, owner));
    EXPECT_EQ(owner, "Authoring App");
    EXPECT_TRUE(target->LockDevice(sink_, false, owner));
    EXPECT_TRUE(vxblock::GetCalls().empty());
}

TEST_F(DeviceLock, ARefusedLockNamesTheHolderAndAnUnlockEmptiesTheOwner) {
    InstallLocks();
    std::unique_ptr<DeviceTarget> target = MakeTarget(kLockTestDriveE);
    char other[vxblock::kOwnerBufferBytes] = "Other Burner";
    ASSERT_EQ(vxblock::LockUnlockCd(1, 'E', other), 1);

    std::string owner = "Authoring App";
    EXPECT_FALSE(target->LockDevice(sink_, true, owner));
    EXPECT_EQ(owner, "Other Burner");
    ASSERT_EQ(vxblock::LockUnlockCd(0, 'E', other), 1);

    owner = "Authoring App";
    EXPECT_TRUE(target->LockDevice(sink_, true, owner));
    EXPECT_EQ(owner, "Authoring App");
    EXPECT_EQ(HolderOfE(), "Authoring App");
    EXPECT_TRUE(target->LockDevice(sink_, false, owner));
    EXPECT_EQ(owner, "");
    EXPECT_EQ(HolderOfE(), "");

    // An owner longer than the buffer holds its first 255 characters.
    owner = std::string(300, 'n');
    EXPECT_TRUE(target->LockDevice(sink_, true, owner));
    EXPECT_EQ(owner, std::string(255, 'n'));
    EXPECT_EQ(HolderOfE(), std::string(255, 'n'));
}

// A drive the recording module cannot name ("UnknownDriveName") is never locked: drive U: stays free.
TEST_F(DeviceLock, AnUnknownDriveNameLocksNothing) {
    InstallLocks();
    std::unique_ptr<DeviceTarget> target = MakeTarget(-1);
    EXPECT_EQ(GetOstrelDriveLetter(*target->GetDevice()), "UnknownDriveName");
    std::string owner = "Authoring App";
    EXPECT_TRUE(target->LockDevice(sink_, true, owner));
    EXPECT_EQ(owner, "Authoring App");
    EXPECT_TRUE(target->LockDevice(sink_, false, owner));
    EXPECT_EQ(owner, "");
    EXPECT_TRUE(vxblock::GetCalls().empty());
}

TEST_F(DeviceLock, ALibraryLackingAFunctionIsNotCalled) {
    const win32::ModuleExport lockOnly[] = {
        {0, "LockUnlockCd", reinterpret_cast<void*>(&vxblock::LockUnlockCd)}};
    ASSERT_TRUE(win32::RegisterModule("VXBLOCK.dll", lockOnly, 1));
    std::unique_ptr<DeviceTarget> target = MakeTarget(kLockTestDriveE);
    std::string owner = "Authoring App";
    EXPECT_TRUE(target->LockDevice(sink_, true, owner));
    EXPECT_EQ(owner, "Authoring App");
    EXPECT_TRUE(vxblock::GetCalls().empty());
}

TEST_F(DeviceLock, ADeviceTheModuleDoesNotListIsOutOfRange) {
    InstallLocks();
    const uint8_t inquiry[block_device::kInquiryBytes] = {};
    device_ = std::make_unique<block_device::device>(Address(3), inquiry);
    DeviceTarget target(*device_);
    std::string owner = "Authoring App";
    const KV_X error = Raised([&] { target.LockDevice(sink_, true, owner); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), -27807);
}

TEST_F(DeviceLock, DriveLetterTexts) {
    const struct {
        int32_t letter;
        const char* text;
        char drive;
    } rows[] = {{0, "A:", 'A'},
                {4, "E:", 'E'},
                {25, "Z:", 'Z'},
                {-1, "UnknownDriveName", 0},
                {26, "UnknownDriveName", 0}};
    int target = 1;
    for (const auto& row : rows) {
        qorvel::RecorderConfig config;
        config.info.driveLetter = row.letter;
        AddRecorder(target, config);
        std::unique_ptr<block_device::device> opened = block_device::device::OpenDevice(Address(target));
        EXPECT_EQ(GetOstrelDriveLetter(*opened), row.text) << row.letter;
        EXPECT_EQ(DriveLetterOfName(row.text), row.drive) << row.letter;
        ++target;
    }
    EXPECT_EQ(DriveLetterOfName("e:"), 0);
    EXPECT_EQ(DriveLetterOfName("E:\\"), 0);
}

const TesmarMessage& NextCopyPrompt() {
    return ImageBuilderMessages::kMediaPrompts[5]; // -27230 "Please insert media for the next copy... "
}

// Not ready for `times` TEST UNIT READY commands.
void NotReadyFor(int times) {
    qorvel::Fault notReady;
    notReady.opcode = 0x00;
    notReady.times = times;
    notReady.senseKey = 0x02;
    notReady.asc = 0x04;
    notReady.ascq = 0x01;
    qorvel::QueueFault(0, 1, notReady);
}

TEST_F(DeviceLock, ReadyWithinTenPollsAsksNothing) {
    ASSERT_EQ(NextCopyPrompt().GetCode(), -27230);
    std::unique_ptr<DeviceTarget> target = MakeTarget(kLockTestDriveE);
    NotReadyFor(9);
    EXPECT_EQ(target->WaitForMedia(NextCopyPrompt()), 0);
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    EXPECT_TRUE(win32::MessageBeeps().empty());
}

TEST_F(DeviceLock, NotReadyPromptsUntilReadyOrCancel) {
    std::unique_ptr<DeviceTarget> target = MakeTarget(kLockTestDriveE);
    NotReadyFor(11); // ten polls, then one more after the first OK
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    EXPECT_EQ(target->WaitForMedia(NextCopyPrompt()), 0);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 2u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text,
              "Please insert media for the next copy...  \nHit OK to continue. ");
    EXPECT_EQ(win32::MessageBeeps().size(), 2u);

    win32::ResetMessageBoxes();
    NotReadyFor(10);
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    const KV_X error = Raised([&] { target->WaitForMedia(NextCopyPrompt()); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), -19012);
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);
}

} // namespace
